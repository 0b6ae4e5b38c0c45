#include <gtest/gtest.h>

#include <string>

#include "base/json_read.hpp"

namespace pnj {
namespace {

std::string nested(std::size_t depth, char open = '[', char close = ']') {
    return std::string(depth, open) + std::string(depth, close);
}

struct NestingCase {
    const char* name;
    std::string text;
    std::size_t max_depth;
    bool within;
};

class JsonNesting : public testing::TestWithParam<NestingCase> {};

TEST_P(JsonNesting, CountsOnlyBracketsOutsideStrings) {
    EXPECT_EQ(json_nesting_within(GetParam().text, GetParam().max_depth), GetParam().within);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, JsonNesting,
    testing::Values(NestingCase{"at_the_bound", nested(3), 3, true},
                    NestingCase{"one_past_the_bound", nested(4), 3, false},
                    NestingCase{"objects_count_too", R"({"a":{"b":{"c":{}}}})", 3, false},
                    NestingCase{"siblings_do_not_add_up", "[[],[],[],[],[]]", 2, true},
                    NestingCase{"brackets_in_strings_ignored", R"(["[[[[{{{{"])", 1, true},
                    NestingCase{"escaped_quote_keeps_the_string_open", R"(["\"[[[[", 1])", 1, true},
                    NestingCase{"escaped_backslash_closes_the_string", R"(["\\", [[[]]]])", 3, false},
                    NestingCase{"stray_closers_never_go_below_zero", "]]]]" + nested(3), 2, false},
                    NestingCase{"empty_text", "", 0, true}),
    [](const testing::TestParamInfo<NestingCase>& info) { return std::string(info.param.name); });

TEST(ParseJsonBounded, RefusesDeepDocumentsBeforeParsing) {
    const std::string deep = "{\"version\":\"9.9.9\",\"extra\":" + nested(300000) + "}";
    EXPECT_FALSE(parse_json_bounded(deep).has_value());
    EXPECT_FALSE(parse_json_bounded<nlohmann::ordered_json>(deep).has_value());
}

TEST(ParseJsonBounded, ReadsShallowDocumentsAndRefusesNonJson) {
    const auto parsed = parse_json_bounded(R"({"a":[1,{"b":2}]})");
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ((*parsed)["a"][1]["b"], 2);
    EXPECT_FALSE(parse_json_bounded("{\"a\":").has_value());
    EXPECT_FALSE(parse_json_bounded("").has_value());
}

}  // namespace
}  // namespace pnj
