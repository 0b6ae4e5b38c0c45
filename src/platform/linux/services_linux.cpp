// Display language, URL opener and clipboard on Linux desktops.
#include <gio/gio.h>
#include <gtk/gtk.h>

#include <cstdlib>

#include "base/locale_tag.hpp"
#include "platform/services.hpp"

namespace pnj::platform {
namespace {

// An unset variable reads as an empty string.
std::string env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// Sets the CLIPBOARD selection's text. owns_text_ records whether this object ever set text, so
// only then is the text handed on at destruction.
class GtkClipboardAccess final : public Clipboard {
public:
    explicit GtkClipboardAccess(GtkClipboard* clipboard) : clipboard_(clipboard) {}
    ~GtkClipboardAccess() override {
        // Hands the text to a clipboard manager, if one runs, so it outlives the overlay.
        if (owns_text_) gtk_clipboard_store(clipboard_);
    }
    std::expected<void, std::string> set_text(const std::string& text) override {
        // The length is passed explicitly, so the text need not end at its first NUL byte.
        gtk_clipboard_set_text(clipboard_, text.data(), static_cast<gint>(text.size()));
        // A null target list with count 0 marks every target storable, which gtk_clipboard_store
        // in the destructor needs.
        gtk_clipboard_set_can_store(clipboard_, nullptr, 0);
        owns_text_ = true;
        return {};
    }

private:
    GtkClipboard* clipboard_;
    bool owns_text_ = false;
};

}  // namespace

std::optional<std::string> preferred_display_language() {
    return display_language_from(env("LANGUAGE"), env("LC_ALL"), env("LC_MESSAGES"), env("LANG"));
}

std::expected<void, std::string> open_url(const std::string& url) {
    GError* error = nullptr;
    if (!g_app_info_launch_default_for_uri(url.c_str(), nullptr, &error)) {
        // GIO's own message when it gave one, else a fixed text; the GError is freed either way.
        std::string text = error && error->message ? error->message : "the URL could not be opened";
        if (error) g_error_free(error);
        return std::unexpected(text);
    }
    return {};
}

std::expected<std::unique_ptr<Clipboard>, std::string> Clipboard::open() {
    GdkDisplay* display = gdk_display_get_default();
    // Without a display there is no clipboard to open.
    if (!display) return std::unexpected(std::string("no display for the clipboard"));
    GtkClipboard* clipboard = gtk_clipboard_get_for_display(display, GDK_SELECTION_CLIPBOARD);
    if (!clipboard) return std::unexpected(std::string("the clipboard is unavailable"));
    return std::make_unique<GtkClipboardAccess>(clipboard);
}

}  // namespace pnj::platform
