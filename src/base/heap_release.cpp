#include "base/heap_release.hpp"

#include <cstddef>
#include <cstdlib>  // defines __GLIBC__ on the GNU C library, for the checks below

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace pnj {

void release_free_heap() {
#if defined(__GLIBC__)
    // Every arena: merges the freed small blocks and returns the whole free pages among them.
    malloc_trim(0);
    // What that merged into the top of this thread's own arena goes back only when a large block
    // of the arena is freed (the allocator shrinks an arena then): one is. Volatile, so the pair
    // is not optimised away.
    constexpr std::size_t large_block_bytes = 96 * 1024;
    void* volatile block = std::malloc(large_block_bytes);
    std::free(block);
#endif
}

}  // namespace pnj
