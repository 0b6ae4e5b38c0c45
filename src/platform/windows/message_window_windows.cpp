/*
 * Makes hidden message-only windows that share one window class, and sends each window's messages
 * to its own handler. create registers the class on first use, makes the window and stores the
 * address of a heap-held handler in its user data, where dispatch finds it. The MessageWindow owns
 * both, and a move hands over the window and the unchanged handler address.
 */
#include "platform/windows/message_window_windows.hpp"

#include <memory>
#include <utility>

#include "platform/windows/wide_text.hpp"

namespace pnj::platform {
namespace {

constexpr wchar_t class_name[] = L"PnjVeltraServiceWindow";

LRESULT CALLBACK dispatch(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    // Messages sent during CreateWindowExW, before create stores the handler, find none and get
    // only the default handling.
    if (auto* handler = reinterpret_cast<MessageWindow::Handler*>(::GetWindowLongPtrW(window, GWLP_USERDATA))) {
        (*handler)(message, wparam, lparam);
    }
    return ::DefWindowProcW(window, message, wparam, lparam);
}

bool register_class_once() {
    // Run once per process at the first call; its success or failure is kept for every later
    // create.
    static const bool registered = [] {
        WNDCLASSEXW window_class{};
        window_class.cbSize = sizeof window_class;
        window_class.lpfnWndProc = &dispatch;
        window_class.hInstance = ::GetModuleHandleW(nullptr);
        window_class.lpszClassName = class_name;
        return ::RegisterClassExW(&window_class) != 0 || ::GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
    }();
    return registered;
}

}  // namespace

std::expected<MessageWindow, std::string> MessageWindow::create(Handler on_message) {
    if (!register_class_once()) return std::unexpected("cannot register a window class: " + win32_error_text(::GetLastError()));
    const HWND window = ::CreateWindowExW(0, class_name, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                          ::GetModuleHandleW(nullptr), nullptr);
    if (!window) return std::unexpected("cannot create a message window: " + win32_error_text(::GetLastError()));
    auto handler = std::make_unique<Handler>(std::move(on_message));
    ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(handler.get()));
    return MessageWindow(window, std::move(handler));
}

MessageWindow::MessageWindow(HWND window, std::unique_ptr<Handler> handler) : window_(window), handler_(std::move(handler)) {}

MessageWindow::MessageWindow(MessageWindow&& other) noexcept
    : window_(std::exchange(other.window_, nullptr)), handler_(std::move(other.handler_)) {}

MessageWindow::~MessageWindow() {
    if (window_) ::DestroyWindow(window_);
}

}  // namespace pnj::platform
