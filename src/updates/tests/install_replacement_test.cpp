/*
 * Tests install_replacement through injected file operations and a fake uninstall entry, so it
 * runs on any platform. The fixture writes "old build" as E with chosen permissions, and each test
 * checks E, E.old and E.new afterwards. The failure cases count calls across write_file and rename
 * and fail the Nth. They expect E intact, neither E.new nor E.old left behind, and the entry
 * opener never called. The uninstall-entry cases check that the display version is written only
 * when the entry's install location names this folder, and that a failed write still lets the
 * install succeed.
 */
#include <string>

#include <gtest/gtest.h>

#include "test_support.hpp"
#include "updates/install_replacement.hpp"

namespace pnj::updates {
namespace {

namespace fs = std::filesystem;
using testing::read_file;
using testing::TempFolder;
using testing::write_file;

// The span points into the string without copying, so the string must outlive it.
std::span<const std::uint8_t> as_bytes(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Records what the installer wrote into the uninstall entry.
class FakeUninstallEntry : public UninstallEntry {
public:
    // location is what install_location reports; written receives the version; write_fails makes
    // set_display_version fail without touching written.
    FakeUninstallEntry(std::optional<std::string> location, std::string* written, bool write_fails)
        : location_(std::move(location)), written_(written), write_fails_(write_fails) {}
    std::optional<std::string> install_location() override { return location_; }
    std::expected<void, std::string> set_display_version(std::string_view version) override {
        if (write_fails_) {
            return std::unexpected(std::string("access denied"));
        }
        *written_ = std::string(version);
        return {};
    }

private:
    std::optional<std::string> location_;
    // Not owned: it points to the test's local string, which outlives the installer call.
    std::string* written_;
    bool write_fails_;
};

class InstallReplacement : public ::testing::Test {
protected:
    void SetUp() override {
        executable = folder.path() / "pnj-veltra";
        write_file(executable, "old build");
        // Permissions other than the default, so that the test can check they carry over to the
        // new file where they exist.
        fs::permissions(executable, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
    }

    // An opener that finds no uninstall entry; the tests using it expect the install to succeed
    // anyway.
    UninstallEntryOpener no_entry = [](std::string_view) { return nullptr; };
    TempFolder folder;
    fs::path executable;
};

TEST_F(InstallReplacement, SwapsTheNewExecutableInAndKeepsTheOldOneAside) {
    // The length 19 keeps the embedded NUL (9 + 1 + 9 bytes), checking that the bytes are written
    // whole rather than as a C string.
    const std::string bytes("new build\0with zero", 19);
    const auto installed = install_replacement(executable, as_bytes(bytes), "3.0.0", "PNJ Veltra", system_file_operations(), no_entry);
    ASSERT_TRUE(installed) << installed.error();
    EXPECT_EQ(read_file(executable), bytes);
    EXPECT_EQ(read_file(old_executable_path(executable)), "old build");
    EXPECT_FALSE(fs::exists(new_executable_path(executable)));
#ifndef _WIN32
    // The next launch must be able to start it (Windows keeps no execute permission).
    EXPECT_EQ(fs::status(executable).permissions() & fs::perms::mask,
              fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
#endif
}

TEST_F(InstallReplacement, ReplacesALeftoverNewFileAndOldFile) {
    // The leftover is longer than the new bytes, so a write that didn't truncate would leave its
    // tail behind.
    write_file(new_executable_path(executable), "a much longer half-written download from a crash");
    // A leftover E.old from an earlier update is replaced by the current E.
    write_file(old_executable_path(executable), "older build");
    ASSERT_TRUE(install_replacement(executable, as_bytes("new"), "3.0.0", "PNJ Veltra", system_file_operations(), no_entry));
    EXPECT_EQ(read_file(executable), "new");
    EXPECT_EQ(read_file(old_executable_path(executable)), "old build");
}

struct FailingStep {
    std::string name;
    int failing_call;  // 1: writing E.new, 2: E to E.old, 3: E.new to E
};

void PrintTo(const FailingStep& step, std::ostream* out) { *out << step.name; }

// Combines the fixture's E with a parameter naming which file call fails.
class InstallFailure : public InstallReplacement, public ::testing::WithParamInterface<FailingStep> {};

TEST_P(InstallFailure, LeavesTheExecutableIntactAndNoNewFile) {
    auto files = system_file_operations();
    // The counter is shared, so both lambdas, copied by value, count one sequence: 1 writes E.new,
    // 2 moves E to E.old, 3 moves E.new to E.
    auto calls = std::make_shared<int>(0);
    const int failing_call = GetParam().failing_call;
    // The real operations, called for every call but the failing one.
    auto real = system_file_operations();
    files.write_file = [=](const fs::path& path, std::span<const std::uint8_t> bytes, fs::perms perms) -> std::expected<void, std::string> {
        if (++*calls == failing_call) {
            // A disk that fills up halfway: part of the file is on disk when the write fails.
            (void)real.write_file(path, bytes.first(bytes.size() / 2), perms);
            return std::unexpected(std::string("No space left on device"));
        }
        return real.write_file(path, bytes, perms);
    };
    files.rename = [=](const fs::path& from, const fs::path& to) -> std::expected<void, std::string> {
        if (++*calls == failing_call) {
            return std::unexpected(std::string("Permission denied"));
        }
        return real.rename(from, to);
    };
    bool entry_opened = false;
    const auto installed = install_replacement(executable, as_bytes("new build"), "3.0.0", "PNJ Veltra", files,
                                               [&](std::string_view) {
                                                   entry_opened = true;
                                                   return nullptr;
                                               });
    ASSERT_FALSE(installed);
    // A write step fails with the disk message and a rename step with the permission message.
    EXPECT_TRUE(installed.error() == "No space left on device" || installed.error() == "Permission denied");
    // With failing_call 3, E has already become E.old, so getting the old build back at E takes a
    // further call, which the counter lets through.
    EXPECT_EQ(read_file(executable), "old build");
    EXPECT_FALSE(fs::exists(new_executable_path(executable)));
    EXPECT_FALSE(fs::exists(old_executable_path(executable)));
    // The uninstall entry isn't touched when the install fails.
    EXPECT_FALSE(entry_opened);
}

INSTANTIATE_TEST_SUITE_P(InstallReplacement, InstallFailure,
                         ::testing::Values(FailingStep{"WritingTheNewFile", 1}, FailingStep{"MovingTheOldOneAside", 2},
                                           FailingStep{"MovingTheNewOneIn", 3}),
                         [](const auto& info) { return info.param.name; });

TEST_F(InstallReplacement, FailsWithTheSystemErrorWhenTheExecutableIsMissing) {
    // Without E, the step that moves it aside has nothing to move.
    fs::remove(executable);
    const auto installed = install_replacement(executable, as_bytes("new"), "3.0.0", "PNJ Veltra", system_file_operations(), no_entry);
    ASSERT_FALSE(installed);
    // The error must name the executable's path.
    EXPECT_NE(installed.error().find(executable.string()), std::string::npos) << installed.error();
#ifndef _WIN32
    // Outside Windows the system's own error text must appear too.
    EXPECT_NE(installed.error().find("No such file or directory"), std::string::npos) << installed.error();
#endif
    EXPECT_FALSE(fs::exists(executable));
    // No E.new may be left behind either.
    EXPECT_FALSE(fs::exists(new_executable_path(executable)));
}

struct EntryCase {
    std::string name;
    std::optional<std::string> install_location;  // nothing: the entry has no such value
    bool write_fails;
    std::string expected_display_version;
};

void PrintTo(const EntryCase& c, std::ostream* out) { *out << c.name; }

class UninstallEntryUpdate : public InstallReplacement, public ::testing::WithParamInterface<EntryCase> {};

TEST_P(UninstallEntryUpdate, RecordsTheVersionOnlyForThisInstallationAndNeverFailsTheInstall) {
    // A copy, because the placeholders are replaced in place.
    auto location = GetParam().install_location;
    if (location) {
        std::string folder_text = executable.parent_path().string();
        // Placeholder "{folder}" stands for this installation's folder.
        if (const auto at = location->find("{folder}"); at != std::string::npos) {
            // 8 is the length of "{folder}".
            location->replace(at, 8, folder_text);
        }
        // The upper-cased folder checks that the location is compared regardless of letter case.
        if (const auto at = location->find("{FOLDER}"); at != std::string::npos) {
            std::string upper = folder_text;
            for (char& c : upper) {
                c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            }
            location->replace(at, 8, upper);
        }
    }
    std::string written;
    std::string opened_for;
    const auto installed = install_replacement(executable, as_bytes("new"), "3.0.0", "PNJ Veltra", system_file_operations(),
                                               [&](std::string_view product) -> std::unique_ptr<UninstallEntry> {
                                                   opened_for = std::string(product);
                                                   // A new fake entry per open; written is reached
                                                   // through the pointer.
                                                   return std::make_unique<FakeUninstallEntry>(location, &written,
                                                                                               GetParam().write_fails);
                                               });
    ASSERT_TRUE(installed) << installed.error();
    // The opener receives the product name passed to install_replacement.
    EXPECT_EQ(opened_for, "PNJ Veltra");
    // An empty expectation means nothing was written.
    EXPECT_EQ(written, GetParam().expected_display_version);
    EXPECT_EQ(read_file(executable), "new");
}

// "{folder}-copy" starts with this folder but names another, so nothing is written. A missing
// location writes nothing. An entry that refuses the write leaves written empty, while the install
// still succeeds.
INSTANTIATE_TEST_SUITE_P(
    InstallReplacement, UninstallEntryUpdate,
    ::testing::Values(EntryCase{"SameFolder", "{folder}", false, "3.0.0"},
                      EntryCase{"SameFolderQuotedInOtherCase", "\"{FOLDER}\"", false, "3.0.0"},
                      EntryCase{"AnotherFolder", "{folder}-copy", false, ""},
                      EntryCase{"NoInstallLocation", std::nullopt, false, ""},
                      EntryCase{"EntryCannotBeWritten", "{folder}", true, ""}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace pnj::updates
