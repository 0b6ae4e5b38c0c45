/*
 * Checks minisign signatures with libsodium. Keys and signatures arrive as base64 of a whole
 * minisign file. decode_file_text removes that outer layer, lines_of splits the file into lines,
 * and each encoded line is decoded again into fixed-size arrays once its algorithm tag and length
 * are checked. verify_minisign checks the key id, then the Ed25519 signature over the data (or
 * over its BLAKE2b-512 hash when prehashed), then the global signature over the signature bytes
 * and trusted comment. The three-argument overload runs parsing and verification in that order and
 * returns the signature so its trusted comment can be used.
 */
#include "updates/minisign.hpp"

#include "base/ascii_text.hpp"

#include <algorithm>
#include <cstring>
#include <vector>

#include <sodium.h>

namespace pnj::updates {
namespace {

constexpr std::string_view untrusted_prefix = "untrusted comment: ";
constexpr std::string_view trusted_prefix = "trusted comment: ";

bool sodium_ready() {
    // sodium_init runs once per process through this static's initialization. It returns 0, or 1
    // when already initialized, and -1 on failure, so only a negative result marks libsodium
    // unusable.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

std::expected<std::vector<std::uint8_t>, std::string> decode_base64(std::string_view text, std::string_view what) {
    // Four base64 characters decode to at most three bytes; the buffer is trimmed to the decoded
    // length afterwards.
    std::vector<std::uint8_t> bytes(text.size() / 4 * 3 + 3);
    std::size_t length = 0;
    const char* end = nullptr;
    if (sodium_base642bin(bytes.data(), bytes.size(), text.data(), text.size(), nullptr, &length, &end,
                          sodium_base64_VARIANT_ORIGINAL) != 0 ||
        end != text.data() + text.size()) {
        return std::unexpected("the " + std::string(what) + " is not valid base64");
    }
    bytes.resize(length);
    return bytes;
}

// Splits a file's text into lines, accepting "\n" or "\r\n" endings and a final newline.
std::vector<std::string_view> lines_of(std::string_view text) {
    std::vector<std::string_view> lines;
    // A final newline ends the loop with empty text and adds no empty line, but blank lines do
    // count: "a\nb\n\n" gives three lines and fails the two-line key check.
    while (!text.empty()) {
        const auto end = text.find('\n');
        auto line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        lines.push_back(line);
        if (end == std::string_view::npos) {
            break;
        }
        text.remove_prefix(end + 1);
    }
    return lines;
}

std::expected<std::string, std::string> decode_file_text(std::string_view base64_text, std::string_view what) {
    // Only the outer base64 is trimmed, so a configured value may carry surrounding whitespace or
    // a newline.
    auto bytes = decode_base64(trim_ascii_whitespace(base64_text), what);
    if (!bytes) {
        return std::unexpected(bytes.error());
    }
    return std::string(bytes->begin(), bytes->end());
}

template <std::size_t N>
void copy_into(std::array<std::uint8_t, N>& target, const std::uint8_t* source) {
    std::copy_n(source, N, target.begin());
}

}  // namespace

std::expected<MinisignPublicKey, std::string> parse_minisign_public_key(std::string_view base64_of_key_file) {
    const auto file = decode_file_text(base64_of_key_file, "public key");
    if (!file) {
        return std::unexpected(file.error());
    }
    const auto lines = lines_of(*file);
    if (lines.size() != 2 || !lines[0].starts_with(untrusted_prefix)) {
        return std::unexpected(std::string("the public key is not a minisign public key file"));
    }
    const auto box = decode_base64(lines[1], "public key line");
    if (!box) {
        return std::unexpected(box.error());
    }
    // A key line decodes to 42 bytes: the "Ed" tag, an 8-byte key id at offset 2, and the 32-byte
    // Ed25519 key at offset 10.
    if (box->size() != 2 + 8 + 32 || (*box)[0] != 'E' || (*box)[1] != 'd') {
        return std::unexpected(std::string("the public key is not an Ed25519 minisign key"));
    }
    MinisignPublicKey key;
    copy_into(key.key_id, box->data() + 2);
    copy_into(key.key, box->data() + 10);
    return key;
}

std::expected<MinisignSignature, std::string> parse_minisign_signature(std::string_view base64_of_signature_file) {
    const auto file = decode_file_text(base64_of_signature_file, "signature");
    if (!file) {
        return std::unexpected(file.error());
    }
    const auto lines = lines_of(*file);
    if (lines.size() != 4 || !lines[0].starts_with(untrusted_prefix) || !lines[2].starts_with(trusted_prefix)) {
        return std::unexpected(std::string("the signature is not a minisign signature file"));
    }
    const auto box = decode_base64(lines[1], "signature line");
    if (!box) {
        return std::unexpected(box.error());
    }
    // A signature line is 74 bytes: the tag, the 8-byte key id, and the 64-byte signature at
    // offset 10; "ED" marks a prehashed signature.
    if (box->size() != 2 + 8 + 64 || (*box)[0] != 'E' || ((*box)[1] != 'd' && (*box)[1] != 'D')) {
        return std::unexpected(std::string("the signature uses an unsupported algorithm"));
    }
    const auto global = decode_base64(lines[3], "global signature");
    if (!global) {
        return std::unexpected(global.error());
    }
    if (global->size() != 64) {
        return std::unexpected(std::string("the global signature has the wrong length"));
    }
    MinisignSignature signature;
    signature.prehashed = (*box)[1] == 'D';
    copy_into(signature.key_id, box->data() + 2);
    copy_into(signature.signature, box->data() + 10);
    // The trusted comment is kept without its prefix, exactly as the global signature covers it.
    signature.trusted_comment = std::string(lines[2].substr(trusted_prefix.size()));
    copy_into(signature.global_signature, global->data());
    return signature;
}

std::expected<void, std::string> verify_minisign(std::span<const std::uint8_t> data, const MinisignSignature& signature,
                                                 const MinisignPublicKey& key) {
    if (!sodium_ready()) {
        return std::unexpected(std::string("the cryptography library could not start"));
    }
    // A different key id is reported before any cryptographic check, so this error is kept apart
    // from a mismatch.
    if (signature.key_id != key.key_id) {
        return std::unexpected(std::string("the signature was made with another key"));
    }
    std::array<std::uint8_t, crypto_generichash_BYTES_MAX> hash{};
    std::span<const std::uint8_t> signed_bytes = data;
    if (signature.prehashed) {
        // crypto_generichash is BLAKE2b; its 64-byte maximum output is what a prehashed signature
        // signs.
        crypto_generichash(hash.data(), hash.size(), data.data(), data.size(), nullptr, 0);
        signed_bytes = hash;
    }
    if (crypto_sign_verify_detached(signature.signature.data(), signed_bytes.data(), signed_bytes.size(),
                                    key.key.data()) != 0) {
        return std::unexpected(std::string("the signature does not match the file"));
    }
    // The global message is the 64 signature bytes followed by the trusted comment text, so an
    // altered comment fails here even when the file's signature matched.
    std::vector<std::uint8_t> global_message(signature.signature.begin(), signature.signature.end());
    global_message.insert(global_message.end(), signature.trusted_comment.begin(), signature.trusted_comment.end());
    if (crypto_sign_verify_detached(signature.global_signature.data(), global_message.data(), global_message.size(),
                                    key.key.data()) != 0) {
        return std::unexpected(std::string("the trusted comment's signature does not match"));
    }
    return {};
}

std::expected<MinisignSignature, std::string> verify_minisign(std::span<const std::uint8_t> data,
                                                              std::string_view base64_of_signature_file,
                                                              std::string_view base64_of_key_file) {
    const auto key = parse_minisign_public_key(base64_of_key_file);
    if (!key) {
        return std::unexpected(key.error());
    }
    auto signature = parse_minisign_signature(base64_of_signature_file);
    if (!signature) {
        return std::unexpected(signature.error());
    }
    if (const auto verified = verify_minisign(data, *signature, *key); !verified) {
        return std::unexpected(verified.error());
    }
    return signature;
}

}  // namespace pnj::updates
