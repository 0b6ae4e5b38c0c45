#pragma once
#include <array>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>

namespace pnj::updates {

// A minisign public key. Configured as the base64 text of a whole minisign
// public key file (its comment line and its key line).
struct MinisignPublicKey {
    std::array<std::uint8_t, 8> key_id{};
    std::array<std::uint8_t, 32> key{};
};

// A minisign signature file. "Ed" signs the bytes themselves; "ED" signs their
// BLAKE2b-512 hash. The global signature covers the signature and the trusted comment.
struct MinisignSignature {
    bool prehashed = false;
    std::array<std::uint8_t, 8> key_id{};
    std::array<std::uint8_t, 64> signature{};
    std::string trusted_comment;
    std::array<std::uint8_t, 64> global_signature{};
};

std::expected<MinisignPublicKey, std::string> parse_minisign_public_key(std::string_view base64_of_key_file);
std::expected<MinisignSignature, std::string> parse_minisign_signature(std::string_view base64_of_signature_file);

std::expected<void, std::string> verify_minisign(std::span<const std::uint8_t> data, const MinisignSignature& signature,
                                                 const MinisignPublicKey& key);

// Parses both texts and verifies: the one call an installer needs before trusting bytes.
// The verified signature, whose trusted comment is then authentic too.
std::expected<MinisignSignature, std::string> verify_minisign(std::span<const std::uint8_t> data, std::string_view base64_of_signature_file,
                                                 std::string_view base64_of_key_file);

}  // namespace pnj::updates
