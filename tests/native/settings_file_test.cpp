#include <gtest/gtest.h>
#ifndef _WIN32
#include <unistd.h>
#endif

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "settings/settings_file.hpp"

namespace fs = std::filesystem;
using pnj::settings::load_answer;

namespace {

TEST(SettingsLoadAnswer, WrapsTheStoredTextAsItIsAndNamesEachCopySetAside) {
    struct Case {
        const char* name;
        std::optional<std::string> text;
        std::vector<fs::path> set_aside;
        std::string answer;
        std::optional<std::string> first_frame = std::nullopt;
    };
    const Case cases[] = {
        {"nothing stored", std::nullopt, {}, R"({"settings":null,"damaged":[],"first_frame":null})"},
        {"text kept byte for byte", "{\n  \"b\": 1,\n  \"a\": 2.50\n}", {}, "{\"settings\":{\n  \"b\": 1,\n  \"a\": 2.50\n},\"damaged\":[],\"first_frame\":null}"},
        {"two copies, quotes escaped",
         std::nullopt,
         {"/home/a\"b/window.damaged-20240101-000000.json", "/h/settings.damaged-20240101-000000.json"},
         R"({"settings":null,"damaged":["/home/a\"b/window.damaged-20240101-000000.json","/h/settings.damaged-20240101-000000.json"],"first_frame":null})"},
        {"a first frame kept as it is", R"({"a":1})", {}, R"({"settings":{"a":1},"damaged":[],"first_frame":{"npcIds":[7], "x":"é"}})",
         R"({"npcIds":[7], "x":"é"})"},
#ifndef _WIN32
        // Windows names are UTF-16: every one has a UTF-8 form.
        {"a folder name that is not UTF-8", std::nullopt, {"/home/\xE9t\xE9/s.json"},
         "{\"settings\":null,\"damaged\":[\"/home/\xEF\xBF\xBDt\xEF\xBF\xBD/s.json\"],\"first_frame\":null}"},
#endif
    };
    for (const auto& c : cases) {
        const auto answer = load_answer(c.text, c.set_aside, c.first_frame);
        EXPECT_EQ(answer, c.answer) << c.name;
        EXPECT_TRUE(nlohmann::json::accept(answer)) << c.name;
    }
}

class SettingsFile : public ::testing::Test {
protected:
    void SetUp() override {
#ifdef _WIN32
        GTEST_SKIP() << "the roaming application data folder cannot be redirected for one test";
#else
        config_ = fs::temp_directory_path() / ("pnj-settings-" + std::to_string(::getpid()));
        fs::remove_all(config_);
        ::setenv("XDG_CONFIG_HOME", config_.c_str(), 1);
#endif
        file_ = *pnj::settings::settings_path();
        fs::create_directories(file_.parent_path());
    }
    void TearDown() override { fs::remove_all(config_); }
    fs::path config_, file_;
};

TEST_F(SettingsFile, OverFourMibIsSetAsideAndASaveThatLargeIsRefused) {
    const std::string large = "[" + std::string(pnj::settings::max_stored_bytes, ' ') + "]";
    std::ofstream(file_, std::ios::binary) << large;
    const auto loaded = pnj::settings::load_settings_text();
    ASSERT_TRUE(loaded);
    EXPECT_FALSE(loaded->text);
    ASSERT_TRUE(loaded->set_aside);
    EXPECT_EQ(fs::file_size(*loaded->set_aside), large.size());

    auto refused = pnj::settings::save_settings(nlohmann::ordered_json(std::string(pnj::settings::max_stored_bytes, 'x')));
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), "settings.json would be 4194306 bytes, over the 4 MiB it may hold");
    EXPECT_FALSE(fs::exists(file_));
}

}  // namespace
