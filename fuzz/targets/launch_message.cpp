// The line a later launch hands to the running instance over the local socket: any peer of the
// same user can write it, so it is read like outside input.
#include "fuzz_support.hpp"
#include "platform/launch_message.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace pnj::platform;
    const auto launch = parse_launch(pnj::fuzz::text_of(data, size));
    // What was read goes out and back unchanged: the running instance hands it on as it came.
    const auto again = parse_launch(encode_launch(launch.args, launch.cwd));
    pnj::fuzz::require(again.args == launch.args && again.cwd == launch.cwd, "a read launch survives its own encoding");
    return 0;
}
