#include <gtest/gtest.h>

#include "lib/command_args.hpp"

using namespace pnj;

namespace {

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
        auto args = parse_args(c.command, c.args);
        ASSERT_TRUE(args);
        auto value = take_arg(*args, c.command, c.name, c.type);
        ASSERT_FALSE(value) << c.args;
        EXPECT_NE(value.error().find(std::string("`") + c.name + "`"), std::string::npos) << value.error();
        EXPECT_NE(value.error().find(std::string("`") + c.command + "`"), std::string::npos) << value.error();
        EXPECT_NE(value.error().find(c.reason), std::string::npos) << value.error();
    }
}

TEST(CommandArgs, OpaqueDocumentKeepsMemberOrderAndAnyValue) {
    auto args = parse_args("save_settings", R"({"settings": {"z": 1, "a": [true, null], "m": "é"}})");
    ASSERT_TRUE(args);
    auto settings = take_arg(*args, "save_settings", "settings", ArgType::any);
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->dump(), R"({"z":1,"a":[true,null],"m":"é"})");
    auto null_args = parse_args("save_catalog", R"({"catalog": null})");
    ASSERT_TRUE(null_args);
    auto null_document = take_arg(*null_args, "save_catalog", "catalog", ArgType::any);
    ASSERT_TRUE(null_document);
    EXPECT_TRUE(null_document->is_null());
}

TEST(CommandArgs, ArgumentsMustBeOneObject) {
    for (const char* text : {"[1]", "\"x\"", "{", "null"}) EXPECT_FALSE(parse_args("copy_text", text)) << text;
    EXPECT_TRUE(parse_args("load_settings", ""));
}

}  // namespace
