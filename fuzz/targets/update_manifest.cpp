// The update feed's manifest, read from the answer's text as the update check reads it (a parse
// bounded in depth, the update client's members), then the program's own `executables` entry.
#include <pnj/build_config.hpp>

#include "fuzz_support.hpp"
#include "json_mutator.hpp"
#include "updates/manifest.hpp"

namespace {

using namespace pnj::updates;

constexpr std::string_view platform_keys[] = {"windows-x86_64", "linux-x86_64"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using pnj::fuzz::require;
    static const SemanticVersion running = *parse_semantic_version(pnj::build_config::version);

    const auto text = pnj::fuzz::text_of(data, size);
    for (const auto platform_key : platform_keys) {
        const auto update = read_update_manifest_text(text, running, platform_key);
        if (!update || !*update) continue;
        const auto offered = parse_semantic_version((*update)->version);
        require(offered && is_newer(*offered, running), "an offered update is strictly newer than the running version");
        if (const auto executable = replacement_executable((*update)->manifest, platform_key)) {
            require(is_valid_url(executable->url), "a replacement executable's url is a valid URL");
        }
    }
    return 0;
}
