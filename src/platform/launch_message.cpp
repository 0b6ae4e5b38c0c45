/*
 * Turns a later launch's command line and working folder into one JSON line for the running
 * instance, and reads such a line back. Encoding never fails on bad text; parsing keeps whichever
 * parts are well formed.
 */
#include "platform/launch_message.hpp"

#include <nlohmann/json.hpp>

#include "base/json_read.hpp"

namespace pnj::platform {

std::string encode_launch(const std::vector<std::string>& args, const std::string& cwd) {
    const nlohmann::json launch = {{"args", args}, {"cwd", cwd}};
    // An indent of -1 gives compact output on a single line, so the appended line feed ends the
    // message; the replace handler turns non-UTF-8 bytes into U+FFFD so dump does not throw.
    return launch.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

Launch parse_launch(std::string_view line) {
    Launch launch;
    const auto parsed = parse_json_bounded(line);
    // Anything but a JSON object yields a launch with no arguments and an empty folder.
    if (!parsed || !parsed->is_object()) return launch;
    if (auto found = parsed->find("args"); found != parsed->end() && found->is_array())
        for (const auto& arg : *found)
            if (arg.is_string()) launch.args.push_back(arg.get<std::string>());
    if (auto found = parsed->find("cwd"); found != parsed->end() && found->is_string()) launch.cwd = found->get<std::string>();
    return launch;
}

}  // namespace pnj::platform
