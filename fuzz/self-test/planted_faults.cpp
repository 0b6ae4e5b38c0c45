// Two faults planted on purpose, one per target, to check what a fuzz run does with a finding:
// the input is kept under the build folder's findings/ and the message names it, for a fault
// AddressSanitizer reports and for one the undefined-behaviour sanitizer reports (its runtime
// ends the process by a path of its own). Built beside the real targets, never fuzzed by
// `make fuzz`, which takes its targets from fuzz/targets/.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 4 || std::memcmp(data, "boom", 4) != 0) return 0;
#if defined(PLANT_HEAP_OVERFLOW)
    auto* buffer = new std::uint8_t[4];
    std::memcpy(buffer, data, size);  // more than four bytes: past the buffer's end
    asm volatile("" : : "r"(buffer) : "memory");  // kept, or the compiler drops the buffer and its copy
    delete[] buffer;
#elif defined(PLANT_UNDEFINED_BEHAVIOUR)
    volatile int largest = std::numeric_limits<int>::max();
    volatile int sum = largest + static_cast<int>(size);  // signed overflow
    (void)sum;
#endif
    return 0;
}
