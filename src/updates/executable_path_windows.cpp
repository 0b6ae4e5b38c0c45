#include <string>

#include <windows.h>

#include "updates/update_task.hpp"

namespace pnj::updates {

std::filesystem::path current_executable_path() {
    // Paths may be longer than MAX_PATH: grow the buffer until the whole name fits.
    std::wstring buffer(MAX_PATH, L'\0');
    while (buffer.size() <= 32768) {
        const DWORD length = ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0) {
            return {};
        }
        if (length < buffer.size()) {
            buffer.resize(length);
            return std::filesystem::path(buffer);
        }
        buffer.resize(buffer.size() * 2);
    }
    return {};
}

}  // namespace pnj::updates
