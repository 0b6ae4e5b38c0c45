/*
 * Exercises SingleInstance end to end: the first acquire for an identifier becomes primary, later
 * acquires hand their arguments and working folder to it and report handed_over, and the primary
 * receives them through listen() while the test pumps messages. Helpers build a per-test
 * identifier and rebuild the lock and pipe names from it and the user's SID, so two tests can play
 * a foreign holder by creating that mutex or pipe themselves. Each test keeps the primary alive
 * while it launches, and releases it before closing any handle it created.
 */
#include <windows.h>
#include <sddl.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/services.hpp"
#include "platform/windows/wide_text.hpp"
#include "pump.hpp"

namespace {

using pnj::platform::SingleInstance;
using Outcome = SingleInstance::Outcome;

// Defaulted equality lets the whole list of received launches be checked against the sent list in
// one EXPECT_EQ.
struct Launch {
    std::vector<std::string> args;
    std::string cwd;
    bool operator==(const Launch&) const = default;
};

// Unique per test and per run, so parallel runs of the suite never meet.
std::string test_identifier() {
    // Joins the process id and the running test's name, e.g. pnj-test-1234-<test name>.
    return "pnj-test-" + std::to_string(::GetCurrentProcessId()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name();
}

// Queries the token twice: the first call only reports the buffer size TOKEN_USER needs, the
// second fills it; the string from ConvertSidToStringSidW is then released with LocalFree.
std::wstring user_sid() {
    HANDLE token = nullptr;
    ::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token);
    DWORD length = 0;
    ::GetTokenInformation(token, TokenUser, nullptr, 0, &length);
    std::vector<unsigned char> buffer(length);
    ::GetTokenInformation(token, TokenUser, buffer.data(), length, &length);
    ::CloseHandle(token);
    wchar_t* text = nullptr;
    ::ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid, &text);
    std::wstring sid(text);
    ::LocalFree(text);
    return sid;
}

// The names another instance of this user would hold.
std::wstring mutex_name(const std::string& identifier) {
    return L"Local\\" + pnj::platform::to_wide(identifier) + L"-" + user_sid();
}
std::wstring pipe_name(const std::string& identifier) {
    return L"\\\\.\\pipe\\" + pnj::platform::to_wide(identifier) + L"-" + user_sid();
}

// Acquires with no arguments and a 2,000 ms timeout; on failure the error text goes into the test
// log and nullptr comes back, which the callers' ASSERT_TRUE stops on.
std::unique_ptr<SingleInstance> primary(const std::string& identifier) {
    auto acquired = SingleInstance::acquire(identifier, {}, "C:\\", 2'000);
    EXPECT_TRUE(acquired) << acquired.error();
    if (!acquired) return nullptr;
    EXPECT_EQ(acquired->first, Outcome::primary);
    return std::move(acquired->second);
}

// A failed acquire yields primary, which no caller expects, so the test also fails at its
// comparison, not only at the EXPECT_TRUE.
Outcome launch(const std::string& identifier, const Launch& what, int timeout_ms = 5'000) {
    auto acquired = SingleInstance::acquire(identifier, what.args, what.cwd, timeout_ms);
    EXPECT_TRUE(acquired) << acquired.error();
    return acquired ? acquired->first : Outcome::primary;
}

TEST(SingleInstance, LaterLaunchesHandTheirArgumentsAndFolderToTheRunningInstance) {
    const auto id = test_identifier();
    auto running = primary(id);
    ASSERT_TRUE(running);
    std::vector<Launch> heard;
    running->listen([&](std::vector<std::string> args, std::string cwd) { heard.push_back({std::move(args), std::move(cwd)}); });
    // Covers no arguments, non-ASCII text, a space, a line break, an empty argument and one
    // argument of 100,000 bytes.
    const std::vector<Launch> launches = {
        {{}, "C:\\"},
        {{"--flag", "J\xC3\xBCrgen \xF0\x9F\x99\x82", "with space", "line\nbreak", ""}, "C:\\Users\\J\xC3\xBCrgen"},
        {{std::string(100'000, 'a')}, "D:\\"},  // larger than the pipe's buffers
    };
    for (const auto& what : launches) EXPECT_EQ(launch(id, what), Outcome::handed_over);
    EXPECT_TRUE(pump_messages_until([&] { return heard.size() == launches.size(); }));
    EXPECT_EQ(heard, launches);
}

TEST(SingleInstance, LaunchesMadeBeforeListeningAreAnsweredAfterItInOrder) {
    const auto id = test_identifier();
    auto running = primary(id);
    ASSERT_TRUE(running);
    const Launch first{{"one"}, "C:\\a"}, second{{"two"}, "C:\\b"};
    EXPECT_EQ(launch(id, first), Outcome::handed_over);
    EXPECT_EQ(launch(id, second), Outcome::handed_over);
    std::vector<Launch> heard;
    // Pumps briefly with a predicate that never holds, so any delivery before listen() would show
    // up in heard.
    pump_messages_until([] { return false; }, 4);  // nothing is answered before listen()
    running->listen([&](std::vector<std::string> args, std::string cwd) { heard.push_back({std::move(args), std::move(cwd)}); });
    EXPECT_TRUE(pump_messages_until([&] { return heard.size() == 2; }));
    // Both launches arrive, and in the order they were made.
    EXPECT_EQ(heard, (std::vector<Launch>{first, second}));
}

TEST(SingleInstance, EndedInstanceLetsTheNextLaunchRunAndIdentifiersAreSeparate) {
    const auto id = test_identifier();
    auto running = primary(id);
    ASSERT_TRUE(running);
    // A different identifier gets its own primary while the first one is still held.
    auto other = primary(id + "-other");
    EXPECT_TRUE(other);
    // Destroying the first primary frees the identifier, so acquiring it again must yield primary.
    running.reset();
    EXPECT_TRUE(primary(id));
}

// A process holds the lock but opened no pipe (hung at start, or not this program at all).
TEST(SingleInstance, LockHeldWithoutAPipeYieldsPrimaryWhichThenListens) {
    const auto id = test_identifier();
    // The test itself holds the mutex under the instance's name but creates no pipe.
    const HANDLE stale = ::CreateMutexW(nullptr, FALSE, mutex_name(id).c_str());
    ASSERT_NE(stale, nullptr);
    auto running = primary(id);
    ASSERT_TRUE(running);
    std::vector<Launch> heard;
    running->listen([&](std::vector<std::string> args, std::string cwd) { heard.push_back({std::move(args), std::move(cwd)}); });
    const Launch later{{"later"}, "C:\\"};
    EXPECT_EQ(launch(id, later), Outcome::handed_over);
    EXPECT_TRUE(pump_messages_until([&] { return heard.size() == 1; }));
    EXPECT_EQ(heard, std::vector<Launch>{later});
    running.reset();
    ::CloseHandle(stale);
}

// The holder's pipe takes the launch but never answers: the launch runs by itself once its
// time is up instead of waiting for ever.
TEST(SingleInstance, HolderThatNeverAnswersYieldsPrimaryAfterTheTimeout) {
    const auto id = test_identifier();
    const HANDLE stale_lock = ::CreateMutexW(nullptr, FALSE, mutex_name(id).c_str());
    ASSERT_NE(stale_lock, nullptr);
    // A pipe allowing one instance, with 1 MiB (1 << 20 bytes) buffers, that nobody ever reads
    // from or answers.
    const HANDLE mute_pipe = ::CreateNamedPipeW(pipe_name(id).c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE, 1, 1 << 20,
                                                1 << 20, 0, nullptr);
    ASSERT_NE(mute_pipe, INVALID_HANDLE_VALUE);
    // 300 ms bounds how long this launch waits for the mute holder before running by itself.
    auto acquired = SingleInstance::acquire(id, {"x"}, "C:\\", 300);
    ASSERT_TRUE(acquired) << acquired.error();
    EXPECT_EQ(acquired->first, Outcome::primary);
    EXPECT_TRUE(acquired->second);
    // The acquired instance is released before the handles that imitated the holder are closed.
    acquired->second.reset();
    ::CloseHandle(mute_pipe);
    ::CloseHandle(stale_lock);
}

}  // namespace
