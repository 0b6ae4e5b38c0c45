/*
 * Tests minisign signature and public-key handling against files made by the real minisign tool,
 * and against hand-built malformed inputs. A suite-wide fixture makes two key pairs and three
 * signatures once and keeps them in static members. Each test then verifies them unchanged, alters
 * the file or one signature line, or swaps in the other key's signature. Signatures and public
 * keys travel as base64 of the whole file, so a test splits one into lines with signature_lines,
 * changes a line, and rebuilds it with signature_from_lines before calling verify_minisign. When
 * the tool is missing the fixture stays empty and every fixture test is skipped.
 */
#include <functional>
#include <span>
#include <string>

#include <gtest/gtest.h>
#include <pnj/build_config.hpp>

#include "test_support.hpp"
#include "updates/minisign.hpp"

namespace pnj::updates {
namespace {

using namespace testing;

// Views the string's own bytes without copying, so the view is valid only while that string lives
// unchanged; each caller passes a string that outlives the verify call.
std::span<const std::uint8_t> as_bytes(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Decodes one base64 line, toggles the lowest bit of the byte at index, and re-encodes it, so
// exactly one decoded byte changes while the line stays valid base64; decode_base64 throws if the
// line is not base64.
std::string flip_byte_in_base64_line(const std::string& line, std::size_t index) {
    auto bytes = decode_base64(line);
    bytes[index] = static_cast<char>(bytes[index] ^ 0x01);
    return encode_base64(bytes);
}

// Signatures made by the minisign tool itself, so the format is checked against an independent signer.
class MinisignFiles : public ::testing::Test {
protected:
    // Runs once for the whole suite; leaving folder null when the tool is absent is what SetUp
    // checks to skip each test.
    static void SetUpTestSuite() {
        if (!minisign_available()) {
            return;
        }
        folder = new TempFolder();
        content = std::string("\x7f" "ELF\0\0 pretend executable \xff\xfe", 30) + std::string(100'000, 'x');
        const auto file = folder->path() / "app";
        write_file(file, content);
        // Both key pairs share the folder under different names, so their .pub and .key files do
        // not overwrite each other.
        trusted = *generate_key_pair(folder->path(), "trusted");
        other = *generate_key_pair(folder->path(), "other");
        // sign_file writes every signature to the same app.minisig path, but each result is read
        // back before the next call, so the three strings stay distinct.
        legacy = *sign_file(trusted, file, SignatureKind::legacy);
        prehashed = *sign_file(trusted, file, SignatureKind::prehashed);
        // Made with the other key, so tests can check rejection of a foreign signature.
        by_other_key = *sign_file(other, file, SignatureKind::prehashed);
    }
    // Removes every key and signature file with the folder; deleting a null pointer does nothing
    // when setup was skipped.
    static void TearDownTestSuite() {
        delete folder;
        folder = nullptr;
    }
    // Checked before each test, because a skipped suite setup leaves every static member empty.
    void SetUp() override {
        if (folder == nullptr) {
            GTEST_SKIP() << "the minisign tool is not installed";
        }
    }

    // Held through a raw pointer so it exists only when the tool does and is removed in
    // TearDownTestSuite.
    static inline TempFolder* folder = nullptr;
    static inline std::string content;
    static inline MinisignKeyPair trusted;
    static inline MinisignKeyPair other;
    static inline std::string legacy;
    static inline std::string prehashed;
    static inline std::string by_other_key;
};

// One public key and one content must accept both signature kinds, and the parsed prehashed flag
// must match the kind each signature was made with.
TEST_F(MinisignFiles, AcceptsLegacyAndPrehashedSignaturesFromTheTrustedKey) {
    for (const auto& [name, signature] : {std::pair{"legacy", legacy}, std::pair{"prehashed", prehashed}}) {
        const auto parsed = parse_minisign_signature(signature);
        ASSERT_TRUE(parsed) << name << ": " << parsed.error();
        EXPECT_EQ(parsed->prehashed, std::string(name) == "prehashed");
        EXPECT_EQ(parsed->trusted_comment, "test build");
        const auto verified = verify_minisign(as_bytes(content), signature, trusted.public_key);
        EXPECT_TRUE(verified) << name << ": " << verified.error();
    }
}

// One mutation per case, with the exact message verify_minisign must return for it.
struct Tampering {
    std::string name;
    // Alters the file content or the signature file's lines.
    std::function<void(std::string& content, std::vector<std::string>& lines)> apply;
    std::string expected_error;
};

// Lets gtest print a case by its name, since the std::function member has no printer of its own.
void PrintTo(const Tampering& tampering, std::ostream* out) { *out << tampering.name; }

class TamperedSignature : public MinisignFiles, public ::testing::WithParamInterface<Tampering> {};

// Each mutation runs on fresh copies for both kinds, so one kind's change never leaks into the
// other. The four lines are the untrusted comment, the signature line, the trusted comment and the
// global signature, laid out as in the malformed fixtures below.
TEST_P(TamperedSignature, IsRejectedForBothSignatureKinds) {
    for (const auto& signature : {legacy, prehashed}) {
        auto altered_content = content;
        auto lines = signature_lines(signature);
        // Every index the cases use assumes exactly these four lines; ASSERT stops before an
        // out-of-range access.
        ASSERT_EQ(lines.size(), 4u);
        GetParam().apply(altered_content, lines);
        const auto verified = verify_minisign(as_bytes(altered_content), signature_from_lines(lines), trusted.public_key);
        ASSERT_FALSE(verified);
        // Exact messages pin which check reports first when a change could fail more than one
        // check.
        EXPECT_EQ(verified.error(), GetParam().expected_error);
    }
}

// The signature line decodes to a 2-byte algorithm tag, an 8-byte key id and a 64-byte signature
// (see valid_signature_line). So index 40 falls in the signature, index 3 in the key id, and index
// 7 of the global line in its 64 bytes. content[5000] lies in the run of 'x' and becomes 'X'.
INSTANTIATE_TEST_SUITE_P(
    Minisign, TamperedSignature,
    ::testing::Values(
        Tampering{"FlippedByteInTheFile",
                  [](std::string& content, std::vector<std::string>&) { content[5000] ^= 0x20; },
                  "the signature does not match the file"},
        Tampering{"FileCutShort",
                  [](std::string& content, std::vector<std::string>&) { content.pop_back(); },
                  "the signature does not match the file"},
        Tampering{"FlippedByteInTheSignature",
                  [](std::string&, std::vector<std::string>& lines) { lines[1] = flip_byte_in_base64_line(lines[1], 40); },
                  "the signature does not match the file"},
        Tampering{"ChangedTrustedComment",
                  [](std::string&, std::vector<std::string>& lines) { lines[2].back() ^= 0x01; },
                  "the trusted comment's signature does not match"},
        Tampering{"FlippedByteInTheGlobalSignature",
                  [](std::string&, std::vector<std::string>& lines) { lines[3] = flip_byte_in_base64_line(lines[3], 7); },
                  "the trusted comment's signature does not match"},
        Tampering{"ChangedKeyId",
                  [](std::string&, std::vector<std::string>& lines) { lines[1] = flip_byte_in_base64_line(lines[1], 3); },
                  "the signature was made with another key"}),
    [](const auto& info) { return info.param.name; });

// The other key's id differs from the trusted one, so the refusal comes from the key id check with
// its own message.
TEST_F(MinisignFiles, RejectsASignatureByAnotherKey) {
    const auto verified = verify_minisign(as_bytes(content), by_other_key, trusted.public_key);
    ASSERT_FALSE(verified);
    EXPECT_EQ(verified.error(), "the signature was made with another key");
}

TEST_F(MinisignFiles, RejectsAnotherKeysSignatureEvenWithTheTrustedKeyId) {
    // A forger who copies the trusted key id into his own signature must still fail.
    auto lines = signature_lines(by_other_key);
    // Bytes 2 to 9 of the decoded signature line are the key id. Copying them from the trusted
    // signature makes the ids match while the signature bytes stay the other key's, so only the
    // cryptographic check is left to reject it.
    auto trusted_box = decode_base64(signature_lines(prehashed)[1]);
    auto forged_box = decode_base64(lines[1]);
    std::copy_n(trusted_box.begin() + 2, 8, forged_box.begin() + 2);
    lines[1] = encode_base64(forged_box);
    EXPECT_FALSE(verify_minisign(as_bytes(content), signature_from_lines(lines), trusted.public_key));
}

// A named malformed input for the parse-only suites, which need no tool and so do not derive from
// MinisignFiles.
struct MalformedText {
    std::string name;
    std::string text;
};

void PrintTo(const MalformedText& text, std::ostream* out) { *out << text.name; }

class MalformedPublicKey : public ::testing::TestWithParam<MalformedText> {};

TEST_P(MalformedPublicKey, IsRefused) { EXPECT_FALSE(parse_minisign_public_key(GetParam().text)); }

// A public key is taken as base64 of the whole .pub file, a comment line then a key line. Each
// case breaks one part of that: the wrapping, the comment line, the key's length, or the 2-byte
// algorithm tag placed before an 8-byte id and a 32-byte key.
INSTANTIATE_TEST_SUITE_P(
    Minisign, MalformedPublicKey,
    ::testing::Values(
        MalformedText{"Empty", ""},
        MalformedText{"NotBase64", "not base64 at all!"},
        // Only the key line, not the whole file.
        MalformedText{"KeyLineOnly", "RWS+hhn/yaQ5V1qCaYvW0GDz7t7gxFS0xSxEboJGORsmGljHgCoXO56m"},
        MalformedText{"NoCommentLine", encode_base64("RWS+hhn/yaQ5V1qCaYvW0GDz7t7gxFS0xSxEboJGORsmGljHgCoXO56m\n")},
        MalformedText{"ShortKey", encode_base64("untrusted comment: k\nRWS+hhn/yaQ5V1qCaYvW0GDz\n")},
        MalformedText{"WrongAlgorithm",
                      encode_base64("untrusted comment: k\n" +
                                    encode_base64("Xd" + std::string(8, 'i') + std::string(32, 'k')) + "\n")}),
    [](const auto& info) { return info.param.name; });

class MalformedSignature : public ::testing::TestWithParam<MalformedText> {};

TEST_P(MalformedSignature, IsRefused) { EXPECT_FALSE(parse_minisign_signature(GetParam().text)); }

// Well-formed parts of the expected sizes, 2 + 8 + 64 bytes for the signature line and 64 for the
// global signature, so each case below breaks exactly one thing.
const std::string valid_signature_line = encode_base64("ED" + std::string(8, 'i') + std::string(64, 's'));
const std::string valid_global_line = encode_base64(std::string(64, 'g'));

INSTANTIATE_TEST_SUITE_P(
    Minisign, MalformedSignature,
    ::testing::Values(
        MalformedText{"Empty", ""},
        MalformedText{"NotBase64", "%%%%"},
        MalformedText{"MissingGlobalSignature",
                      encode_base64("untrusted comment: s\n" + valid_signature_line + "\ntrusted comment: t\n")},
        MalformedText{"TrustedCommentWithoutPrefix",
                      encode_base64("untrusted comment: s\n" + valid_signature_line + "\nt\n" + valid_global_line + "\n")},
        MalformedText{"UnknownAlgorithm",
                      encode_base64("untrusted comment: s\n" +
                                    encode_base64("Ex" + std::string(8, 'i') + std::string(64, 's')) +
                                    "\ntrusted comment: t\n" + valid_global_line + "\n")},
        MalformedText{"ShortGlobalSignature",
                      encode_base64("untrusted comment: s\n" + valid_signature_line + "\ntrusted comment: t\n" +
                                    encode_base64(std::string(32, 'g')) + "\n")}),
    [](const auto& info) { return info.param.name; });

// Its length is not fixed (see below), so only the whole file is checked.
TEST(MinisignBuildKey, TheConfiguredUpdaterKeyIsAWholePublicKeyFile) {
    // The configured key must be a whole base64-wrapped .pub file, the same form the parser takes
    // in the tests above.
    const auto key = parse_minisign_public_key(build_config::updater_public_key);
    EXPECT_TRUE(key) << key.error();
}

// minisign writes the key id in the comment without leading zeros, so one key in 256 has a
// .pub file whose base64 text is 148 characters long instead of 152 (this one was made by
// `minisign -G -W`); and the comment is free text.
TEST(MinisignPublicKeyText, IsReadWhateverTheLengthOfItsComment) {
    const std::string key_line = "RWSU5fI1HAkTAEWGmUlJnEw28JXFfIP+bIgcYFFAlTA7k0jC5aaRPOil";
    // Read in reverse these bytes are 00 13 09 1C 35 F2 E5 94; the first comment's hex text is
    // that value without the leading 00, which gives the shorter file.
    const std::array<std::uint8_t, 8> key_id = {0x94, 0xE5, 0xF2, 0x35, 0x1C, 0x09, 0x13, 0x00};
    // Includes an empty comment, so the parser must not rely on the comment's length or content to
    // find the key line.
    for (const std::string comment : {"minisign public key 13091C35F2E594", "release key of PNJ Veltra, 2026", ""}) {
        const auto text = encode_base64("untrusted comment: " + comment + "\n" + key_line + "\n");
        const auto key = parse_minisign_public_key(text);
        ASSERT_TRUE(key) << comment << ": " << key.error();
        EXPECT_EQ(key->key_id, key_id);
    }
    // Confirms this fixture really is the 148-character case the test exists for.
    EXPECT_EQ(encode_base64("untrusted comment: minisign public key 13091C35F2E594\n" + key_line + "\n").size(), 148u);
}

}  // namespace
}  // namespace pnj::updates
