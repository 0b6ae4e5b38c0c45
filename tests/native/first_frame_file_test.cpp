#include <gtest/gtest.h>
#ifndef _WIN32
#include <unistd.h>
#endif

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "catalog/first_frame_file.hpp"

namespace fs = std::filesystem;

namespace {

class FirstFrameFile : public ::testing::Test {
protected:
    void SetUp() override {
#ifdef _WIN32
        GTEST_SKIP() << "the local application data folder cannot be redirected for one test";
#else
        cache_ = fs::temp_directory_path() / ("pnj-first-frame-" + std::to_string(::getpid()));
        fs::remove_all(cache_);
        ::setenv("XDG_CACHE_HOME", cache_.c_str(), 1);
#endif
        file_ = *pnj::catalog::first_frame_path();
        fs::create_directories(file_.parent_path());
    }
    void TearDown() override { fs::remove_all(cache_); }
    static std::string read(const fs::path& path) {
        std::ostringstream text;
        text << std::ifstream(path, std::ios::binary).rdbuf();
        return text.str();
    }
    fs::path cache_, file_;
};

TEST_F(FirstFrameFile, ReadsBackWhatWasSavedBesideTheCatalogAndNothingOnceForgotten) {
    EXPECT_FALSE(pnj::catalog::load_first_frame_text());
    const auto document = nlohmann::ordered_json::parse(R"({"format":1,"npcIds":[7,3],"catalog":{"version":"v"}})");
    ASSERT_TRUE(pnj::catalog::save_first_frame(document));
    EXPECT_EQ(file_.filename(), "first-frame.json");
    EXPECT_EQ(pnj::catalog::load_first_frame_text(), R"({"format":1,"npcIds":[7,3],"catalog":{"version":"v"}})");

    pnj::catalog::forget_first_frame();
    EXPECT_FALSE(fs::exists(file_));
    EXPECT_FALSE(pnj::catalog::load_first_frame_text());
    pnj::catalog::forget_first_frame();  // nothing left to remove is no fault
}

TEST_F(FirstFrameFile, ADamagedOrOversizedCopyReadsAsNothingAndIsLeftForTheNextSave) {
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"cut short", R"({"format":1,"npcIds":[7)"},
        {"not JSON at all", "\x89PNG\r\n"},
        {"over the size a first frame may have", "[" + std::string(pnj::catalog::max_first_frame_bytes, ' ') + "]"},
    };
    for (const auto& c : cases) {
        std::ofstream(file_, std::ios::binary | std::ios::trunc) << c.bytes;
        EXPECT_FALSE(pnj::catalog::load_first_frame_text()) << c.name;
        EXPECT_EQ(read(file_), c.bytes) << c.name;
    }
    ASSERT_TRUE(pnj::catalog::save_first_frame(nlohmann::ordered_json::object()));
    EXPECT_EQ(pnj::catalog::load_first_frame_text(), "{}");
}

}  // namespace
