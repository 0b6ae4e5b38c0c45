#include <gtest/gtest.h>
#ifndef _WIN32
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#endif

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/storage.hpp"
#include "platform/runtime.hpp"

namespace fs = std::filesystem;
using pnj::storage::temporary_path_for;
using pnj::storage::write_json_atomic;

namespace {

constexpr std::uintmax_t test_cap = 1024 * 1024;

std::optional<std::string> read_json_text_optional(const fs::path& path) {
    return pnj::storage::read_json_text_optional(path, test_cap);
}

std::vector<std::string> names_in(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class StorageTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() / ("pnj-storage-" + std::to_string(pnj::platform::current_process_id()) + "-" +
                                               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override {
        fs::permissions(folder_, fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(folder_);
    }
    void write_raw(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }
    std::string read_raw(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    fs::path folder_;
};

TEST_F(StorageTest, SaveLeavesTheTargetAndNoTemporaryFile) {
    const auto target = folder_ / "nested" / "settings.json";
    ASSERT_TRUE(write_json_atomic(target, "{\n  \"a\": 1\n}"));
    EXPECT_EQ(read_raw(target), "{\n  \"a\": 1\n}");
    EXPECT_FALSE(fs::exists(folder_ / "nested" / "settings.json.tmp"));
    EXPECT_EQ(std::distance(fs::directory_iterator(folder_ / "nested"), fs::directory_iterator()), 1);
}

TEST_F(StorageTest, ReadGivesNothingForEveryDamagedOrMissingFile) {
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"truncated object", "{\"profiles\": [{\"name\": \"Princ"},
        {"not json", "hello"},
        {"empty", ""},
        {"two values", "{} {}"},
        {"a stray byte between values", std::string("{\"name\": \"a\"\xef}")},
        {"a trailing comma", "{\"profiles\": [],}"},
        {"nested 200 levels", std::string(200, '[') + std::string(200, ']')},
    };
    for (const auto& c : cases) {
        const auto path = folder_ / "damaged.json";
        write_raw(path, c.bytes);
        EXPECT_FALSE(read_json_text_optional(path).has_value()) << c.name;
    }
    EXPECT_FALSE(read_json_text_optional(folder_ / "missing.json").has_value());
}

TEST_F(StorageTest, DamagedFileIsReplacedWholeByTheNextSave) {
    const auto path = folder_ / "settings.json";
    write_raw(path, "{\"version\": 2, \"profi");
    ASSERT_FALSE(read_json_text_optional(path));
    ASSERT_TRUE(write_json_atomic(path, "{\"version\":2}"));
    EXPECT_EQ(read_json_text_optional(path), "{\"version\":2}");
}

TEST_F(StorageTest, NullDocumentRoundTrips) {
    const auto path = folder_ / "catalog.json";
    ASSERT_TRUE(write_json_atomic(path, "null"));
    EXPECT_EQ(read_raw(path), "null");
    EXPECT_EQ(read_json_text_optional(path), "null");
}

TEST_F(StorageTest, ByteOrderMarkIsDroppedSoThePageCanParseTheText) {
    const auto path = folder_ / "settings.json";
    write_raw(path, "\xEF\xBB\xBF{\"a\":1}");
    EXPECT_EQ(read_json_text_optional(path), "{\"a\":1}");
}

TEST_F(StorageTest, FailedTemporaryWriteKeepsThePreviousDocument) {
    const auto path = folder_ / "settings.json";
    ASSERT_TRUE(write_json_atomic(path, "{\"old\":true}"));
    fs::create_directories(folder_ / "settings.json.tmp" / "blocker");  // the temporary file cannot be created
    auto result = write_json_atomic(path, "{\"new\":true}");
    ASSERT_FALSE(result);
    EXPECT_FALSE(result.error().empty());
    EXPECT_EQ(read_raw(path), "{\"old\":true}");
}

TEST_F(StorageTest, RenameOntoAFolderFailsWithTheSystemTextAndRemovesTheTemporaryFile) {
    const auto path = folder_ / "catalog.json";
    fs::create_directories(path / "blocker");  // a non-empty folder cannot be replaced by a file
    auto result = write_json_atomic(path, "{}");
    ASSERT_FALSE(result);
#ifdef _WIN32
    EXPECT_FALSE(result.error().empty());
#else
    EXPECT_EQ(result.error(), "Is a directory");
#endif
    EXPECT_TRUE(fs::is_directory(path));
    EXPECT_FALSE(fs::exists(folder_ / "catalog.json.tmp"));
}

#ifndef _WIN32
// The write itself fails half-way: the file size limit stands in for a disk that fills up.
TEST_F(StorageTest, WriteCutShortRemovesItsTemporaryFileAndKeepsThePreviousDocument) {
    const auto path = folder_ / "catalog.json";
    ASSERT_TRUE(write_json_atomic(path, "\"old\""));
    rlimit previous{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &previous), 0);
    const auto previous_handler = ::signal(SIGXFSZ, SIG_IGN);
    rlimit small = previous;
    small.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    auto result = write_json_atomic(path, "\"" + std::string(100'000, 'x') + "\"");
    ::setrlimit(RLIMIT_FSIZE, &previous);
    ::signal(SIGXFSZ, previous_handler);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), "File too large");
    EXPECT_EQ(read_raw(path), "\"old\"");
    EXPECT_EQ(names_in(folder_), std::vector<std::string>{"catalog.json"});
}

// A 64 KiB file system, as the user's full disk: the saves that do not fit fail with the system's
// text and leave the space as they found it, so the next smaller save still fits.
TEST_F(StorageTest, FullFileSystemLeavesNoTemporaryFileBehind) {
    const auto disk = folder_ / "disk";
    fs::create_directories(disk);
    if (::mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=64k") != 0) GTEST_SKIP() << "no tmpfs can be mounted here";
    struct Unmount {
        fs::path at;
        ~Unmount() { ::umount(at.c_str()); }
    } unmount{disk};
    ASSERT_TRUE(write_json_atomic(disk / "settings.json", "{\"profiles\":[1]}"));
    const std::string catalog = "\"" + std::string(200'000, 'c') + "\"";
    const std::string settings = "{\"profiles\":[" + std::string(70'000, ' ') + "]}";
    for (const auto& [name, bytes] : {std::pair{"catalog.json", catalog}, std::pair{"settings.json", settings}}) {
        auto result = write_json_atomic(disk / name, bytes);
        ASSERT_FALSE(result) << name;
        EXPECT_EQ(result.error(), "No space left on device") << name;
    }
    EXPECT_EQ(names_in(disk), std::vector<std::string>{"settings.json"});
    EXPECT_EQ(read_raw(disk / "settings.json"), "{\"profiles\":[1]}");
    const std::string fits = "\"" + std::string(40'000, 'f') + "\"";
    ASSERT_TRUE(write_json_atomic(disk / "catalog.json", fits));
    EXPECT_EQ(read_raw(disk / "catalog.json"), fits);
}
#endif  // file size limits and tmpfs are POSIX's

TEST_F(StorageTest, FolderThatCannotBeCreatedFailsTheWrite) {
    write_raw(folder_ / "file", "x");
    auto result = write_json_atomic(folder_ / "file" / "settings.json", "{}");
    ASSERT_FALSE(result);
    EXPECT_FALSE(result.error().empty());
}

TEST(TemporaryName, ReplacesOrAddsTheExtension) {
    EXPECT_EQ(temporary_path_for("/a/settings.json"), fs::path("/a/settings.json.tmp"));
    EXPECT_EQ(temporary_path_for("/a/window.json"), fs::path("/a/window.json.tmp"));
    EXPECT_EQ(temporary_path_for("/a/catalog"), fs::path("/a/catalog.json.tmp"));
}

TEST_F(StorageTest, ConcurrentSavesOfOneFileEachLeaveAWholeDocument) {
    const auto path = folder_ / "catalog.json";
    const std::string first(200'000, 'a'), second(200'000, 'b');
    std::thread one([&] { for (int i = 0; i < 20; ++i) ASSERT_TRUE(write_json_atomic(path, "\"" + first + "\"")); });
    std::thread two([&] { for (int i = 0; i < 20; ++i) ASSERT_TRUE(write_json_atomic(path, "\"" + second + "\"")); });
    one.join();
    two.join();
    const auto text = read_json_text_optional(path);
    ASSERT_TRUE(text);
    EXPECT_TRUE(*text == "\"" + first + "\"" || *text == "\"" + second + "\"");
}

TEST_F(StorageTest, BytesThatAreNotUtf8ReadAsReplacementCharactersWhereTheJsonIsSound) {
    const auto path = folder_ / "settings.json";
    // A Latin-1 "ï" typed into a profile's name by another editor.
    write_raw(path, "\xEF\xBB\xBF{\"name\": \"Na\xEFve\", \"ok\": \"\xC3\xA9\"}");
    EXPECT_EQ(read_json_text_optional(path), "{\"name\": \"Na\xEF\xBF\xBDve\", \"ok\": \"\xC3\xA9\"}");
}

TEST_F(StorageTest, ReadStoredJsonSaysWhyAFileThatIsThereCannotBeHandedBack) {
    struct Case {
        const char* name;
        std::string bytes;
        std::uintmax_t cap;
        std::string why;  // empty: the document is handed back
    };
    const Case cases[] = {
        {"at the size cap", "[" + std::string(98, ' ') + "]", 100, ""},
        {"one byte over the size cap", "[" + std::string(99, ' ') + "]", 100, "is larger than 100 bytes"},
        {"over a cap in MiB", "[" + std::string(4 * 1024 * 1024, ' ') + "]", 4 * 1024 * 1024, "is larger than 4 MiB"},
        {"not JSON", "{\"profiles\": [tru", 100, "is not one JSON value"},
        {"nested 200 levels", std::string(200, '[') + std::string(200, ']'), 1000, "nests deeper than 128 levels"},
    };
    for (const auto& c : cases) {
        const auto path = folder_ / "doc.json";
        write_raw(path, c.bytes);
        const auto read = pnj::storage::read_stored_json(path, c.cap);
        if (c.why.empty()) {
            ASSERT_TRUE(read && *read) << c.name;
            EXPECT_EQ(**read, c.bytes) << c.name;
        } else {
            ASSERT_FALSE(read) << c.name;
            EXPECT_EQ(read.error(), c.why) << c.name;
        }
    }
    auto missing = pnj::storage::read_stored_json(folder_ / "missing.json", 100);
    ASSERT_TRUE(missing);
    EXPECT_FALSE(*missing);
    fs::create_directories(folder_ / "folder.json");
    EXPECT_EQ(pnj::storage::read_stored_json(folder_ / "folder.json", 100).error(), "is not a regular file");
}

#ifndef _WIN32
// Windows keeps its named pipes out of the file system.
TEST_F(StorageTest, NamedPipeInTheDocumentsPlaceDoesNotHoldTheRead) {
    const auto path = folder_ / "settings.json";
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    EXPECT_EQ(pnj::storage::read_stored_json(path, 100).error(), "is not a regular file");
}
#endif

TEST_F(StorageTest, SaveOverItsCapIsRefusedAndLeavesTheStoredDocument) {
    const auto path = folder_ / "catalog.json";
    ASSERT_TRUE(write_json_atomic(path, "\"old\""));
    auto refused = pnj::storage::save_document(path, std::string(2049, ' '), 2048);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), "catalog.json would be 2049 bytes, over the 2 KiB it may hold");
    EXPECT_EQ(read_raw(path), "\"old\"");
    EXPECT_EQ(names_in(folder_), std::vector<std::string>{"catalog.json"});
    EXPECT_TRUE(pnj::storage::save_document(path, "[" + std::string(2046, ' ') + "]", 2048));
}

TEST(DamagedCopyName, TakesTheStampThenTheFirstFreeNumber) {
    using pnj::storage::damaged_copy_name;
    const std::string stamp = "20240131-235959";
    EXPECT_EQ(damaged_copy_name("/c/settings.json", stamp, {}), "settings.damaged-20240131-235959.json");
    EXPECT_EQ(damaged_copy_name("/c/window.json", stamp, {"settings.damaged-20240131-235959.json"}),
              "window.damaged-20240131-235959.json");
    EXPECT_EQ(damaged_copy_name("/c/settings.json", stamp,
                                {"settings.damaged-20240131-235959.json", "settings.damaged-20240131-235959-2.json"}),
              "settings.damaged-20240131-235959-3.json");
    // After the last copy of that second, even when an earlier number was cleaned up.
    EXPECT_EQ(damaged_copy_name("/c/settings.json", stamp,
                                {"settings.damaged-20240131-235959-4.json", "settings.damaged-20240131-235958-9.json"}),
              "settings.damaged-20240131-235959-5.json");
}

TEST(DamagedCopyStamp, IsTheLocalTimeToTheSecond) {
#ifdef _WIN32
    ::_putenv_s("TZ", "UTC0");
    ::_tzset();
#else
    ::setenv("TZ", "UTC", 1);
    ::tzset();
#endif
    EXPECT_EQ(pnj::storage::damaged_copy_stamp(1706745599), "20240131-235959");
}

TEST(DamagedCopiesBeyond, DeletesTheOldestByStampThenNumber) {
    using pnj::storage::damaged_copies_beyond;
    const std::vector<std::string> names{
        "settings.damaged-20240102-000000-10.json",
        "settings.damaged-20240102-000000.json",
        "settings.damaged-20240102-000000-9.json",
        "settings.damaged-20240101-235959.json",
        "settings.damaged-20240102-000000-2.json",
        "settings.json",
        "window.damaged-20230101-000000.json",
        "settings.damaged-notastamp.json",
        "settings.damaged-20240101-000000-1.json",  // never written: a first copy has no number
    };
    EXPECT_EQ(damaged_copies_beyond("/c/settings.json", names, 3),
              (std::vector<std::string>{"settings.damaged-20240101-235959.json", "settings.damaged-20240102-000000.json"}));
    EXPECT_TRUE(damaged_copies_beyond("/c/settings.json", names, 5).empty());
}

TEST_F(StorageTest, ACopyMadeAfterTheClockWentBackIsKeptOverOlderNames) {
    const auto path = folder_ / "window.json";
    for (std::time_t when : {2000000000, 2000000001, 2000000002, 1000000000}) {
        write_raw(path, "[" + std::to_string(when) + "]");
        ASSERT_TRUE(pnj::storage::set_aside_damaged(path, when));
    }
    const auto names = names_in(folder_);
    ASSERT_EQ(names.size(), 3u);
    EXPECT_EQ(names[0], "window.damaged-" + pnj::storage::damaged_copy_stamp(1000000000) + ".json");
}

TEST_F(StorageTest, SettingAsideKeepsTheBytesAndAtMostThreeCopies) {
    const auto path = folder_ / "settings.json";
    const std::time_t when = 1706745599;
    std::vector<fs::path> copies;
    for (int i = 1; i <= 5; ++i) {
        write_raw(path, "{\"profiles\": [" + std::to_string(i) + ",]}");
        auto copy = pnj::storage::set_aside_damaged(path, when);
        ASSERT_TRUE(copy) << copy.error();
        EXPECT_EQ(read_raw(*copy), "{\"profiles\": [" + std::to_string(i) + ",]}");
        copies.push_back(*copy);
    }
    EXPECT_FALSE(fs::exists(path));
    const auto stamp = pnj::storage::damaged_copy_stamp(when);
    EXPECT_EQ(copies[4].filename(), "settings.damaged-" + stamp + "-5.json");
    EXPECT_EQ(names_in(folder_), (std::vector<std::string>{"settings.damaged-" + stamp + "-3.json",
                                                           "settings.damaged-" + stamp + "-4.json",
                                                           "settings.damaged-" + stamp + "-5.json"}));
}

TEST_F(StorageTest, KeptDocumentSetsADamagedFileAsideAndLoadsTheRestAsTheyAre) {
    struct Case {
        const char* name;
        std::optional<std::string> bytes;  // nothing: no file
        std::optional<std::string> text;
        bool set_aside;
    };
    const std::string profiles = "{\"profiles\": [{\"name\": \"Principal\"}],}";
    const Case cases[] = {
        {"no file", std::nullopt, std::nullopt, false},
        {"sound", "{\"a\": 1}", "{\"a\": 1}", false},
        {"a stray byte in a string", "[\"\xEF\"]", "[\"\xEF\xBF\xBD\"]", false},
        {"a trailing comma", profiles, std::nullopt, true},
        {"over the cap", "[" + std::string(2000, ' ') + "]", std::nullopt, true},
        {"nested 200 levels", std::string(200, '[') + std::string(200, ']'), std::nullopt, true},
    };
    for (const auto& c : cases) {
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        const auto path = folder_ / "settings.json";
        if (c.bytes) write_raw(path, *c.bytes);
        const auto kept = pnj::storage::load_kept_document(path, 1000);
        ASSERT_TRUE(kept) << c.name;
        EXPECT_EQ(kept->text, c.text) << c.name;
        ASSERT_EQ(kept->set_aside.has_value(), c.set_aside) << c.name;
        if (c.set_aside) {
            EXPECT_EQ(read_raw(*kept->set_aside), *c.bytes) << c.name;
            EXPECT_FALSE(fs::exists(path)) << c.name;
        } else {
            EXPECT_EQ(names_in(folder_).size(), c.bytes ? 1u : 0u) << c.name;
        }
    }
    EXPECT_EQ(pnj::storage::load_kept_document(std::unexpected(std::string("no home")), 1000).error(), "no home");
}

}  // namespace
