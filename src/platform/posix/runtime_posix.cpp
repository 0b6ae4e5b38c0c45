/*
 * Implements the runtime queries on POSIX with getpid and the reentrant localtime_r.
 */
#include "platform/runtime.hpp"

#include <unistd.h>

namespace pnj::platform {

std::int64_t current_process_id() { return ::getpid(); }

std::tm local_time(std::time_t when) {
    std::tm local{};
    ::localtime_r(&when, &local);
    return local;
}

}  // namespace pnj::platform
