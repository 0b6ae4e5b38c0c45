#pragma once

namespace pnj {

// Hands the heap memory that is free again back to the system. The allocator keeps freed small
// blocks for reuse, and a worker thread's arena keeps them for good, so the megabytes of a parsed
// catalog would otherwise stay with the process for the rest of its life. Call it on the thread
// that did such a job, once the job's buffers are gone; it walks the allocator's free lists.
void release_free_heap();

}  // namespace pnj
