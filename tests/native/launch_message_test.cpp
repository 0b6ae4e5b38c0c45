#include <gtest/gtest.h>

#include <string>

#include "platform/launch_message.hpp"

namespace pnj::platform {
namespace {

TEST(LaunchMessage, TravelsAsOneLineAndReadsBackWhole) {
    const std::vector<std::string> args = {"--flag", "Ébène \"quoted\"\nsecond line", std::string("nul\0inside", 10)};
    const auto line = encode_launch(args, "/home/joueur/dossier à moi");
    EXPECT_EQ(line.find('\n'), line.size() - 1);
    const auto launch = parse_launch(line.substr(0, line.size() - 1));
    EXPECT_EQ(launch.args, args);
    EXPECT_EQ(launch.cwd, "/home/joueur/dossier à moi");
}

TEST(LaunchMessage, BytesThatAreNotUtf8StillHandOver) {
    const auto launch = parse_launch(encode_launch({"caf\xE9"}, "/tmp/\xFF"));
    EXPECT_EQ(launch.args, std::vector<std::string>{"caf\xEF\xBF\xBD"});
    EXPECT_EQ(launch.cwd, "/tmp/\xEF\xBF\xBD");
}

struct BadLine {
    const char* name;
    std::string line;
    std::vector<std::string> args;
    std::string cwd;
};

class LaunchMessageRead : public testing::TestWithParam<BadLine> {};

TEST_P(LaunchMessageRead, KeepsOnlyWhatIsWellFormed) {
    const auto launch = parse_launch(GetParam().line);
    EXPECT_EQ(launch.args, GetParam().args);
    EXPECT_EQ(launch.cwd, GetParam().cwd);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LaunchMessageRead,
    testing::Values(BadLine{"not_json", "{\"args\": [\"a\"", {}, ""},
                    BadLine{"not_an_object", R"([["a"], "/"])", {}, ""},
                    BadLine{"wrong_member_types", R"({"args": "a", "cwd": 7})", {}, ""},
                    BadLine{"only_text_arguments_kept", R"({"args": [1, "a", null, ["b"], "c"], "cwd": "/"})", {"a", "c"}, "/"},
                    BadLine{"lone_surrogate_escape", R"({"args": ["\ud800"], "cwd": "/"})", {}, ""},
                    BadLine{"nested_past_the_bound",
                            R"({"args": ["a"], "cwd": "/", "x": )" + std::string(100'000, '[') + std::string(100'000, ']') + "}",
                            {},
                            ""}),
    [](const testing::TestParamInfo<BadLine>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pnj::platform
