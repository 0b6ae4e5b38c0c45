// The path of a `portrait` request from the page: only an NPC id may reach the cache and the URLs.
#include <algorithm>

#include "fuzz_support.hpp"
#include "portraits/portrait_rules.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace pnj::portraits;
    const auto id = portrait_id_from_path(pnj::fuzz::text_of(data, size));
    if (!id) return 0;
    pnj::fuzz::require(!id->empty() && id->size() <= max_id_length &&
                           std::ranges::all_of(*id, [](char c) { return c >= '0' && c <= '9'; }),
                       "a portrait id is one to nine ASCII digits");
    (void)look_lookup_url("http://127.0.0.1/", *id);
    (void)portrait_cache_url("http://127.0.0.1", *id);
    return 0;
}
