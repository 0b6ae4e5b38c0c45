#pragma once
// What the overlay tells a player whose Windows lacks the WebView2 runtime, in their language.
#include <optional>
#include <string>
#include <string_view>

namespace pnj::platform {

struct DialogText {
    std::string title;
    std::string body;
};

// The dialog for a language tag such as "de-AT"; English for a language the overlay does not speak
// or none.
DialogText missing_runtime_message(std::optional<std::string_view> language_tag);

}  // namespace pnj::platform
