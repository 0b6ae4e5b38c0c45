/*
 * Exercises the durable write, replace and bounded-read helpers, and the storage layer's atomic
 * JSON save built on them, against the real Windows file system. Each test gets its own empty
 * folder under the temp directory, and TearDown clears attributes so that folder can always be
 * deleted. Results are expected-style values, and their error text carries the system error
 * number. Most tests also compare the folder's exact sorted listing, which is how they prove that
 * no temporary file is left behind.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/storage.hpp"
#include "platform/durable_file.hpp"
#include "platform/windows/wide_text.hpp"

namespace {

namespace fs = std::filesystem;
using pnj::platform::read_regular_file;
using pnj::platform::ReadRefusal;
using pnj::platform::replace_file;
using pnj::platform::write_file_durably;

class DurableFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        // The process id and the test name together keep concurrent runs and different tests from
        // sharing a folder.
        folder_ = fs::temp_directory_path() / ("pnj-durable-" + std::to_string(::GetCurrentProcessId()) + "-" + test->name());
        // Clears anything left by an earlier run that had the same process id and test name, so
        // every test starts from an empty folder.
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override {
        // Read-only files would stop the clean-up.
        for (const auto& entry : fs::recursive_directory_iterator(folder_)) {
            ::SetFileAttributesW(entry.path().c_str(), FILE_ATTRIBUTE_NORMAL);
        }
        fs::remove_all(folder_);
    }

    static void write_raw(const fs::path& path, const std::string& bytes) {
        // The temporary stream is flushed and closed at the end of this statement, so the bytes
        // are on disk before the next step reads or replaces the file.
        std::ofstream(path, std::ios::binary) << bytes;
    }
    static std::string read_raw(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        // Reads every byte in binary mode, embedded NULs included, so comparisons see the exact
        // file content.
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::vector<std::string> names() const {
        std::vector<std::string> found;
        // Names go through to_utf8 so that non-ASCII names still compare as std::string. Sorting
        // makes the listing independent of the directory's enumeration order.
        for (const auto& entry : fs::directory_iterator(folder_)) found.push_back(pnj::platform::to_utf8(entry.path().filename().wstring()));
        std::sort(found.begin(), found.end());
        return found;
    }

    fs::path folder_;
};

TEST_F(DurableFileTest, WriteCreatesThenTruncates) {
    const auto path = folder_ / "settings.json";
    ASSERT_TRUE(write_file_durably(path, std::string(10'000, 'a')));
    // The second write is 4 bytes with an embedded NUL. Reading back exactly 4 bytes after a
    // 10,000-byte file proves the write truncated the file rather than overwriting its first
    // bytes, and that length is not taken from a C string.
    ASSERT_TRUE(write_file_durably(path, std::string("{}\0x", 4)));
    EXPECT_EQ(read_raw(path), std::string("{}\0x", 4));
}

TEST_F(DurableFileTest, WriteIntoAMissingFolderFailsWithTheSystemTextAndLeavesNothing) {
    // write_file_durably does not create the missing parent folder, unlike write_json_atomic in
    // the test further down.
    auto written = write_file_durably(folder_ / "missing" / "settings.json", "{}");
    ASSERT_FALSE(written);
    EXPECT_NE(written.error().find("(error 3)"), std::string::npos) << written.error();  // ERROR_PATH_NOT_FOUND
    // A failed write leaves no file, partial or temporary, in the test folder.
    EXPECT_TRUE(names().empty());
}

TEST_F(DurableFileTest, ReplaceSwapsAnExistingTargetAndConsumesTheSource) {
    write_raw(folder_ / "catalog.json", "old");
    write_raw(folder_ / "catalog.json.tmp", "new");
    ASSERT_TRUE(replace_file(folder_ / "catalog.json.tmp", folder_ / "catalog.json"));
    EXPECT_EQ(read_raw(folder_ / "catalog.json"), "new");
    // The source is consumed: only the target remains in the listing.
    EXPECT_EQ(names(), std::vector<std::string>{"catalog.json"});
}

// The user marked the document read-only: it is not overwritten behind their back, the save says
// why, and the temporary file does not stay.
TEST_F(DurableFileTest, ReadOnlyTargetRefusesTheSaveAndKeepsBothFiles) {
    const auto path = folder_ / "settings.json";
    write_raw(path, "{\"mine\":1}");
    ASSERT_TRUE(::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_READONLY));
    write_raw(folder_ / "settings.json.tmp", "{}");
    // Replacing a read-only target fails with access denied, and the source temporary is left in
    // place with its content intact.
    auto replaced = replace_file(folder_ / "settings.json.tmp", path);
    ASSERT_FALSE(replaced);
    EXPECT_NE(replaced.error().find("(error 5)"), std::string::npos) << replaced.error();  // ERROR_ACCESS_DENIED
    EXPECT_EQ(read_raw(folder_ / "settings.json.tmp"), "{}");

    // The storage save uses the same temporary name, settings.json.tmp, as the blocker test below
    // shows. When it fails it deletes that temporary as well, so the listing ends with the target
    // alone.
    auto saved = pnj::storage::write_json_atomic(path, "{\"new\":1}");
    ASSERT_FALSE(saved);
    EXPECT_EQ(read_raw(path), "{\"mine\":1}");
    EXPECT_EQ(names(), std::vector<std::string>{"settings.json"});  // the save's temporary is gone
}

TEST_F(DurableFileTest, AtomicSaveThatCannotReplaceLeavesNoTemporaryFile) {
    const auto path = folder_ / "catalog.json";
    // The target path is a non-empty folder, so the save can write its temporary but cannot swap
    // it in.
    fs::create_directories(path / "blocker");  // a folder cannot be replaced by a file
    auto saved = pnj::storage::write_json_atomic(path, "{}");
    ASSERT_FALSE(saved);
    EXPECT_FALSE(saved.error().empty());
    EXPECT_EQ(names(), std::vector<std::string>{"catalog.json"});
    EXPECT_TRUE(fs::is_directory(path / "blocker"));
}

TEST_F(DurableFileTest, AtomicSaveThatCannotCreateItsTemporaryKeepsThePreviousDocument) {
    const auto path = folder_ / "settings.json";
    ASSERT_TRUE(pnj::storage::write_json_atomic(path, "{\"old\":true}"));
    // A non-empty folder at the temporary's name makes creating the temporary fail before the
    // document is touched.
    fs::create_directories(folder_ / "settings.json.tmp" / "blocker");
    auto saved = pnj::storage::write_json_atomic(path, "{\"new\":true}");
    ASSERT_FALSE(saved);
    EXPECT_EQ(read_raw(path), "{\"old\":true}");
}

TEST_F(DurableFileTest, AtomicSaveCreatesMissingFoldersAndReplacesTheDocument) {
    const auto path = folder_ / "net.example" / "settings.json";
    // write_json_atomic creates the missing parent folder itself. The second save then takes the
    // replace path over an existing file.
    ASSERT_TRUE(pnj::storage::write_json_atomic(path, "{\"v\":1}"));
    ASSERT_TRUE(pnj::storage::write_json_atomic(path, "{\"v\":2}"));
    EXPECT_EQ(read_raw(path), "{\"v\":2}");
    EXPECT_EQ(names(), std::vector<std::string>{"net.example"});
}

// User names and folders outside the ANSI code page: every call must take the wide path.
TEST_F(DurableFileTest, NamesOutsideTheCodePageAreWrittenReplacedAndRead) {
    // The folder name holds characters outside any single-byte code page, so a narrow-string call
    // anywhere in the chain would fail to find or create it.
    const fs::path folder = folder_ / fs::path(L"J\u00FCrgen \u4E2D \xD83D\xDE42");
    fs::create_directories(folder);
    const auto path = folder / "settings.json";
    ASSERT_TRUE(pnj::storage::write_json_atomic(path, "{\"a\":1}"));
    ASSERT_TRUE(pnj::storage::write_json_atomic(path, "{\"a\":2}"));
    auto read = read_regular_file(path, 1024);
    ASSERT_TRUE(read);
    // The result nests an optional inside the expected, so both levels are unwrapped to reach the
    // text.
    EXPECT_EQ(**read, "{\"a\":2}");
}

TEST_F(DurableFileTest, ReadGivesContentOrNothingOrSaysWhyNot) {
    write_raw(folder_ / "exact.json", std::string(16, 'x'));
    fs::create_directories(folder_ / "folder.json");
    // Each case gives either the content wanted, where nullopt means the read succeeds with no
    // file, or the refusal wanted.
    struct Case {
        const char* name;
        fs::path path;
        std::optional<std::string> content;
        std::optional<ReadRefusal::Reason> refusal;
    };
    const Case cases[] = {
        {"missing file", folder_ / "missing.json", std::nullopt, std::nullopt},
        {"missing folder", folder_ / "gone" / "missing.json", std::nullopt, std::nullopt},
        {"at the bound", folder_ / "exact.json", std::string(16, 'x'), std::nullopt},
        {"a folder", folder_ / "folder.json", std::nullopt, ReadRefusal::Reason::not_regular_file},
    };
    for (const auto& c : cases) {
        auto read = read_regular_file(c.path, 16);
        if (c.refusal) {
            ASSERT_FALSE(read) << c.name;
            EXPECT_EQ(read.error().reason, *c.refusal) << c.name;
        } else {
            // The streamed message is evaluated only when the assertion fails, so error() is
            // touched only when the result holds one.
            ASSERT_TRUE(read) << c.name << ": " << read.error().system_text;
            EXPECT_EQ(*read, c.content) << c.name;
        }
    }
    // The same 16-byte file with a limit of 15 exceeds the bound by one byte and is refused as
    // too_large.
    auto over = read_regular_file(folder_ / "exact.json", 15);
    ASSERT_FALSE(over);
    EXPECT_EQ(over.error().reason, ReadRefusal::Reason::too_large);
}

// Another program may have the document open for writing (an editor, a backup tool).
TEST_F(DurableFileTest, ReadSucceedsWhileAnotherHandleWritesTheFile) {
    const auto path = folder_ / "settings.json";
    write_raw(path, "{\"a\":1}");
    // The file is held open for writing, sharing read, write and delete. The read succeeding shows
    // that read_regular_file's open tolerates a concurrent writer.
    const HANDLE other = ::CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                       nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(other, INVALID_HANDLE_VALUE);
    auto read = read_regular_file(path, 1024);
    ::CloseHandle(other);
    ASSERT_TRUE(read) << read.error().system_text;
    EXPECT_EQ(**read, "{\"a\":1}");
}

}  // namespace
