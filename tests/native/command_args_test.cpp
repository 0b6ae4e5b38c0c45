/*
 * Tests how command arguments arrive as JSON text: parsed into one object, each named argument
 * taken out with a type check, size and nesting limits enforced before any parse, and a single
 * argument's raw text sliced out when it alone fills the arguments. Failures are checked by their
 * exact or contained error wording.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "base/json_read.hpp"
#include "lib/command_args.hpp"

using namespace pnj;

namespace {

// `nested(2)` is "[[]]": depth opening brackets, then as many closing ones.
std::string nested(std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

// Each error must name the argument and the command in backticks and state the reason.
TEST(CommandArgs, MissingOrIllTypedArgumentNamesArgumentCommandAndReason) {
    struct Case {
        const char* command;
        const char* args;
        const char* name;
        ArgType type;
        const char* reason;
    };
    const Case cases[] = {
        {"save_settings", "{}", "settings", ArgType::any, "missing required key settings"},
        {"copy_text", R"({"text": 5})", "text", ArgType::string, "expected a string, found a number"},
        {"copy_text", R"({"text": null})", "text", ArgType::string, "expected a string, found null"},
        {"set_opacity", R"({"opacity": "0.5"})", "opacity", ArgType::number, "expected a number, found a string"},
    };
    for (const auto& c : cases) {
        // These arguments parse as objects, so any failure must come from `take_arg`.
        auto args = parse_args(c.command, c.args);
        ASSERT_TRUE(args);
        auto value = take_arg(std::move(*args), c.command, c.name, c.type);
        ASSERT_FALSE(value) << c.args;
        EXPECT_NE(value.error().find(std::string("`") + c.name + "`"), std::string::npos) << value.error();
        EXPECT_NE(value.error().find(std::string("`") + c.command + "`"), std::string::npos) << value.error();
        EXPECT_NE(value.error().find(c.reason), std::string::npos) << value.error();
    }
}

TEST(CommandArgs, ArgumentsLargerThanTheStoredDocumentMayBeAreRefusedBeforeParsing) {
    struct Case {
        std::string args;
        bool within;
    };
    // With a cap of 100, the 112-byte `at_cap` text (100 digits inside the 12 bytes of {"catalog":
    // and }) is accepted and 113 bytes is refused, so the wrapper around the argument is not
    // counted against the cap.
    const std::string at_cap = R"({"catalog":)" + std::string(100, '1') + "}";
    const Case cases[] = {
        {at_cap, true},
        {R"({"catalog":)" + std::string(101, '1') + "}", false},
        // Not even JSON: the size alone decides, nothing is parsed.
        {std::string(200, '['), false},
        {"", true},
    };
    for (const auto& c : cases) {
        auto within = argument_within("save_catalog", c.args, "catalog", 100);
        EXPECT_EQ(within.has_value(), c.within) << c.args.size();
        if (!within) {
            EXPECT_EQ(within.error(), "invalid args `catalog` for command `save_catalog`: the arguments are " +
                                          std::to_string(c.args.size()) + " bytes, over the 100 bytes a stored document may hold");
        }
    }
}

// Members keep their order (z, a, m, not sorted), and `ArgType::any` accepts null as a document.
TEST(CommandArgs, OpaqueDocumentKeepsMemberOrderAndAnyValue) {
    auto args = parse_args("save_settings", R"({"settings": {"z": 1, "a": [true, null], "m": "é"}})");
    ASSERT_TRUE(args);
    auto settings = take_arg(std::move(*args), "save_settings", "settings", ArgType::any);
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->dump(), R"({"z":1,"a":[true,null],"m":"é"})");
    auto null_args = parse_args("save_catalog", R"({"catalog": null})");
    ASSERT_TRUE(null_args);
    auto null_document = take_arg(std::move(*null_args), "save_catalog", "catalog", ArgType::any);
    ASSERT_TRUE(null_document);
    EXPECT_TRUE(null_document->is_null());
}

TEST(CommandArgs, ArgumentsMustBeOneObject) {
    // Any top-level value other than an object, or broken JSON, is refused. Empty text counts as
    // no arguments.
    for (const char* text : {"[1]", "\"x\"", "{", "null"}) EXPECT_FALSE(parse_args("copy_text", text)) << text;
    EXPECT_TRUE(parse_args("load_settings", ""));
}

// A document may nest as deep as a stored one is read back; deeper ones are refused as
// text, before a parse and a recursive copy or write could exhaust the thread's stack.
TEST(CommandArgs, DocumentNestingIsBoundedLikeAStoredDocument) {
    struct Case {
        const char* name;
        std::string document;
        bool accepted;
    };
    // The bound applies to the argument: 128 levels inside the wrapping object pass and 129 fail,
    // even when the deep part sits inside an ordinary document.
    const Case cases[] = {
        {"ordinary settings keep their member order", R"({"z":1,"a":[true,null],"m":"é"})", true},
        {"at the bound of 128 levels", nested(128), true},
        {"one level past the bound", nested(129), false},
        {"fifty thousand levels", nested(50'000), false},
        {"deep inside an ordinary document", R"({"profiles":[{"extra":)" + nested(50'000) + "}]}", false},
    };
    for (const auto& c : cases) {
        auto args = parse_args("save_settings", R"({"settings":)" + c.document + "}");
        std::optional<std::string> saved;
        if (args) {
            auto settings = take_arg(std::move(*args), "save_settings", "settings", ArgType::any);
            ASSERT_TRUE(settings) << c.name;
            saved = settings->dump();
        }
        if (c.accepted) {
            // An accepted document must come back byte for byte, so nothing is reordered or
            // reformatted.
            EXPECT_EQ(saved, c.document) << c.name;
        } else {
            // Refusal must happen at `parse_args`, before any value exists to copy.
            ASSERT_FALSE(args) << c.name;
            EXPECT_EQ(args.error(), "invalid args for command `save_settings`: an argument nests deeper than 128 levels")
                << c.name;
        }
    }
}

TEST(CommandArgs, SoleArgumentTextIsTheValueAsItCameOnlyWhenItAloneFillsTheArguments) {
    struct Case {
        std::string args;
        std::optional<std::string> text;
    };
    const std::string deep = nested(max_json_depth);
    const std::string too_deep = nested(max_json_depth + 1);
    const Case cases[] = {
        {R"({"catalog":{"version":"v1","npcs":[{"id":7,"names":{"fr":"Éléonore \u00e9"}}]}})",
         R"({"version":"v1","npcs":[{"id":7,"names":{"fr":"Éléonore \u00e9"}}]})"},
        {R"({"catalog":null})", "null"},
        {"{\"catalog\": \n {\"a\":1}\t}", R"({"a":1})"},
        {R"({"catalog":)" + deep + "}", deep},
        // A second member, even one that makes the rest look like one value, is not the page's form.
        {R"({"catalog":1,"catalog":2})", std::nullopt},
        {R"({"catalog":{"a":1},"other":{"b":2}})", std::nullopt},
        {R"({"other":1,"catalog":2})", std::nullopt},
        {R"( {"catalog":1})", std::nullopt},
        {R"({"catalog":1} )", std::nullopt},
        {R"({"catalog":})", std::nullopt},
        {R"({"catalog":{"a":})", std::nullopt},
        {R"({"catalog":"\ud800"})", std::nullopt},
        {R"({"catalog":)" + too_deep + "}", std::nullopt},
        {R"({"catalogue":1})", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto text = sole_argument_text(c.args, "catalog");
        EXPECT_EQ(text ? std::optional<std::string>(std::string(*text)) : std::nullopt, c.text) << c.args;
    }
}

// A 1 MiB string shows the difference: the text buffer's address must be the same after the take,
// proving it was moved rather than copied.
TEST(CommandArgs, TakingAnArgumentMovesItOutInsteadOfCopying) {
    const std::string names(1 << 20, 'n');
    auto args = parse_args("save_catalog", R"({"catalog":{"names":")" + names + R"("}})");
    ASSERT_TRUE(args);
    const char* stored = (*args)["catalog"]["names"].get_ref<const std::string&>().data();
    auto catalog = take_arg(std::move(*args), "save_catalog", "catalog", ArgType::any);
    ASSERT_TRUE(catalog);
    EXPECT_EQ((*catalog)["names"].get_ref<const std::string&>().data(), stored);
}

}  // namespace
