// Coverage for libFuzzer from GCC-instrumented code.
//
// GCC's -fsanitize-coverage=trace-pc calls __sanitizer_cov_trace_pc() at the start of every
// basic block, without the guard or counter arrays clang gives libFuzzer; libFuzzer's own
// definition of that callback only reports that the mode is unsupported (the build weakens
// it so this one wins). Here each call becomes an edge: the previous block and this one,
// both known by return address, are hashed into a table of 8-bit counters that is handed
// to libFuzzer as one module, with a PC table of the same size so its "cov:" figure counts
// the edges seen. This file itself must be built without coverage or sanitizers.
#include <cstddef>
#include <cstdint>

extern "C" {
void __sanitizer_cov_8bit_counters_init(std::uint8_t* start, std::uint8_t* stop);
void __sanitizer_cov_pcs_init(const std::uintptr_t* start, const std::uintptr_t* stop);
}

namespace {

constexpr unsigned counter_bits = 16;  // libFuzzer scans the whole table after every run: larger is slower
constexpr std::size_t counter_count = std::size_t{1} << counter_bits;

// libFuzzer's PC table format: one program counter and its flags per counter.
struct PcEntry {
    std::uintptr_t pc;
    std::uintptr_t flags;
};

// Page-aligned: libFuzzer splits a module's counters into page-sized regions.
alignas(4096) std::uint8_t counters[counter_count];
alignas(4096) PcEntry pcs[counter_count];
thread_local std::uintptr_t previous_block;

// Return addresses differ in their low bits only; mixing spreads them over the whole table.
inline std::uintptr_t block_id(std::uintptr_t pc) {
    pc ^= pc >> 29;
    pc *= 0x9E3779B97F4A7C15ULL;
    return pc >> (64 - counter_bits);
}

__attribute__((constructor)) void register_counters() {
    __sanitizer_cov_8bit_counters_init(counters, counters + counter_count);
    __sanitizer_cov_pcs_init(&pcs[0].pc, &pcs[0].pc + 2 * counter_count);
}

}  // namespace

extern "C" {

__attribute__((no_sanitize("address", "undefined"))) void __sanitizer_cov_trace_pc() {
    const auto pc = reinterpret_cast<std::uintptr_t>(__builtin_return_address(0));
    const auto block = block_id(pc);
    const auto slot = block ^ previous_block;
    // Shifted so that A→B and B→A, and a block looping onto itself, stay distinct edges.
    previous_block = block >> 1;
    auto& counter = counters[slot];
    counter = static_cast<std::uint8_t>(counter + (counter != 0xFF));  // saturates: a wrap would read as "not hit"
    if (pcs[slot].pc == 0) pcs[slot].pc = pc;  // a real address for -print_pcs; the first one to land here
}

// GCC's trace-cmp also reports floating-point compares, which libFuzzer has no use for.
void __sanitizer_cov_trace_cmpf(float, float) {}
void __sanitizer_cov_trace_cmpd(double, double) {}

}
