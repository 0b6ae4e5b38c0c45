/*
 * Helpers shared by the update tests: a self-removing temporary folder, binary file reading and
 * writing, base64 in libsodium's original alphabet, and wrappers that run the minisign tool at the
 * path compiled into PNJ_MINISIGN. generate_key_pair must run before sign_file, which needs its
 * secret key file. Both return the produced file as base64 of its full text, the form the parsers
 * under test take. signature_lines and signature_from_lines undo and redo that wrapping so a test
 * can change single lines.
 */
#include "test_support.hpp"

#include <fstream>
#include <random>
#include <sstream>

#include <sodium.h>
#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace pnj::updates::testing {

namespace fs = std::filesystem;

TempFolder::TempFolder() {
    std::random_device random;
    // A random name is tried up to 100 times before giving up with an exception.
    for (int attempt = 0; attempt < 100; ++attempt) {
        auto candidate = fs::temp_directory_path() / ("pnj-updates-test-" + std::to_string(random()));
        // Creating it is the check: a name already taken is never shared.
        if (fs::create_directory(candidate)) {
            path_ = std::move(candidate);
            return;
        }
    }
    throw std::runtime_error("cannot create a temporary folder");
}

TempFolder::~TempFolder() {
    std::error_code error;
    // The error_code overload keeps the destructor from throwing when removal fails.
    fs::remove_all(path_, error);
}

std::string read_file(const fs::path& path) {
    std::ifstream stream(path, std::ios::binary);
    std::ostringstream content;
    content << stream.rdbuf();
    return content.str();
}

void write_file(const fs::path& path, std::string_view content) {
    // Binary mode and truncation make the file hold exactly these bytes, with no newline
    // translation.
    std::ofstream stream(path, std::ios::binary | std::ios::trunc);
    stream.write(content.data(), static_cast<std::streamsize>(content.size()));
}

std::string encode_base64(std::string_view bytes) {
    // libsodium's encoded length counts a terminating NUL, which is cut off below.
    std::string text(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(text.data(), text.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                      sodium_base64_VARIANT_ORIGINAL);
    text.resize(text.size() - 1);  // the terminating NUL
    return text;
}

std::string decode_base64(std::string_view text) {
    // Decoded bytes never outnumber the text's characters, so this buffer is large enough. A null
    // ignore list makes any character outside the alphabet, a newline included, fail and throw.
    std::string bytes(text.size(), '\0');
    std::size_t length = 0;
    if (sodium_base642bin(reinterpret_cast<unsigned char*>(bytes.data()), bytes.size(), text.data(), text.size(), nullptr,
                          &length, nullptr, sodium_base64_VARIANT_ORIGINAL) != 0) {
        throw std::runtime_error("invalid base64 in a test fixture");
    }
    bytes.resize(length);
    return bytes;
}

// An empty PNJ_MINISIGN means no tool was configured; otherwise the file must exist.
bool minisign_available() { return std::string_view(PNJ_MINISIGN).size() > 0 && fs::exists(PNJ_MINISIGN); }

namespace {

// Runs the minisign tool with stdin closed, so it can never wait for a password.
std::expected<void, std::string> run_minisign(std::vector<std::string> arguments) {
#ifdef _WIN32
    return std::unexpected("the minisign tool runs on the build machine only: " + arguments.front());
#else
    // The tool path becomes argv[0], and execv does not search PATH, so it must be a full path.
    // The char pointers point into arguments, which is not changed again before the call ends.
    arguments.insert(arguments.begin(), PNJ_MINISIGN);
    std::vector<char*> argv;
    for (auto& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(STDIN_FILENO);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    // A failed fork, a failed wait, a signal or a non-zero exit all give the same error, naming
    // the first argument passed in, such as -G or -S.
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return std::unexpected("minisign failed: " + arguments[1]);
    }
    return {};
#endif
}

}  // namespace

std::expected<MinisignKeyPair, std::string> generate_key_pair(const fs::path& folder, std::string_view name) {
    const auto public_file = folder / (std::string(name) + ".pub");
    const auto secret_file = folder / (std::string(name) + ".key");
    // -f lets a call overwrite key files left by an earlier call with the same name.
    if (auto made = run_minisign({"-G", "-W", "-f", "-p", public_file.string(), "-s", secret_file.string()}); !made) {
        return std::unexpected(made.error());
    }
    return MinisignKeyPair{secret_file, encode_base64(read_file(public_file))};
}

std::expected<std::string, std::string> sign_file(const MinisignKeyPair& keys, const fs::path& file, SignatureKind kind,
                                                  std::string_view trusted_comment) {
    // Every call for the same file writes the same .minisig path, so callers must read each result
    // before signing again.
    const auto signature_file = fs::path(file.string() + ".minisig");
    std::vector<std::string> arguments = {"-S", "-s", keys.secret_key_file.string(), "-m", file.string(),
                                          "-x", signature_file.string(), "-t", std::string(trusted_comment)};
    if (kind == SignatureKind::legacy) {
        arguments.emplace_back("-l");
    }
    if (auto signed_file = run_minisign(arguments); !signed_file) {
        return std::unexpected(signed_file.error());
    }
    return encode_base64(read_file(signature_file));
}

std::vector<std::string> signature_lines(std::string_view base64_of_signature_file) {
    std::vector<std::string> lines;
    std::istringstream stream(decode_base64(base64_of_signature_file));
    // getline drops each '\n', and a final newline yields no empty last entry, so a four-line file
    // gives four lines.
    for (std::string line; std::getline(stream, line);) {
        lines.push_back(line);
    }
    return lines;
}

std::string signature_from_lines(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& line : lines) {
        // Ending every line with '\n' rebuilds an unchanged file byte for byte when it used plain
        // '\n' endings.
        text += line + "\n";
    }
    return encode_base64(text);
}

}  // namespace pnj::updates::testing
