#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "base/storage.hpp"

namespace fs = std::filesystem;
using pnj::storage::read_json_text_optional;
using pnj::storage::temporary_path_for;
using pnj::storage::write_json_atomic;

namespace {

class StorageTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() / ("pnj-storage-" + std::to_string(::getpid()) + "-" +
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
        {"invalid utf-8 inside a string", std::string("{\"name\": \"\xff\xfe\"}")},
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

TEST_F(StorageTest, RenameOntoAFolderFailsWithTheSystemTextAndKeepsTheTemporaryFile) {
    const auto path = folder_ / "catalog.json";
    fs::create_directories(path / "blocker");  // a non-empty folder cannot be replaced by a file
    auto result = write_json_atomic(path, "{}");
    ASSERT_FALSE(result);
    EXPECT_FALSE(result.error().empty());
    EXPECT_TRUE(fs::is_directory(path));
    EXPECT_TRUE(fs::exists(folder_ / "catalog.json.tmp"));
}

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

}  // namespace
