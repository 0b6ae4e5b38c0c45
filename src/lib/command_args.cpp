/*
 * Turns a command's argument text into checked values. parse_args bounds nesting before it parses
 * into a member-ordered object, and take_arg then moves one typed member out of that object.
 * argument_within and sole_argument_text work on the raw text alone, so a large stored document
 * can be size-checked and passed on without building it.
 */
#include "lib/command_args.hpp"

#include "base/json_read.hpp"
#include "base/storage.hpp"

namespace pnj {
namespace {

std::string_view type_name(const ordered_json& value) {
    switch (value.type()) {
        case ordered_json::value_t::null: return "null";
        case ordered_json::value_t::boolean: return "a boolean";
        case ordered_json::value_t::string: return "a string";
        case ordered_json::value_t::array: return "an array";
        case ordered_json::value_t::object: return "an object";
        // Every value type not named above lands here, binary and discarded values included.
        default: return "a number";
    }
}

std::string invalid(std::string_view command, std::string_view name, std::string_view reason) {
    return "invalid args `" + std::string(name) + "` for command `" + std::string(command) + "`: " + std::string(reason);
}

}  // namespace

std::expected<ordered_json, std::string> parse_args(std::string_view command, std::string_view args_json) {
    // Empty text counts as no arguments and gives an empty object.
    if (args_json.empty()) return ordered_json::object();
    const auto invalid_args = [&](std::string_view reason) {
        return std::unexpected("invalid args for command `" + std::string(command) + "`: " + std::string(reason));
    };
    // The arguments object adds one level around each argument.
    if (!json_nesting_within(args_json, max_json_depth + 1))
        return invalid_args("an argument nests deeper than " + std::to_string(max_json_depth) + " levels");
    // With exceptions off, bad JSON gives a discarded value instead of throwing, and the next line
    // tests for it.
    auto args = ordered_json::parse(args_json, nullptr, false);
    if (args.is_discarded() || !args.is_object()) return invalid_args("the arguments must be one JSON object");
    return args;
}

std::expected<void, std::string> argument_within(std::string_view command, std::string_view args_json,
                                                 std::string_view name, std::uintmax_t max_bytes) {
    // With name "catalog" (7 bytes) and the 5 bytes of {"":}, wrapping is 12, so a 100-byte limit
    // lets up to 112 bytes of argument text through.
    const std::size_t wrapping = name.size() + std::string_view(R"({"":})").size();
    if (args_json.size() <= max_bytes + wrapping) return {};
    return std::unexpected(invalid(command, name,
                                   "the arguments are " + std::to_string(args_json.size()) + " bytes, over the " +
                                       storage::size_text(max_bytes) + " a stored document may hold"));
}

std::optional<std::string_view> sole_argument_text(std::string_view args_json, std::string_view name) {
    const std::string opening = "{\"" + std::string(name) + "\":";
    if (!args_json.starts_with(opening) || !args_json.ends_with('}')) return std::nullopt;
    // For {"catalog":[1]} and name catalog, the opening {"catalog": is 11 bytes and value is [1],
    // with the closing brace dropped.
    std::string_view value = args_json.substr(opening.size(), args_json.size() - opening.size() - 1);
    // A value that is valid alone cannot hold a second member of the arguments object.
    if (!json_nesting_within(value, max_json_depth) || !ordered_json::accept(value)) return std::nullopt;
    constexpr std::string_view json_white_space = " \t\n\r";
    // accept has shown that value is one JSON value, so it holds a non-space character and neither
    // find returns npos.
    value.remove_prefix(value.find_first_not_of(json_white_space));
    value.remove_suffix(value.size() - 1 - value.find_last_not_of(json_white_space));
    return value;
}

std::expected<ordered_json, std::string> take_arg(ordered_json&& args, std::string_view command, std::string_view name,
                                                  ArgType type) {
    const auto found = args.find(name);
    if (found == args.end())
        return std::unexpected(invalid(command, name, "command " + std::string(command) + " missing required key " + std::string(name)));
    auto& value = *found;
    switch (type) {
        case ArgType::any: break;
        case ArgType::string:
            if (!value.is_string())
                return std::unexpected(invalid(command, name, "expected a string, found " + std::string(type_name(value))));
            break;
        case ArgType::number:
            if (!value.is_number())
                return std::unexpected(invalid(command, name, "expected a number, found " + std::string(type_name(value))));
            break;
    }
    // The member is moved, not copied, so a multi-megabyte argument is not duplicated; what
    // remains in its place in args is left behind.
    return std::move(value);
}

}  // namespace pnj
