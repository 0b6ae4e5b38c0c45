#pragma once
// A hidden message-only window (HWND_MESSAGE) of the thread that creates it. Services that need
// messages delivered on the main thread (WM_HOTKEY, hand-overs from a pipe thread, clipboard
// ownership) each make one on the main thread, so they depend on no other window and the
// shell's message loop dispatches to them like to any window.
#include <windows.h>

#include <expected>
#include <functional>
#include <memory>
#include <string>

namespace pnj::platform {

class MessageWindow {
public:
    using Handler = std::function<void(UINT message, WPARAM, LPARAM)>;

    // `on_message` sees every message the window gets; it runs on the creating thread.
    static std::expected<MessageWindow, std::string> create(Handler on_message);

    MessageWindow(MessageWindow&& other) noexcept;
    MessageWindow& operator=(MessageWindow&&) = delete;
    MessageWindow(const MessageWindow&) = delete;
    ~MessageWindow();

    HWND handle() const { return window_; }

private:
    explicit MessageWindow(HWND window, std::unique_ptr<Handler> handler);
    HWND window_;
    std::unique_ptr<Handler> handler_;  // stable address: the window keeps a pointer to it
};

}  // namespace pnj::platform
