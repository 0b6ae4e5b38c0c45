/*
 * Checks the window-bounds text format. A parameterized table feeds `parse_bounds` inputs that are
 * either accepted or refused, and a final test checks that `serialize_bounds` writes a fixed
 * layout that reads back to the same bounds.
 */
#include <gtest/gtest.h>

#include "overlay/bounds.hpp"

using pnj::overlay::Bounds;
using pnj::overlay::parse_bounds;
using pnj::overlay::serialize_bounds;

namespace {

// `name` becomes the test's name. An empty `expected` means the text must be refused.
struct ParseCase {
    const char* name;
    const char* text;
    std::optional<Bounds> expected;
};

class WindowFileParsing : public ::testing::TestWithParam<ParseCase> {};

TEST_P(WindowFileParsing, ReadsAcceptedFormsAndRejectsTheRest) {
    const auto& c = GetParam();
    // The input text is printed with a failure so the failing case is clear.
    EXPECT_EQ(parse_bounds(c.text), c.expected) << c.text;
}

// The cases pin x and y to the int32 range and width and height to the uint32 range. Negative
// sizes, fractions, text values, nested values, duplicate or missing members and arrays of other
// than four numbers are all refused. The int32 minimum is written as -2147483647 - 1 because the
// literal 2147483648 does not fit an int.
INSTANTIATE_TEST_SUITE_P(
    Cases, WindowFileParsing,
    ::testing::Values(
        ParseCase{"object", R"({"x":10,"y":20,"width":300,"height":220})", Bounds{10, 20, 300, 220}},
        ParseCase{"any_order", R"({"height":220,"width":300,"y":-20,"x":-10})", Bounds{-10, -20, 300, 220}},
        ParseCase{"other_members_ignored", R"({"x":1,"y":2,"width":3,"height":4,"maximized":true,"extra":{"x":9}})", Bounds{1, 2, 3, 4}},
        ParseCase{"array", "[10, 20, 300, 220]", Bounds{10, 20, 300, 220}},
        ParseCase{"negative_width", R"({"x":1,"y":2,"width":-5,"height":4})", std::nullopt},
        ParseCase{"duplicate_member", R"({"x":1,"x":1,"y":2,"width":3,"height":4})", std::nullopt},
        ParseCase{"missing_member", R"({"x":1,"y":2,"width":3})", std::nullopt},
        ParseCase{"x_beyond_int32", R"({"x":2147483648,"y":2,"width":3,"height":4})", std::nullopt},
        ParseCase{"x_at_int32_min", R"({"x":-2147483648,"y":2,"width":3,"height":4})", Bounds{-2147483647 - 1, 2, 3, 4}},
        ParseCase{"width_at_uint32_max", R"({"x":0,"y":0,"width":4294967295,"height":4})", Bounds{0, 0, 4294967295u, 4}},
        ParseCase{"width_beyond_uint32", R"({"x":0,"y":0,"width":4294967296,"height":4})", std::nullopt},
        ParseCase{"fraction", R"({"x":1.5,"y":2,"width":3,"height":4})", std::nullopt},
        ParseCase{"text_value", R"({"x":"1","y":2,"width":3,"height":4})", std::nullopt},
        ParseCase{"array_too_short", "[1,2,3]", std::nullopt},
        ParseCase{"array_too_long", "[1,2,3,4,5]", std::nullopt},
        ParseCase{"nested_value", R"({"x":[1],"y":2,"width":3,"height":4})", std::nullopt},
        ParseCase{"not_json", "{x:1", std::nullopt},
        ParseCase{"scalar", "42", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// The writer uses two-space indentation and the order x, y, width, height, and its output must
// parse back to the same bounds.
TEST(WindowFileWriting, IsIndentedWithMembersInOrder) {
    EXPECT_EQ(serialize_bounds({-7, 20, 300, 220}), "{\n  \"x\": -7,\n  \"y\": 20,\n  \"width\": 300,\n  \"height\": 220\n}");
    EXPECT_EQ(parse_bounds(serialize_bounds({-7, 20, 300, 220})), (Bounds{-7, 20, 300, 220}));
}

}  // namespace
