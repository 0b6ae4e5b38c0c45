#include "net/blocking_pool.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <latch>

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
    std::latch both_running(2);
    std::atomic<int> ran = 0;
    {
        BlockingPool pool(2);
        // Each job waits for the other: they only finish when run side by side.
        for (int i = 0; i < 2; ++i) {
            pool.post([&] {
                both_running.arrive_and_wait();
                ++ran;
            });
        }
    }
    EXPECT_EQ(ran.load(), 2);
}

}  // namespace
}  // namespace pnj::net
