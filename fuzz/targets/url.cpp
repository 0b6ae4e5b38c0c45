// The two URL readers: a download's `url` in the update feed's manifest, and a game-data API base
// URL given from outside the build, whose origin goes into the page's security policy and whose
// text goes into a script as JSON.
#include <algorithm>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "fuzz_support.hpp"
#include "lib/page_policy.hpp"
#include "updates/manifest.hpp"

namespace {

// Parts between separators, without the spaces around them, as a browser reads a policy.
std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    for (;;) {
        const auto at = text.find(separator);
        auto part = text.substr(0, at);
        while (part.starts_with(' ')) part.remove_prefix(1);
        while (part.ends_with(' ')) part.remove_suffix(1);
        parts.push_back(part);
        if (at == std::string_view::npos) return parts;
        text.remove_prefix(at + 1);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using pnj::fuzz::require;
    const auto text = pnj::fuzz::text_of(data, size);

    (void)pnj::updates::is_valid_url(text);

    const auto checked = pnj::checked_api_base_url(text);
    if (!checked) return 0;
    const auto origin = pnj::url_origin(*checked);
    require(!origin.empty() && checked->starts_with(origin), "an accepted base URL has an origin that starts it");

    // The policy with the URL differs from the policy without one by exactly one source: the
    // origin, last of the connections' sources.
    static const auto plain = pnj::content_security_policy("");
    const auto policy = pnj::content_security_policy(*checked);
    const auto directives = split(policy, ';');
    const auto plain_directives = split(plain, ';');
    require(directives.size() == plain_directives.size(), "an accepted base URL adds no directive to the policy");
    for (std::size_t i = 0; i < directives.size(); ++i) {
        if (!plain_directives[i].starts_with("connect-src ")) {
            require(directives[i] == plain_directives[i], "an accepted base URL changes no other directive");
            continue;
        }
        const auto sources = split(directives[i], ' ');
        require(sources.size() == split(plain_directives[i], ' ').size() + 1 && sources.back() == origin,
                "an accepted base URL's origin is one more source of the connections");
    }

    const auto endpoints = pnj::page_endpoints_json(*checked);
    require(std::ranges::all_of(endpoints,
                                [](char c) { return c != '<' && static_cast<unsigned char>(c) >= 0x20 && static_cast<unsigned char>(c) < 0x80; }),
            "the endpoints text can stand inside a script");
    const auto read_back = nlohmann::json::parse(endpoints, nullptr, false);
    require(read_back.is_object() && read_back.size() == 1 && read_back.value("apiBaseUrl", std::string()) == *checked,
            "the endpoints text reads back as the accepted base URL");
    return 0;
}
