/*
 * Posted jobs run on a few threads that share one mutex-guarded queue. post appends a job and
 * wakes one thread; the destructor wakes every thread and joins them once the queue has drained.
 * The process-wide instance is sized from the hardware's concurrency and made on first use.
 */
#include "net/blocking_pool.hpp"

#include <algorithm>

namespace pnj::net {

BlockingPool::BlockingPool(std::size_t threads) {
    threads_.reserve(threads);
    // At least one thread is started even when zero is asked for, so posted jobs are not left
    // without a runner.
    for (std::size_t i = 0; i < std::max<std::size_t>(threads, 1); ++i) {
        threads_.emplace_back([this] { run(); });
    }
}

BlockingPool::~BlockingPool() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (auto& thread : threads_) {
        thread.join();
    }
}

void BlockingPool::post(std::function<void()> job) {
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
    }
    wake_.notify_one();
}

void BlockingPool::run() {
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            if (jobs_.empty()) {
                return;
            }
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        job();
    }
}

BlockingPool& shared_blocking_pool() {
    // Never destroyed: detached work may still be posting while the process exits.
    static auto* pool = new BlockingPool(std::clamp<std::size_t>(std::thread::hardware_concurrency(), 2, 4));
    return *pool;
}

}  // namespace pnj::net
