#pragma once
// What the portable code asks of the running process besides files.
#include <cstdint>
#include <ctime>

namespace pnj::platform {

std::int64_t current_process_id();

// `when` in the user's time zone; thread-safe.
std::tm local_time(std::time_t when);

}  // namespace pnj::platform
