/*
 * Tests the update clean-up in four areas. They cover retried removal of the old and new
 * executable files through injected file operations and a fake wait, and reading the version from
 * updater folder names. They also cover deleting stale updater folders from a temporary folder and
 * deleting legacy update files from the cache. The retry test counts deletions per path and
 * records every wait. The folder tests build real files and check which survive; the ownership
 * test skips itself when it cannot change owners.
 */
#ifndef _WIN32
#include <unistd.h>
#endif

#include <gtest/gtest.h>

#include "test_support.hpp"
#include "updates/cleanup.hpp"

namespace pnj::updates {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;
using testing::write_file;

// expected_attempts is what remove_previous_executables must return for the given number of
// failures.
struct RetryCase {
    std::string name;
    int failures_of_old_file;  // how many deletions of E.old fail before it goes
    int expected_attempts;
};

// Lets googletest print a case by its name in failure output.
void PrintTo(const RetryCase& c, std::ostream* out) { *out << c.name; }

class PreviousExecutableRemoval : public ::testing::TestWithParam<RetryCase> {};

TEST_P(PreviousExecutableRemoval, RetriesBothDeletionsOnceASecondUpToTenAttempts) {
    const fs::path executable = "/opt/pnj/pnj-veltra";
    std::map<fs::path, int> deletions;
    int remaining_failures = GetParam().failures_of_old_file;
    FileOperations files;
    // Every deletion is counted per path. Only the old executable fails, and only while failures
    // remain, with an error text like a busy file's.
    files.remove = [&](const fs::path& path) -> std::expected<void, std::string> {
        ++deletions[path];
        if (path == old_executable_path(executable) && remaining_failures > 0) {
            --remaining_failures;
            return std::unexpected(std::string("Text file busy"));
        }
        return {};
    };
    std::vector<std::chrono::milliseconds> waits;
    const int attempts = remove_previous_executables(executable, files, [&](auto duration) { waits.push_back(duration); });

    EXPECT_EQ(attempts, GetParam().expected_attempts);
    EXPECT_EQ(deletions[old_executable_path(executable)], attempts);
    EXPECT_EQ(deletions[new_executable_path(executable)], attempts);
    // Waits fall between attempts: 4 attempts give three one-second waits, and giving up after 10
    // attempts gives nine.
    EXPECT_EQ(waits, std::vector<std::chrono::milliseconds>(attempts - 1, std::chrono::seconds(1)));
}

INSTANTIATE_TEST_SUITE_P(Cleanup, PreviousExecutableRemoval,
                         ::testing::Values(RetryCase{"FirstAttemptSucceeds", 0, 1},
                                           RetryCase{"OldProcessStillEnding", 3, 4},
                                           RetryCase{"SucceedsOnTheLastAttempt", 9, 10},
                                           RetryCase{"GivesUpAfterTenAttempts", 1000, 10}),
                         [](const auto& info) { return info.param.name; });

// Runs on real files: the new-executable path never exists and the old one is deleted at once. One
// attempt with no wait is expected, and the running executable stays.
TEST(Cleanup, DeletesLeftoverExecutablesAndCountsMissingOnesAsDone) {
    TempFolder folder;
    const auto executable = folder.path() / "pnj-veltra";
    write_file(executable, "running");
    write_file(old_executable_path(executable), "previous");
    int waits = 0;
    EXPECT_EQ(remove_previous_executables(executable, system_file_operations(), [&](auto) { ++waits; }), 1);
    EXPECT_FALSE(fs::exists(old_executable_path(executable)));
    EXPECT_FALSE(fs::exists(new_executable_path(executable)));
    EXPECT_TRUE(fs::exists(executable));
    EXPECT_EQ(waits, 0);
}

struct FolderNameCase {
    std::string name;
    std::optional<std::string> version;
};

void PrintTo(const FolderNameCase& c, std::ostream* out) { *out << '"' << c.name << '"'; }

class UpdaterFolderName : public ::testing::TestWithParam<FolderNameCase> {};

TEST_P(UpdaterFolderName, YieldsTheVersionBetweenProductAndUpdaterMarker) {
    const auto version = updater_folder_version(GetParam().name, "PNJ Veltra");
    ASSERT_EQ(version.has_value(), GetParam().version.has_value());
    if (version) {
        EXPECT_EQ(compare_versions(*version, *parse_semantic_version(*GetParam().version)), std::strong_ordering::equal);
    }
}

// An empty suffix after "-updater-" still yields the version. A missing marker, a non-version, no
// '-' after the product, a differently cased product or another product yields nothing.
INSTANTIATE_TEST_SUITE_P(Cleanup, UpdaterFolderName,
                         ::testing::Values(FolderNameCase{"PNJ Veltra-2.8.0-updater-a1b2", "2.8.0"},
                                           FolderNameCase{"PNJ Veltra-3.0.0-rc.1-updater-x", "3.0.0-rc.1"},
                                           FolderNameCase{"PNJ Veltra-2.8.0-updater-", "2.8.0"},
                                           FolderNameCase{"PNJ Veltra-2.8.0", std::nullopt},
                                           FolderNameCase{"PNJ Veltra-latest-updater-x", std::nullopt},
                                           FolderNameCase{"PNJ Veltra2.8.0-updater-x", std::nullopt},
                                           FolderNameCase{"pnj veltra-2.8.0-updater-x", std::nullopt},
                                           FolderNameCase{"Other-2.8.0-updater-x", std::nullopt}));

TEST(Cleanup, DeletesOnlyUpdaterFoldersThatAreRealFoldersOfNoNewerVersion) {
    TempFolder temp;
    const auto& root = temp.path();
    const auto make_folder = [&](const std::string& name) {
        fs::create_directories(root / name / "inner");
        write_file(root / name / "inner" / "setup.bin", "x");
    };
    make_folder("PNJ Veltra-2.8.0-updater-old");
    make_folder("PNJ Veltra-2.9.0-updater-same");
    make_folder("PNJ Veltra-2.9.0-beta.1-updater-pre");
    make_folder("PNJ Veltra-3.0.0-updater-newer");
    make_folder("PNJ Veltra-nonsense-updater-x");
    make_folder("Elsewhere-1.0.0-updater-x");
    write_file(root / "PNJ Veltra-2.0.0-updater-file", "a file, not a folder");
#ifndef _WIN32
    make_folder("kept-target");
    fs::create_directory_symlink(root / "kept-target", root / "PNJ Veltra-2.0.0-updater-link");
#endif

    // With 2.9.0 running, older and equal versions go, including 2.9.0-beta.1, which sorts below
    // 2.9.0. The newer folder, unparsable names, other products, a plain file and a symlink stay,
    // and the link's target keeps its contents.
    remove_stale_updater_folders(root, "PNJ Veltra", *parse_semantic_version("2.9.0"), current_user_id());

    EXPECT_FALSE(fs::exists(root / "PNJ Veltra-2.8.0-updater-old"));
    EXPECT_FALSE(fs::exists(root / "PNJ Veltra-2.9.0-updater-same"));
    EXPECT_FALSE(fs::exists(root / "PNJ Veltra-2.9.0-beta.1-updater-pre"));
    EXPECT_TRUE(fs::exists(root / "PNJ Veltra-3.0.0-updater-newer" / "inner" / "setup.bin"));
    EXPECT_TRUE(fs::exists(root / "PNJ Veltra-nonsense-updater-x"));
    EXPECT_TRUE(fs::exists(root / "Elsewhere-1.0.0-updater-x"));
    EXPECT_TRUE(fs::exists(root / "PNJ Veltra-2.0.0-updater-file"));
#ifndef _WIN32
    EXPECT_TRUE(fs::is_symlink(root / "PNJ Veltra-2.0.0-updater-link"));
    EXPECT_TRUE(fs::exists(root / "kept-target" / "inner" / "setup.bin"));
#endif
}

#ifndef _WIN32
// The temporary folder is shared: a folder of the same name made by another user is
// theirs, and a link by that name is never followed, whoever runs the clean-up.
TEST(Cleanup, DeletesOnlyUpdaterFoldersTheUserOwns) {
    // The folders are handed to this user id so that the second run can act as their owner.
    constexpr UserId nobody = 65534;
    TempFolder temp;
    const auto& root = temp.path();
    const auto mine = root / "PNJ Veltra-2.8.0-updater-mine";
    const auto theirs = root / "PNJ Veltra-2.8.0-updater-theirs";
    const auto link = root / "PNJ Veltra-2.8.0-updater-link";
    for (const auto& folder : {mine, theirs, root / "their-target"}) {
        fs::create_directories(folder / "inner");
        write_file(folder / "inner" / "setup.bin", "x");
    }
    // lchown changes the link itself, so the link also belongs to the other user.
    fs::create_directory_symlink(root / "their-target", link);
    // Changing ownership needs root, so the test is skipped when any of these calls fails.
    if (::chown(theirs.c_str(), nobody, nobody) != 0 || ::lchown(link.c_str(), nobody, nobody) != 0 ||
        ::chown((root / "their-target").c_str(), nobody, nobody) != 0) {
        GTEST_SKIP() << "handing a folder to another user needs root";
    }
    const auto running = *parse_semantic_version("2.9.0");

    remove_stale_updater_folders(root, "PNJ Veltra", running, current_user_id());
    EXPECT_FALSE(fs::exists(mine));
    EXPECT_TRUE(fs::exists(theirs / "inner" / "setup.bin"));

    // The same clean-up run for the other user: now only their real folder goes.
    remove_stale_updater_folders(root, "PNJ Veltra", running, nobody);
    // Run as the other user, the real folder goes, but the link, though also theirs, is still not
    // followed.
    EXPECT_FALSE(fs::exists(theirs));
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_TRUE(fs::exists(root / "their-target" / "inner" / "setup.bin"));
}
#endif

TEST(Cleanup, MissingTemporaryFolderIsIgnored) {
    TempFolder temp;
    // Passes as long as clean-up of a missing folder returns without throwing.
    remove_stale_updater_folders(temp.path() / "gone", "PNJ Veltra", *parse_semantic_version("2.9.0"), current_user_id());
}

TEST(Cleanup, DeletesTheLegacyUpdateFilesAndNothingElse) {
    TempFolder cache;
    fs::create_directories(cache.path() / "update" / "nested");
    write_file(cache.path() / "update" / "nested" / "pnj.msi", "x");
    write_file(cache.path() / "update.installation.json", "{}");
    write_file(cache.path() / "catalog.json", "{}");
    fs::create_directory(cache.path() / "portraits-256");

    // Only the "update" folder with its nested contents and "update.installation.json" are
    // expected to go; other cache entries stay.
    remove_legacy_update_files(cache.path());

    EXPECT_FALSE(fs::exists(cache.path() / "update"));
    EXPECT_FALSE(fs::exists(cache.path() / "update.installation.json"));
    EXPECT_TRUE(fs::exists(cache.path() / "catalog.json"));
    EXPECT_TRUE(fs::exists(cache.path() / "portraits-256"));
}

}  // namespace
}  // namespace pnj::updates
