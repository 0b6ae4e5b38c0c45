// A small console tool for the end-to-end tests under Wine: it reports the top-level windows of
// the overlay (or of any process, class or title) as JSON, and acts on them as the desktop would:
// the Ctrl+Alt+P chord through SendInput, a close request, and a log-off.
//
//   window-inspector windows [--exe NAME] [--class NAME] [--title TEXT] [--pid N]
//   window-inspector chord
//   window-inspector close HWND
//   window-inspector move HWND X Y WIDTH HEIGHT      (the outer rectangle, as a user's drag would leave it)
//   window-inspector end-session HWND [--terminate]
//   window-inspector hold       (stays until its standard input closes, keeping the Wine server up)
//
// HWND is written as the "hwnd" member of a reported window. Output is one JSON line; a failure
// prints {"error": "..."} and exits 1.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/windows/wide_text.hpp"

namespace {

using pnj::platform::to_utf8;

std::string json_string(std::string_view text) {
    std::string out = "\"";
    for (const unsigned char c : text) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (c < 0x20) {
                    char escaped[8];
                    std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
                    out += escaped;
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    return out + "\"";
}

std::string json_bool(bool value) { return value ? "true" : "false"; }

std::string hex(std::uintptr_t value) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(value));
    return text;
}

// Written through the handle so that nothing turns "\n" into "\r\n".
int print_line(const std::string& line) {
    const std::string text = line + "\n";
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    return 0;
}

int fail(std::string_view message) {
    print_line("{\"error\":" + json_string(message) + "}");
    return 1;
}

std::string window_text(HWND window) {
    // SendMessageTimeout rather than GetWindowText: a control of another process answers its own text.
    wchar_t buffer[4096] = {};
    DWORD_PTR copied = 0;
    if (!SendMessageTimeoutW(window, WM_GETTEXT, std::size(buffer), reinterpret_cast<LPARAM>(buffer),
                             SMTO_ABORTIFHUNG, 2000, &copied))
        return {};
    return to_utf8(std::wstring_view(buffer, copied));
}

std::string class_of(HWND window) {
    wchar_t name[256] = {};
    const int length = GetClassNameW(window, name, static_cast<int>(std::size(name)));
    return to_utf8(std::wstring_view(name, length > 0 ? length : 0));
}

std::string executable_of(DWORD pid) {
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
    if (!process) return {};
    wchar_t path[MAX_PATH * 2] = {};
    DWORD length = static_cast<DWORD>(std::size(path));
    const bool known = QueryFullProcessImageNameW(process, 0, path, &length);
    CloseHandle(process);
    if (!known) return {};
    std::wstring_view full(path, length);
    if (const auto slash = full.find_last_of(L"\\/"); slash != std::wstring_view::npos) full.remove_prefix(slash + 1);
    return to_utf8(full);
}

bool same_text_ignoring_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

struct Filter {
    std::optional<std::string> executable;
    std::optional<std::string> class_name;
    std::optional<std::string> title;
    std::optional<DWORD> pid;
};

struct Search {
    Filter filter;
    std::vector<std::string> reports;
};

std::string child_texts(HWND window) {
    std::vector<std::string> texts;
    EnumChildWindows(
        window,
        [](HWND child, LPARAM found) -> BOOL {
            if (auto text = window_text(child); !text.empty())
                reinterpret_cast<std::vector<std::string>*>(found)->push_back(json_string(text));
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&texts));
    std::string out = "[";
    for (std::size_t i = 0; i < texts.size(); ++i) out += (i ? "," : "") + texts[i];
    return out + "]";
}

std::string report(HWND window, DWORD pid, const std::string& executable, const std::string& class_name,
                   const std::string& title) {
    const auto style = static_cast<DWORD>(GetWindowLongPtrW(window, GWL_STYLE));
    const auto ex_style = static_cast<DWORD>(GetWindowLongPtrW(window, GWL_EXSTYLE));
    BYTE alpha = 0;
    DWORD layered_flags = 0;
    const bool has_alpha = (ex_style & WS_EX_LAYERED) && GetLayeredWindowAttributes(window, nullptr, &alpha, &layered_flags) &&
                           (layered_flags & LWA_ALPHA);
    RECT outer{};
    GetWindowRect(window, &outer);
    RECT client{};
    GetClientRect(window, &client);
    std::string out = "{";
    out += "\"hwnd\":" + json_string(hex(reinterpret_cast<std::uintptr_t>(window)));
    out += ",\"pid\":" + std::to_string(pid);
    out += ",\"exe\":" + json_string(executable);
    out += ",\"class\":" + json_string(class_name);
    out += ",\"title\":" + json_string(title);
    out += ",\"visible\":" + json_bool(IsWindowVisible(window));
    out += ",\"minimized\":" + json_bool(IsIconic(window));
    out += ",\"style\":" + json_string(hex(style));
    out += ",\"exStyle\":" + json_string(hex(ex_style));
    out += ",\"popup\":" + json_bool(style & WS_POPUP);
    out += ",\"caption\":" + json_bool((style & WS_CAPTION) == WS_CAPTION);
    out += ",\"sizingFrame\":" + json_bool(style & WS_THICKFRAME);
    out += ",\"layered\":" + json_bool(ex_style & WS_EX_LAYERED);
    out += ",\"topmost\":" + json_bool(ex_style & WS_EX_TOPMOST);
    out += ",\"alpha\":" + (has_alpha ? std::to_string(alpha) : std::string("null"));
    out += ",\"rect\":{\"x\":" + std::to_string(outer.left) + ",\"y\":" + std::to_string(outer.top) +
           ",\"width\":" + std::to_string(outer.right - outer.left) + ",\"height\":" + std::to_string(outer.bottom - outer.top) + "}";
    out += ",\"client\":{\"width\":" + std::to_string(client.right - client.left) +
           ",\"height\":" + std::to_string(client.bottom - client.top) + "}";
    out += ",\"texts\":" + child_texts(window);
    return out + "}";
}

BOOL CALLBACK visit(HWND window, LPARAM search_address) {
    auto& search = *reinterpret_cast<Search*>(search_address);
    const Filter& filter = search.filter;
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    if (filter.pid && *filter.pid != pid) return TRUE;
    const std::string executable = executable_of(pid);
    if (filter.executable && !same_text_ignoring_case(*filter.executable, executable)) return TRUE;
    const std::string class_name = class_of(window);
    if (filter.class_name && *filter.class_name != class_name) return TRUE;
    const std::string title = window_text(window);
    if (filter.title && *filter.title != title) return TRUE;
    search.reports.push_back(report(window, pid, executable, class_name, title));
    return TRUE;
}

int list_windows(const std::vector<std::string>& args) {
    Search search;
    for (std::size_t i = 0; i < args.size(); i += 2) {
        if (i + 1 >= args.size()) return fail("option " + args[i] + " needs a value");
        const std::string& value = args[i + 1];
        if (args[i] == "--exe") search.filter.executable = value;
        else if (args[i] == "--class") search.filter.class_name = value;
        else if (args[i] == "--title") search.filter.title = value;
        else if (args[i] == "--pid") search.filter.pid = static_cast<DWORD>(std::stoul(value));
        else return fail("unknown option " + args[i]);
    }
    EnumWindows(visit, reinterpret_cast<LPARAM>(&search));
    std::string out = "[";
    for (std::size_t i = 0; i < search.reports.size(); ++i) out += (i ? "," : "") + search.reports[i];
    return print_line(out + "]");
}

INPUT key(WORD virtual_key, bool release) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = virtual_key;
    input.ki.wScan = static_cast<WORD>(MapVirtualKeyW(virtual_key, MAPVK_VK_TO_VSC));
    input.ki.dwFlags = release ? KEYEVENTF_KEYUP : 0;
    return input;
}

int send_chord() {
    INPUT chord[] = {
        key(VK_CONTROL, false), key(VK_MENU, false), key('P', false),
        key('P', true), key(VK_MENU, true), key(VK_CONTROL, true),
    };
    const UINT sent = SendInput(static_cast<UINT>(std::size(chord)), chord, sizeof(INPUT));
    if (sent != std::size(chord)) return fail("SendInput sent " + std::to_string(sent) + " of 6 key events");
    return print_line("{\"sent\":6}");
}

std::optional<HWND> window_argument(const std::string& text) {
    try {
        std::size_t used = 0;
        const auto value = std::stoull(text, &used, 0);
        if (used != text.size()) return std::nullopt;
        HWND window = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(value));
        if (!IsWindow(window)) return std::nullopt;
        return window;
    } catch (...) {
        return std::nullopt;
    }
}

int close_window(HWND window) {
    if (!PostMessageW(window, WM_CLOSE, 0, 0)) return fail("PostMessage(WM_CLOSE) failed: " + std::to_string(GetLastError()));
    return print_line("{\"posted\":\"WM_CLOSE\"}");
}

int move_window(HWND window, const std::vector<std::string>& numbers) {
    if (numbers.size() != 4) return fail("move needs X Y WIDTH HEIGHT");
    int value[4];
    for (std::size_t i = 0; i < 4; ++i) {
        try {
            value[i] = std::stoi(numbers[i]);
        } catch (...) {
            return fail("not a number: " + numbers[i]);
        }
    }
    if (!SetWindowPos(window, nullptr, value[0], value[1], value[2], value[3], SWP_NOZORDER | SWP_NOACTIVATE))
        return fail("SetWindowPos failed: " + std::to_string(GetLastError()));
    return print_line("{\"moved\":true}");
}

// What the system does at log-off: asks every top-level window whether the session may end, tells
// it that it ends, and may end the process as soon as that answer returns, so whatever must be
// kept has to be written before the window answers WM_ENDSESSION. --terminate does that last step.
int end_session(HWND window, bool terminate) {
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    HANDLE process = terminate ? OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, pid) : nullptr;
    if (terminate && !process) return fail("cannot open the window's process: " + std::to_string(GetLastError()));
    DWORD_PTR may_end = 0;
    if (!SendMessageTimeoutW(window, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF, SMTO_NORMAL, 5000, &may_end))
        return fail("WM_QUERYENDSESSION was not answered: " + std::to_string(GetLastError()));
    DWORD_PTR ignored = 0;
    if (!SendMessageTimeoutW(window, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF, SMTO_NORMAL, 10000, &ignored))
        return fail("WM_ENDSESSION was not answered: " + std::to_string(GetLastError()));
    if (process) {
        TerminateProcess(process, 0x40010004);  // the status of a process ended at log-off
        CloseHandle(process);
    }
    return print_line(std::string("{\"queryEndSession\":") + json_bool(may_end != 0) +
                      ",\"terminated\":" + json_bool(terminate) + "}");
}

// A Wine server ends a few seconds after its last program, and a program started while the next
// one boots waits for it; a test run keeps one program alive instead, and ends it by closing its input.
int hold() {
    print_line("{\"holding\":true}");
    char buffer[256];
    DWORD read = 0;
    while (ReadFile(GetStdHandle(STD_INPUT_HANDLE), buffer, sizeof buffer, &read, nullptr) && read > 0) {
    }
    return 0;
}

std::vector<std::string> arguments() {
    int count = 0;
    LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> args;
    for (int i = 1; i < count; ++i) args.push_back(to_utf8(wide[i]));
    LocalFree(wide);
    return args;
}

}  // namespace

int main() {
    const auto args = arguments();
    if (args.empty()) return fail("usage: window-inspector windows|chord|close|move|end-session|hold ...");
    const std::string& verb = args[0];
    const std::vector<std::string> rest(args.begin() + 1, args.end());
    if (verb == "windows") return list_windows(rest);
    if (verb == "chord") return send_chord();
    if (verb == "hold") return hold();
    if (verb == "close" || verb == "end-session" || verb == "move") {
        if (rest.empty()) return fail(verb + " needs a window handle");
        const auto window = window_argument(rest[0]);
        if (!window) return fail("no window " + rest[0]);
        if (verb == "close") return close_window(*window);
        if (verb == "move") return move_window(*window, std::vector<std::string>(rest.begin() + 1, rest.end()));
        return end_session(*window, rest.size() > 1 && rest[1] == "--terminate");
    }
    return fail("unknown command " + verb);
}
