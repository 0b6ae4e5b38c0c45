// Memory a finished job freed goes back to the system: the megabytes of a parsed catalog, freed
// as many small blocks, otherwise stay resident in the allocator's arena of the thread that parsed it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "base/heap_release.hpp"

namespace {

long resident_bytes() {
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return resident * sysconf(_SC_PAGESIZE);
}

constexpr long document_bytes = 32L << 20;
// About the size of a parsed JSON node: blocks this small are kept for reuse when freed.
constexpr std::size_t node_bytes = 64;

// Builds and drops a document of small nodes, as parsing and saving a catalog does.
void build_and_drop_document() {
    std::vector<std::unique_ptr<char[]>> nodes;
    nodes.reserve(document_bytes / node_bytes);
    for (long used = 0; used < document_bytes; used += node_bytes) nodes.push_back(std::make_unique<char[]>(node_bytes));
}

struct Case {
    const char* name;
    std::function<void()> run;
};

void build_drop_and_release() {
    build_and_drop_document();
    pnj::release_free_heap();
}

TEST(ReleaseFreeHeap, LeavesNoneOfTheDocumentAJobFreedResident) {
#if !defined(__GLIBC__)
    GTEST_SKIP() << "only the GNU C library's allocator is released";
#endif
    const Case cases[] = {
        {"a job on a worker thread", [] { std::thread(build_drop_and_release).join(); }},
        {"a job on the calling thread", build_drop_and_release},
    };
    for (const auto& [name, run] : cases) {
        SCOPED_TRACE(name);
        const long before = resident_bytes();
        run();
        EXPECT_LT(resident_bytes() - before, document_bytes / 8) << "resident before the job: " << before;
    }
}

}  // namespace
