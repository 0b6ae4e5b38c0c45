// The dialog told to a player whose Windows lacks the WebView2 runtime.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/windows/missing_runtime_message.hpp"

namespace pnj::platform {
namespace {

// "fr-FR", "fr_CA" and "FR" all select French, so matching ignores case and accepts either
// separator. "frr" falls back to English, so only the whole primary subtag counts. Untranslated,
// empty and absent tags fall back to English too.
TEST(MissingRuntimeMessage, SpeaksThePlayersLanguageAndEnglishOtherwise) {
    struct Case {
        std::optional<std::string_view> tag;
        const char* opening;
    };
    const std::vector<Case> cases{
        {"fr-FR", "Le composant WebView2"}, {"fr_CA", "Le composant WebView2"}, {"FR", "Le composant WebView2"},
        {"de-AT", "Die WebView2-Komponente"}, {"es-419", "Falta el componente"}, {"en-GB", "Microsoft's WebView2"},
        {"pt-BR", "Microsoft's WebView2"}, {"", "Microsoft's WebView2"}, {std::nullopt, "Microsoft's WebView2"},
        {"frr", "Microsoft's WebView2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.tag.value_or("(none)")));
        const DialogText text = missing_runtime_message(c.tag);
        EXPECT_EQ(text.title, "PNJ Veltra");
        EXPECT_TRUE(text.body.starts_with(c.opening)) << text.body;
        EXPECT_NE(text.body.find("Microsoft Edge WebView2 Runtime"), std::string::npos);
        EXPECT_NE(text.body.find("PNJ Veltra"), std::string::npos);
        // The product placeholder must be substituted in every language.
        EXPECT_EQ(text.body.find("{product}"), std::string::npos);
    }
    EXPECT_EQ(missing_runtime_message("fr").body,
              "Le composant WebView2 de Microsoft est absent. Installez « Microsoft Edge WebView2 Runtime » depuis le site de "
              "Microsoft, puis relancez PNJ Veltra.");
}

}  // namespace
}  // namespace pnj::platform
