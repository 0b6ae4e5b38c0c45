/*
 * Reads and writes the on-disk portrait cache: a picture file and an empty marker file per id,
 * both under one folder. Pictures are written to a uniquely named temporary file, then renamed
 * over the final name. Failures come back as short texts instead of exceptions.
 */
#include "portraits/portrait_cache.hpp"

#include <atomic>
#include <fstream>
#include <system_error>

#include "platform/runtime.hpp"

namespace pnj::portraits {

namespace fs = std::filesystem;

namespace {

// Starts at 1 and is shared by every thread in the process; the atomic keeps two concurrent stores
// from drawing the same number.
std::uint64_t next_store_number() {
    static std::atomic<std::uint64_t> counter = 0;
    return counter.fetch_add(1) + 1;
}

std::expected<void, std::string> write_file(const fs::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) {
        return std::unexpected("cannot create " + path.filename().string());
    }
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffered bytes, so the stream state is checked again afterwards to catch
    // a failed write.
    out.close();
    if (!out) {
        return std::unexpected("cannot write " + path.filename().string());
    }
    return {};
}

}  // namespace

PortraitFiles portrait_files(const fs::path& cache_folder, std::string_view id) {
    const auto folder = cache_folder / "portraits-256";
    const std::string name(id);
    return PortraitFiles{.folder = folder, .picture = folder / (name + ".png"), .marker = folder / (name + ".missing")};
}

std::string temporary_picture_name(std::string_view id, std::int64_t process_id, std::uint64_t counter) {
    return std::string(id) + "." + std::to_string(process_id) + "-" + std::to_string(counter) + ".tmp";
}

std::optional<std::string> read_cached_picture(const fs::path& picture) {
    std::error_code error;
    // The error_code overload does not throw, so a missing file or a folder error both simply read
    // as absent.
    if (!fs::is_regular_file(picture, error)) {
        return std::nullopt;
    }
    // Opening at the end makes tellg report the file size.
    std::ifstream in(picture, std::ios::binary | std::ios::ate);
    const auto size = in ? static_cast<std::streamoff>(in.tellg()) : -1;
    if (size < 0) {
        return std::nullopt;
    }
    std::string bytes(static_cast<std::size_t>(size), '\0');
    in.seekg(0);
    in.read(bytes.data(), size);
    // A short read, such as a file truncated meanwhile, counts as unreadable.
    if (in.gcount() != size) {
        return std::nullopt;
    }
    return bytes;
}

bool has_missing_marker(const fs::path& marker) {
    std::error_code error;
    return fs::exists(marker, error);
}

std::expected<void, std::string> store_picture(const PortraitFiles& files, std::string_view id, std::string_view bytes) {
    const auto temporary = files.folder / temporary_picture_name(id, platform::current_process_id(), next_store_number());
    auto written = write_file(temporary, bytes);
    std::error_code error;
    if (written) {
        // rename replaces an existing picture, so a picture stored again simply overwrites the old
        // one.
        fs::rename(temporary, files.picture, error);
        if (!error) {
            return {};
        }
        // A failed rename turns the success into that error, so the temporary file is removed
        // below.
        written = std::unexpected(error.message());
    }
    // Any error from this removal is ignored; the write or rename error is what gets returned.
    fs::remove(temporary, error);
    return written;
}

std::expected<void, std::string> store_missing_marker(const PortraitFiles& files) {
    // The marker holds no bytes; only its existence matters to has_missing_marker.
    return write_file(files.marker, {});
}

}  // namespace pnj::portraits
