/*
 * Reads, writes and sets aside the program's JSON documents on disk. Every read goes through
 * read_stored_json, which takes the file within a size limit, repairs UTF-8, drops a byte order
 * mark, then checks nesting and syntax. load_kept_document and load_document_text differ only in
 * what becomes of a file that fails. Writes go through write_json_atomic, serialised per path by
 * lock_for, writing a temporary sibling and renaming it over the target. A damaged user document
 * is renamed to a stamped copy, and copies beyond damaged_copies_kept are deleted, oldest first.
 */
#include "base/storage.hpp"

#include <algorithm>
#include <charconv>
#include <iostream>
#include <map>
#include <memory>
#include <mutex>

#include <nlohmann/json.hpp>
#include <pnj/build_config.hpp>

#include "base/json_read.hpp"
#include "platform/durable_file.hpp"
#include "platform/runtime.hpp"
#include "platform/services.hpp"

namespace pnj::storage {
namespace {

// One mutex per target path: two saves of one file share the temporary name.
std::mutex& lock_for(const std::filesystem::path& path) {
    static std::mutex registry_mutex;
    static std::map<std::filesystem::path, std::unique_ptr<std::mutex>> locks;
    std::lock_guard guard(registry_mutex);
    // The normalised key makes "a/./b.json" and "a/b.json" share one mutex. Entries are never
    // erased, so the returned reference stays valid after registry_mutex is released.
    auto& slot = locks[path.lexically_normal()];
    if (!slot) slot = std::make_unique<std::mutex>();
    return *slot;
}

std::string refusal_text(const platform::ReadRefusal& refusal, std::uintmax_t max_bytes) {
    using Reason = platform::ReadRefusal::Reason;
    switch (refusal.reason) {
        case Reason::cannot_open: return "cannot be opened: " + refusal.system_text;
        case Reason::cannot_read: return "cannot be read: " + refusal.system_text;
        case Reason::not_regular_file: return "is not a regular file";
        // too_large leaves the switch for the message below, which names the limit through
        // size_text.
        case Reason::too_large: break;
    }
    return "is larger than " + size_text(max_bytes);
}

}  // namespace

bool is_readable_json(std::string_view text) {
    // The parser rejects malformed UTF-8 inside strings; outside them any stray byte is a syntax error.
    // A document nested past the bound was not written by the page and could not be handed back.
    return json_nesting_within(text) && nlohmann::json::accept(text);
}

std::expected<std::optional<std::string>, std::string> read_stored_json(const std::filesystem::path& path,
                                                                        std::uintmax_t max_bytes) {
    auto stored = platform::read_regular_file(path, max_bytes);
    if (!stored) return std::unexpected(refusal_text(stored.error(), max_bytes));
    if (!*stored) return std::optional<std::string>();
    auto text = std::move(**stored);
    // Repair comes before the byte order mark check. The mark is itself valid UTF-8, so it
    // survives repair and is then removed.
    if (auto repaired = utf8_with_replacements(text)) text = std::move(*repaired);
    if (text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);
    // The bracket scan runs before the full syntax check. Each failure gives the reason text that
    // load_kept_document prints after the path.
    if (!json_nesting_within(text)) return std::unexpected("nests deeper than " + std::to_string(max_json_depth) + " levels");
    if (!nlohmann::json::accept(text)) return std::unexpected(std::string("is not one JSON value"));
    return std::optional(std::move(text));
}

std::optional<std::string> read_json_text_optional(const std::filesystem::path& path, std::uintmax_t max_bytes) {
    auto stored = read_stored_json(path, max_bytes);
    // Every error, whether size, read, nesting or syntax, becomes nothing, the same as a missing
    // file.
    return stored ? std::move(*stored) : std::nullopt;
}

std::filesystem::path temporary_path_for(const std::filesystem::path& path) {
    std::filesystem::path temporary = path;
    if (path.has_extension()) {
        // "settings.json" gives "settings.json.tmp", but "notes.txt" gives "notes.json.tmp";
        // "settings" without an extension takes the branch below and also gives
        // "settings.json.tmp".
        temporary.replace_extension("json.tmp");
    } else {
        temporary += ".json.tmp";
    }
    return temporary;
}

std::expected<void, std::string> write_json_atomic(const std::filesystem::path& path, std::string_view bytes) {
    // The lock is held through the write and the rename, so two saves of one path never share the
    // temporary name at once.
    std::lock_guard guard(lock_for(path));
    const auto folder = path.parent_path();
    if (!folder.empty()) {
        std::error_code error;
        std::filesystem::create_directories(folder, error);
        if (error) return std::unexpected(error.message());
    }
    const auto temporary = temporary_path_for(path);
    if (auto written = platform::write_file_durably(temporary, bytes); !written) return written;
    if (auto replaced = platform::replace_file(temporary, path); !replaced) {
        std::error_code ignored;
        // The removal's own error is ignored, so the rename's error is the one returned.
        std::filesystem::remove(temporary, ignored);
        return replaced;
    }
    // Reached only after a successful rename.
    platform::sync_folder(folder);
    return {};
}

std::string damaged_copy_stamp(std::time_t when) {
    const std::tm local = platform::local_time(when);
    char stamp[32];
    // The stamp takes 15 characters plus the terminator, well within the 32-byte buffer.
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    return stamp;
}

namespace {

// "settings.damaged-" and ".json" around a copy's stamp and number.
std::pair<std::string, std::string> damaged_copy_affixes(const std::filesystem::path& document) {
    return {document.stem().string() + ".damaged-", document.extension().string()};
}

// The stamp and number of a damaged copy's name (the first copy of a second is number 1), or
// nothing for any other name.
std::optional<std::pair<std::string, unsigned>> damaged_copy_order(const std::filesystem::path& document,
                                                                   std::string_view name) {
    const auto [prefix, suffix] = damaged_copy_affixes(document);
    constexpr std::size_t stamp_length = 15;  // YYYYMMDD-HHMMSS
    // Example for "settings.json": "settings.damaged-20240131-235959-3.json" matches the prefix
    // and suffix and leaves "20240131-235959-3".
    if (!name.starts_with(prefix) || !name.ends_with(suffix)) return std::nullopt;
    name.remove_prefix(prefix.size());
    name.remove_suffix(suffix.size());
    if (name.size() < stamp_length) return std::nullopt;
    const auto stamp = name.substr(0, stamp_length);
    for (std::size_t i = 0; i < stamp_length; ++i) {
        // Position 8 must be the '-' between date and time; all other stamp characters must be
        // digits.
        if (i == 8 ? stamp[i] != '-' : (stamp[i] < '0' || stamp[i] > '9')) return std::nullopt;
    }
    unsigned number = 1;
    if (name.size() > stamp_length) {
        const auto rest = name.substr(stamp_length);
        if (rest.size() < 2 || rest[0] != '-') return std::nullopt;
        const auto [end, error] = std::from_chars(rest.data() + 1, rest.data() + rest.size(), number);
        // "-1" is refused because the first copy of a second carries no number. Trailing
        // non-digits are refused by the end check.
        if (error != std::errc() || end != rest.data() + rest.size() || number < 2) return std::nullopt;
    }
    return std::pair(std::string(stamp), number);
}

}  // namespace

std::string damaged_copy_name(const std::filesystem::path& document, std::string_view stamp,
                              const std::vector<std::string>& taken) {
    // After every copy of the same second, so a number freed by the clean-up is not reused for a
    // newer copy that would then sort as the oldest.
    unsigned last = 0;
    for (const auto& name : taken) {
        // Only copies with the same stamp count. Taken names "…-235959.json" and "…-235959-3.json"
        // give last 3 and the new name "…-235959-4.json". With only the unnumbered one, last is 1
        // and the name gets "-2". With none, no number is added.
        if (auto order = damaged_copy_order(document, name); order && order->first == stamp) last = std::max(last, order->second);
    }
    const auto [prefix, suffix] = damaged_copy_affixes(document);
    return prefix + std::string(stamp) + (last == 0 ? "" : "-" + std::to_string(last + 1)) + suffix;
}

std::vector<std::string> damaged_copies_beyond(const std::filesystem::path& document, std::vector<std::string> names,
                                               std::size_t keep) {
    // Ordered by stamp, then number: "-10" comes after "-9", and the first copy before "-2".
    std::vector<std::pair<std::pair<std::string, unsigned>, std::string>> copies;
    for (auto& name : names) {
        if (auto order = damaged_copy_order(document, name)) copies.emplace_back(std::move(*order), std::move(name));
    }
    // Pairs sort by stamp, then number, then name. The stamp has fixed-width digits, so string
    // order is time order.
    std::sort(copies.begin(), copies.end());
    std::vector<std::string> beyond;
    // The test is written as i + keep < size so the unsigned count cannot wrap when keep exceeds
    // it. Example: 5 copies and keep 2 give indices 0..2, the three oldest.
    for (std::size_t i = 0; i + keep < copies.size(); ++i) beyond.push_back(std::move(copies[i].second));
    return beyond;
}

std::expected<std::filesystem::path, std::string> set_aside_damaged(const std::filesystem::path& document,
                                                                    std::time_t when) {
    const auto folder = document.parent_path();
    std::vector<std::string> names;
    std::error_code error;
    for (auto it = std::filesystem::directory_iterator(folder, error); !error && it != std::filesystem::directory_iterator();
         it.increment(error)) {
        names.push_back(it->path().filename().string());
    }
    // A folder that cannot be listed stops everything before the document is moved.
    if (error) return std::unexpected(error.message());
    const auto copy = folder / damaged_copy_name(document, damaged_copy_stamp(when), names);
    std::filesystem::rename(document, copy, error);
    if (error) return std::unexpected(error.message());
    // The new copy always stays, even should the clock have gone back since an older one.
    for (const auto& old : damaged_copies_beyond(document, std::move(names), damaged_copies_kept - 1)) {
        // A failed removal is not reported, and the copy's path is still returned.
        std::filesystem::remove(folder / old, error);
    }
    return copy;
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

std::expected<KeptDocument, std::string> load_kept_document(const std::expected<std::filesystem::path, std::string>& path,
                                                            std::uintmax_t max_bytes) {
    if (!path) return std::unexpected(path.error());
    auto stored = read_stored_json(*path, max_bytes);
    // A missing file also takes this branch, with empty text and no set-aside path.
    if (stored) return KeptDocument{std::move(*stored), std::nullopt};
    auto copy = set_aside_damaged(*path, std::time(nullptr));
    if (!copy) {
        std::cerr << build_config::product_name << ": " << path->string() << " " << stored.error()
                  << " and could not be set aside: " << copy.error() << std::endl;
        // Both fields empty: the document reads as nothing and no copy is reported.
        return KeptDocument{};
    }
    std::cerr << build_config::product_name << ": " << path->string() << " " << stored.error() << "; kept as "
              << copy->string() << std::endl;
    return KeptDocument{std::nullopt, std::move(*copy)};
}

std::expected<std::optional<std::string>, std::string> load_document_text(
    const std::expected<std::filesystem::path, std::string>& path, std::uintmax_t max_bytes) {
    if (!path) return std::unexpected(path.error());
    return read_json_text_optional(*path, max_bytes);
}

std::expected<void, std::string> save_document(const std::expected<std::filesystem::path, std::string>& path,
                                               std::string_view bytes, std::uintmax_t max_bytes) {
    if (!path) return std::unexpected(path.error());
    // The size is checked before the path's lock is taken or the disk is touched.
    if (bytes.size() > max_bytes) {
        return std::unexpected(path->filename().string() + " would be " + std::to_string(bytes.size()) +
                               " bytes, over the " + size_text(max_bytes) + " it may hold");
    }
    return write_json_atomic(*path, bytes);
}

std::string size_text(std::uintmax_t bytes) {
    constexpr std::uintmax_t kib = 1024, mib = 1024 * kib;
    // Examples: 16777216 gives "16 MiB" and 65536 gives "64 KiB". 1536 is not a whole number of
    // MiB, and 1536 % 1024 is 512, so it gives "1536 bytes". 0 gives "0 bytes".
    if (bytes >= mib && bytes % mib == 0) return std::to_string(bytes / mib) + " MiB";
    if (bytes >= kib && bytes % kib == 0) return std::to_string(bytes / kib) + " KiB";
    return std::to_string(bytes) + " bytes";
}

}  // namespace pnj::storage
