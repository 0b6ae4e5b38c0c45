#include "base/storage.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>

#include <nlohmann/json.hpp>
#include <pnj/build_config.hpp>

#include "base/json_read.hpp"
#include "platform/services.hpp"

namespace pnj::storage {
namespace {

std::string system_error_text(int error) { return std::strerror(error); }

// One mutex per target path: two saves of one file share the temporary name.
std::mutex& lock_for(const std::filesystem::path& path) {
    static std::mutex registry_mutex;
    static std::map<std::filesystem::path, std::unique_ptr<std::mutex>> locks;
    std::lock_guard guard(registry_mutex);
    auto& slot = locks[path.lexically_normal()];
    if (!slot) slot = std::make_unique<std::mutex>();
    return *slot;
}

std::expected<void, std::string> write_and_sync(const std::filesystem::path& path, std::string_view bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return std::unexpected(system_error_text(errno));
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0) {
            if (errno == EINTR) continue;
            const int error = errno;
            ::close(fd);
            return std::unexpected(system_error_text(error));
        }
        written += static_cast<std::size_t>(n);
    }
    // Flushed before the rename: a power cut right after a save must not leave an empty target.
    if (::fsync(fd) != 0) {
        const int error = errno;
        ::close(fd);
        return std::unexpected(system_error_text(error));
    }
    if (::close(fd) != 0) return std::unexpected(system_error_text(errno));
    return {};
}

void sync_folder(const std::filesystem::path& folder) {
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

bool is_readable_json(std::string_view text) {
    // The parser rejects malformed UTF-8 inside strings; outside them any stray byte is a syntax error.
    // A document nested past the bound was not written by the page and could not be handed back.
    return json_nesting_within(text) && nlohmann::json::accept(text);
}

std::optional<std::string> read_json_text_optional(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return std::nullopt;
    std::ostringstream content;
    content << file.rdbuf();
    if (file.bad()) return std::nullopt;
    std::string text = std::move(content).str();
    if (text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);
    if (!is_readable_json(text)) return std::nullopt;
    return text;
}

std::filesystem::path temporary_path_for(const std::filesystem::path& path) {
    std::filesystem::path temporary = path;
    if (path.has_extension()) {
        temporary.replace_extension("json.tmp");
    } else {
        temporary += ".json.tmp";
    }
    return temporary;
}

std::expected<void, std::string> write_json_atomic(const std::filesystem::path& path, std::string_view bytes) {
    std::lock_guard guard(lock_for(path));
    const auto folder = path.parent_path();
    if (!folder.empty()) {
        std::error_code error;
        std::filesystem::create_directories(folder, error);
        if (error) return std::unexpected(error.message());
    }
    const auto temporary = temporary_path_for(path);
    if (auto written = write_and_sync(temporary, bytes); !written) return written;
    if (::rename(temporary.c_str(), path.c_str()) != 0) return std::unexpected(system_error_text(errno));
    sync_folder(folder);
    return {};
}

std::expected<std::filesystem::path, std::string> config_folder() {
    auto root = platform::user_config_root();
    if (!root) return std::unexpected(root.error());
    return *root / build_config::app_identifier;
}

std::expected<std::filesystem::path, std::string> cache_folder() {
    auto root = platform::user_cache_root();
    if (!root) return std::unexpected(root.error());
    return *root / build_config::app_identifier;
}

std::expected<std::optional<std::string>, std::string> load_document_text(
    const std::expected<std::filesystem::path, std::string>& path) {
    if (!path) return std::unexpected(path.error());
    return read_json_text_optional(*path);
}

std::expected<void, std::string> save_document(const std::expected<std::filesystem::path, std::string>& path,
                                               std::string_view bytes) {
    if (!path) return std::unexpected(path.error());
    return write_json_atomic(*path, bytes);
}

}  // namespace pnj::storage
