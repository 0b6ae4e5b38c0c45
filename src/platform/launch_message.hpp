#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace pnj::platform {

// What a later launch hands to the running instance.
struct Launch {
    std::vector<std::string> args;
    std::string cwd;
};

// A launch message is one line; a longer one is cut here and still counts as a launch.
inline constexpr std::size_t max_launch_message_bytes = 1 << 20;

// One line {"args": [...], "cwd": "..."} ending in a line feed; bytes that are not UTF-8
// become U+FFFD so any command line can be handed over.
std::string encode_launch(const std::vector<std::string>& args, const std::string& cwd);

// The launch a line names; whatever is missing, malformed or nested too deep stays empty.
Launch parse_launch(std::string_view line);

}  // namespace pnj::platform
