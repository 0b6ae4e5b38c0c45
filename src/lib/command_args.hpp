#pragma once
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace pnj {

using ordered_json = nlohmann::ordered_json;

enum class ArgType { any, string, number };

// The arguments object of a call, parsed keeping member order. An argument may nest as deep
// as a stored document; deeper arguments are refused before parsing.
std::expected<ordered_json, std::string> parse_args(std::string_view command, std::string_view args_json);

// One named argument of the expected type, moved out of `args` (a catalog is several megabytes),
// or the invalid-arguments message naming the argument, the command and the reason.
std::expected<ordered_json, std::string> take_arg(ordered_json&& args, std::string_view command, std::string_view name,
                                                  ArgType type);

// Refuses, before anything is parsed, arguments whose text is larger than the one argument
// `name` may be when stored (the arguments object adds its braces and the name).
std::expected<void, std::string> argument_within(std::string_view command, std::string_view args_json,
                                                 std::string_view name, std::uintmax_t max_bytes);

// The text of the one argument `name` when the arguments are exactly `{"name":VALUE}`, as the
// page writes them, and VALUE is one JSON value that nests no deeper than a stored document; the
// white space around VALUE is left out. Nothing otherwise: such arguments go through parse_args,
// which says what is wrong with them. Checking a value this way builds no document, so a
// several-megabyte argument can be stored as it came.
std::optional<std::string_view> sole_argument_text(std::string_view args_json, std::string_view name);

}  // namespace pnj
