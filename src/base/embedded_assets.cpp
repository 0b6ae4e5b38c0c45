/*
 * Looks up a compiled-in asset by its exact path and decodes its brotli bytes into one string,
 * returned with the asset's content type. The lookup is a linear scan of the table it is given.
 * Decoding drains the decoder's output each round until it stops asking for more output room.
 */
#include "base/embedded_assets.hpp"

#include <brotli/decode.h>

#include <algorithm>

namespace pnj::assets {
namespace {

std::optional<std::string> decompress(const unsigned char* data, std::size_t size) {
    BrotliDecoderState* decoder = BrotliDecoderCreateInstance(nullptr, nullptr, nullptr);
    if (!decoder) return std::nullopt;
    std::string out;
    std::size_t available_in = size;
    const uint8_t* next_in = data;
    BrotliDecoderResult result = BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT;
    while (result == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) {
        std::size_t available_out = 0;
        // No output buffer is passed, so every decoded byte is collected through
        // BrotliDecoderTakeOutput. The loop ends on success, on an error, or when the decoder
        // needs more input.
        result = BrotliDecoderDecompressStream(decoder, &available_in, &next_in, &available_out, nullptr, nullptr);
        std::size_t chunk = 0;
        const uint8_t* produced = BrotliDecoderTakeOutput(decoder, &chunk);
        out.append(reinterpret_cast<const char*>(produced), chunk);
        while (BrotliDecoderHasMoreOutput(decoder)) {
            produced = BrotliDecoderTakeOutput(decoder, &chunk);
            out.append(reinterpret_cast<const char*>(produced), chunk);
        }
    }
    BrotliDecoderDestroyInstance(decoder);
    // Input that stops short ends in needs-more-input, and like an error it gives nothing.
    if (result != BROTLI_DECODER_RESULT_SUCCESS) return std::nullopt;
    return out;
}

}  // namespace

std::optional<Asset> find(std::span<const EmbeddedAsset> table, std::string_view path) {
    const auto found = std::ranges::find_if(table, [&](const EmbeddedAsset& asset) { return path == asset.path; });
    if (found == table.end()) return std::nullopt;
    auto body = decompress(found->data, found->size);
    if (!body) return std::nullopt;
    return Asset{found->content_type, std::move(*body)};
}

}  // namespace pnj::assets
