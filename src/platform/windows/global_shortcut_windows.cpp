// A system-wide Ctrl+Alt+<key> through RegisterHotKey, heard by a message-only window of the main thread.
#include <windows.h>

#include <cctype>

#include "platform/services.hpp"
#include "platform/windows/message_window_windows.hpp"
#include "platform/windows/wide_text.hpp"

namespace pnj::platform {
namespace {

constexpr int hotkey_id = 1;

class Win32Shortcut final : public GlobalShortcut {
public:
    explicit Win32Shortcut(MessageWindow window) : window_(std::move(window)) {}
    ~Win32Shortcut() override { ::UnregisterHotKey(window_.handle(), hotkey_id); }

private:
    MessageWindow window_;
};

}  // namespace

std::expected<std::unique_ptr<GlobalShortcut>, std::string> GlobalShortcut::register_ctrl_alt(char key, std::function<void()> on_press) {
    const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(key)));
    const std::string name = std::string("Ctrl+Alt+") + upper;
    // Letters and digits are their own virtual-key codes.
    if (!std::isalnum(static_cast<unsigned char>(upper))) return std::unexpected(name + " is not a letter or digit key");
    auto window = MessageWindow::create([on_press = std::move(on_press)](UINT message, WPARAM wparam, LPARAM) {
        if (message == WM_HOTKEY && wparam == hotkey_id) on_press();
    });
    if (!window) return std::unexpected(window.error());
    // MOD_NOREPEAT: a held key sends one press, not one per auto-repeat.
    if (!::RegisterHotKey(window->handle(), hotkey_id, MOD_CONTROL | MOD_ALT | MOD_NOREPEAT, static_cast<UINT>(upper))) {
        const DWORD error = ::GetLastError();
        if (error == ERROR_HOTKEY_ALREADY_REGISTERED) return std::unexpected(name + " is already taken by another program");
        return std::unexpected(name + " cannot be registered: " + win32_error_text(error));
    }
    return std::make_unique<Win32Shortcut>(std::move(*window));
}

}  // namespace pnj::platform
