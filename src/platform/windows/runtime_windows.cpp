/*
 * Reports the process id from Win32 and converts a time_t to local calendar time with localtime_s
 * into a caller-owned struct.
 */
#include "platform/runtime.hpp"

#include <windows.h>

namespace pnj::platform {

std::int64_t current_process_id() { return static_cast<std::int64_t>(::GetCurrentProcessId()); }

std::tm local_time(std::time_t when) {
    std::tm local{};
    ::localtime_s(&local, &when);
    return local;
}

}  // namespace pnj::platform
