// A stand-in for the overlay's executable in the Windows tests:
//   report <file> [arguments…]  writes the arguments it was started with (its own path
//                               first), each followed by a NUL, UTF-8, into <file>;
//   wait <event>                signals "<event>-ready", then runs until <event> is set.
#include <string>
#include <string_view>

#include <windows.h>

#include <shellapi.h>

namespace {

std::string utf8(std::wstring_view text) {
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<std::size_t>(size), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), size, nullptr, nullptr);
    return bytes;
}

int report(int count, wchar_t** arguments) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        text += utf8(arguments[i]);
        text.push_back('\0');
    }
    const HANDLE file = ::CreateFileW(arguments[2], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD written = 0;
    const bool done = file != INVALID_HANDLE_VALUE &&
                      ::WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
                      written == text.size();
    ::CloseHandle(file);
    return done ? 0 : 1;
}

int wait(const wchar_t* event_name) {
    const HANDLE stop = ::CreateEventW(nullptr, TRUE, FALSE, event_name);
    const HANDLE ready = ::CreateEventW(nullptr, TRUE, FALSE, (std::wstring(event_name) + L"-ready").c_str());
    if (stop == nullptr || ready == nullptr) {
        return 1;
    }
    ::SetEvent(ready);
    // Bounded, so a test that fails half-way never leaves it running for good.
    return ::WaitForSingleObject(stop, 120000) == WAIT_OBJECT_0 ? 0 : 2;
}

}  // namespace

int main() {
    int count = 0;
    wchar_t** arguments = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (arguments == nullptr || count < 3) {
        return 64;
    }
    const std::wstring_view mode = arguments[1];
    if (mode == L"report") {
        return report(count, arguments);
    }
    if (mode == L"wait") {
        return wait(arguments[2]);
    }
    return 64;
}
