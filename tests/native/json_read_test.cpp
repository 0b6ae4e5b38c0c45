#include <gtest/gtest.h>

#include <optional>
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

struct Utf8Case {
    const char* name;
    std::string bytes;
    std::optional<std::string> repaired;  // nothing: already valid, left as it is
};

class Utf8Repair : public testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8Repair, ReplacesEachMaximalSubpartOfAnIllFormedSequence) {
    EXPECT_EQ(utf8_with_replacements(GetParam().bytes), GetParam().repaired);
}

const std::string fffd = "\xEF\xBF\xBD";

INSTANTIATE_TEST_SUITE_P(
    Cases, Utf8Repair,
    testing::Values(
        Utf8Case{"ascii", "{\"a\":1}", std::nullopt},
        Utf8Case{"every_sequence_length", "\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80 \xF4\x8F\xBF\xBF \xEF\xBB\xBF", std::nullopt},
        Utf8Case{"stray_latin1_byte", "Na\xEFve", "Na" + fffd + "ve"},
        Utf8Case{"latin1_byte_at_the_end", "caf\xE9", "caf" + fffd},
        Utf8Case{"truncated_three_byte_sequence", "\xE2\x82 ok", fffd + " ok"},
        Utf8Case{"truncated_four_byte_sequence_at_the_end", "a\xF0\x9F\x98", "a" + fffd},
        Utf8Case{"lone_continuation_bytes", "\x80\xBF", fffd + fffd},
        Utf8Case{"overlong_two_byte_slash", "\xC0\xAF", fffd + fffd},
        Utf8Case{"overlong_three_byte", "\xE0\x80\xAF", fffd + fffd + fffd},
        Utf8Case{"overlong_four_byte", "\xF0\x80\x80\xAF", fffd + fffd + fffd + fffd},
        Utf8Case{"surrogate_encoded_in_utf8", "\xED\xA0\x80", fffd + fffd + fffd},
        Utf8Case{"beyond_u10ffff", "\xF4\x90\x80\x80", fffd + fffd + fffd + fffd},
        Utf8Case{"never_a_lead_byte", "\xF5\xFF", fffd + fffd},
        Utf8Case{"valid_text_around_untouched", "\xC3\xA9\xFF\xE2\x82\xAC", "\xC3\xA9" + fffd + "\xE2\x82\xAC"}),
    [](const testing::TestParamInfo<Utf8Case>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pnj
