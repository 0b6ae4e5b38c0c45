/*
 * Picks the dialog text by the primary subtag of a language tag and fills in the product name. The
 * subtag is lower-cased and cut at the first '-' or '_', then matched against the table; anything
 * unmatched, including no tag at all, falls back to English.
 */
#include "platform/windows/missing_runtime_message.hpp"

#include <array>
#include <cctype>

#include <pnj/build_config.hpp>

namespace pnj::platform {
namespace {

// One table row: a lower-case primary language subtag and its message body, which holds a
// {product} placeholder.
struct Translation {
    std::string_view language;
    std::string_view body;
};

// In the order the page lists its languages; {product} stands for the product's name.
constexpr std::array<Translation, 4> translations{{
    {"fr", "Le composant WebView2 de Microsoft est absent. Installez « Microsoft Edge WebView2 Runtime » depuis le site de "
           "Microsoft, puis relancez {product}."},
    {"en", "Microsoft's WebView2 component is missing. Install “Microsoft Edge WebView2 Runtime” from Microsoft's website, "
           "then start {product} again."},
    {"de", "Die WebView2-Komponente von Microsoft fehlt. Installiere „Microsoft Edge WebView2 Runtime“ von der Website von "
           "Microsoft und starte {product} danach neu."},
    {"es", "Falta el componente WebView2 de Microsoft. Instala «Microsoft Edge WebView2 Runtime» desde el sitio de Microsoft "
           "y vuelve a abrir {product}."},
}};
constexpr std::size_t fallback = 1;  // English

// E.g. "de-AT" gives "de", "PT_br" gives "pt" and an empty tag gives "".
std::string primary_subtag(std::string_view tag) {
    std::string primary;
    for (char c : tag) {
        if (c == '-' || c == '_') break;
        primary += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return primary;
}

}  // namespace

DialogText missing_runtime_message(std::optional<std::string_view> language_tag) {
    const std::string wanted = language_tag ? primary_subtag(*language_tag) : std::string();
    const Translation* chosen = &translations[fallback];
    for (const auto& translation : translations) {
        if (translation.language == wanted) chosen = &translation;
    }
    std::string body(chosen->body);
    constexpr std::string_view place = "{product}";
    // Every body in the table holds the placeholder once; only its first occurrence is replaced
    // here.
    body.replace(body.find(place), place.size(), build_config::product_name);
    return DialogText{std::string(build_config::product_name), std::move(body)};
}

}  // namespace pnj::platform
