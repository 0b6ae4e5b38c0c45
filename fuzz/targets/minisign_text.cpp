// The minisign texts: a signature from the update feed's manifest and the configured public key,
// each the base64 text of a whole minisign file. Whatever parses is also verified.
#include <pnj/build_config.hpp>

#include <span>

#include "fuzz_support.hpp"
#include "updates/minisign.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace pnj::updates;
    static const MinisignPublicKey configured_key = *parse_minisign_public_key(pnj::build_config::updater_public_key);
    const auto text = pnj::fuzz::text_of(data, size);
    const std::span<const std::uint8_t> bytes(data, size);

    if (const auto signature = parse_minisign_signature(text)) {
        (void)verify_minisign(bytes, *signature, configured_key);
    }
    if (const auto key = parse_minisign_public_key(text)) {
        const MinisignSignature unsigned_bytes{};
        (void)verify_minisign(bytes, unsigned_bytes, *key);
    }
    return 0;
}
