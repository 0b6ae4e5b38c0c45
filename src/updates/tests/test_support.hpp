#pragma once
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace pnj::updates::testing {

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

std::string read_file(const std::filesystem::path& path);
void write_file(const std::filesystem::path& path, std::string_view content);

std::string encode_base64(std::string_view bytes);
std::string decode_base64(std::string_view text);

bool minisign_available();

// A key pair made by the minisign tool, without a password.
struct MinisignKeyPair {
    std::filesystem::path secret_key_file;
    std::string public_key;  // base64 text of the whole public key file, as the build setting holds it
};

std::expected<MinisignKeyPair, std::string> generate_key_pair(const std::filesystem::path& folder, std::string_view name);

enum class SignatureKind { legacy, prehashed };

// Signs `file` with the minisign tool; the base64 text of the whole signature file.
std::expected<std::string, std::string> sign_file(const MinisignKeyPair& keys, const std::filesystem::path& file,
                                                  SignatureKind kind, std::string_view trusted_comment = "test build");

// A signature file's four lines (untrusted comment, signature, trusted comment,
// global signature), to alter one and put them back.
std::vector<std::string> signature_lines(std::string_view base64_of_signature_file);
std::string signature_from_lines(const std::vector<std::string>& lines);

}  // namespace pnj::updates::testing
