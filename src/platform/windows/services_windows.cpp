// Display language, URL opener and clipboard on Windows.
#include <windows.h>
#include <shellapi.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/services.hpp"
#include "platform/windows/message_window_windows.hpp"
#include "platform/windows/wide_text.hpp"

namespace pnj::platform {
namespace {

// Another program (a clipboard manager, a remote-desktop client) may hold the clipboard for a
// moment; a copy waits this long for it before reporting the clipboard busy.
constexpr int clipboard_attempts = 10;
constexpr auto clipboard_retry_pause = std::chrono::milliseconds(15);

bool starts_with_ignoring_case(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
           });
}

// Only web addresses reach the shell: it would as well run a program or open a file named by
// anything else. Spaces and control characters would change how the shell splits the text.
bool is_web_url(std::string_view url) {
    std::string_view rest;
    if (starts_with_ignoring_case(url, "https://")) {
        rest = url.substr(8);
    } else if (starts_with_ignoring_case(url, "http://")) {
        rest = url.substr(7);
    } else {
        return false;
    }
    if (rest.empty() || rest.front() == '/') return false;
    return std::none_of(url.begin(), url.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte <= 0x20 || byte == 0x7F || c == '"';
    });
}

class Win32Clipboard final : public Clipboard {
public:
    explicit Win32Clipboard(MessageWindow owner) : owner_(std::move(owner)) {}

    std::expected<void, std::string> set_text(const std::string& text) override {
        const std::wstring wide = to_wide(text);
        const std::size_t bytes = (wide.size() + 1) * sizeof(wchar_t);
        HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE, bytes);
        if (!memory) return std::unexpected("no memory for the clipboard: " + win32_error_text(::GetLastError()));
        auto* target = static_cast<wchar_t*>(::GlobalLock(memory));
        std::copy_n(wide.c_str(), wide.size() + 1, target);
        ::GlobalUnlock(memory);
        if (!open_with_retries()) {
            const DWORD error = ::GetLastError();
            ::GlobalFree(memory);
            return std::unexpected("the clipboard is busy: " + win32_error_text(error));
        }
        ::EmptyClipboard();
        // On success the system owns the memory and keeps the text after this process ends.
        const bool placed = ::SetClipboardData(CF_UNICODETEXT, memory) != nullptr;
        const DWORD error = ::GetLastError();
        ::CloseClipboard();
        if (!placed) {
            ::GlobalFree(memory);
            return std::unexpected("the clipboard refused the text: " + win32_error_text(error));
        }
        return {};
    }

private:
    bool open_with_retries() {
        for (int attempt = 1;; ++attempt) {
            if (::OpenClipboard(owner_.handle())) return true;
            if (attempt == clipboard_attempts) return false;
            std::this_thread::sleep_for(clipboard_retry_pause);
        }
    }

    MessageWindow owner_;  // a clipboard opened without a window cannot be given data
};

}  // namespace

std::optional<std::string> preferred_display_language() {
    ULONG count = 0;
    ULONG length = 0;
    if (!::GetUserPreferredUILanguages(MUI_LANGUAGE_NAME, &count, nullptr, &length) || length == 0) return std::nullopt;
    std::vector<wchar_t> names(length);
    if (!::GetUserPreferredUILanguages(MUI_LANGUAGE_NAME, &count, names.data(), &length) || count == 0) return std::nullopt;
    // A list of names each ended by a NUL; the first is the user's choice.
    const std::wstring first(names.data());
    if (first.empty()) return std::nullopt;
    return to_utf8(first);
}

std::expected<void, std::string> open_url(const std::string& url) {
    if (!is_web_url(url)) return std::unexpected(std::string("only web addresses (http or https) are opened"));
    const auto result = reinterpret_cast<INT_PTR>(
        ::ShellExecuteW(nullptr, L"open", to_wide(url).c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    // Values up to 32 are errors, some of them Win32 codes.
    if (result <= 32) return std::unexpected("the URL could not be opened: " + win32_error_text(static_cast<DWORD>(result)));
    return {};
}

std::expected<std::unique_ptr<Clipboard>, std::string> Clipboard::open() {
    auto owner = MessageWindow::create([](UINT, WPARAM, LPARAM) {});
    if (!owner) return std::unexpected(owner.error());
    return std::make_unique<Win32Clipboard>(std::move(*owner));
}

}  // namespace pnj::platform
