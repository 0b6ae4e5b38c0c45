#include "net/blocking_pool.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace pnj::net {
namespace {

TEST(BlockingPoolTest, RunsEveryPostedJobBeforeItIsDestroyed) {
    std::atomic<int> ran = 0;
    {
        BlockingPool pool(2);
        for (int i = 0; i < 500; ++i) {
            pool.post([&ran] { ++ran; });
        }
    }
    EXPECT_EQ(ran.load(), 500);
}

TEST(BlockingPoolTest, OneBlockedJobDoesNotHoldBackTheOthers) {
    // A mutex and a condition variable rather than std::latch, whose wait can miss its wake-up
    // in MinGW's runtime and hang the test under Wine.
    std::mutex mutex;
    std::condition_variable arrived_changed;
    int arrived = 0;
    std::atomic<int> ran = 0;
    {
        BlockingPool pool(2);
        // Each job waits for the other: they only finish together when run side by side. A pool
        // running them one after the other leaves the first waiting until it gives up.
        for (int i = 0; i < 2; ++i) {
            pool.post([&] {
                std::unique_lock lock(mutex);
                ++arrived;
                arrived_changed.notify_all();
                if (arrived_changed.wait_for(lock, std::chrono::seconds(10), [&] { return arrived == 2; })) ++ran;
            });
        }
    }
    EXPECT_EQ(ran.load(), 2);
}

}  // namespace
}  // namespace pnj::net
