#pragma once
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// A few threads for work that blocks (files), so that callers such as the UI
// thread or the network thread never wait on a disk.
namespace pnj::net {

class BlockingPool {
public:
    explicit BlockingPool(std::size_t threads);
    // Runs every job already posted, then joins the threads.
    ~BlockingPool();
    BlockingPool(const BlockingPool&) = delete;
    BlockingPool& operator=(const BlockingPool&) = delete;

    void post(std::function<void()> job);

private:
    void run();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> jobs_;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

// The process-wide pool, created on first use and kept until the process ends.
BlockingPool& shared_blocking_pool();

}  // namespace pnj::net
