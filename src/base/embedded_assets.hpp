#pragma once
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace pnj::assets {

// One file compiled into the program, brotli-compressed at build time.
struct EmbeddedAsset {
    const char* path;
    const char* content_type;
    const unsigned char* data;
    std::size_t size;
};

// The page built for the web view, keyed "/index.html", "/assets/…".
std::span<const EmbeddedAsset> page_assets();
// The scripts the shell injects before any page script.
std::span<const EmbeddedAsset> shell_scripts();
// The window's icon at several sizes, PNG, keyed "/16.png", "/32.png", …
std::span<const EmbeddedAsset> window_icons();

struct Asset {
    std::string content_type;
    std::string body;
};

// The asset at `path`, decompressed; nothing when there is none or it cannot be decoded.
std::optional<Asset> find(std::span<const EmbeddedAsset> table, std::string_view path);

}  // namespace pnj::assets
