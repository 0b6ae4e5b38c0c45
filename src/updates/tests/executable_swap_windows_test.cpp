/*
 * Tests on Windows replacing an executable while a process started from it is still running.
 * RunningExecutable copies the test helper to E, starts it with a named stop event and waits for
 * its ready event, so E is in use during the swap. install_replacement must then put the new bytes
 * at E, keep the old bytes at old_executable_path and leave nothing at new_executable_path, all
 * while the old process keeps running. The removal test runs remove_previous_executables with a
 * wait callback that stops the old process, so a retry can delete E.old and a leftover E.new. A
 * last test checks is_folder_owned_by for the current user, another SID, a file and a missing
 * path.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include "platform/windows/wide_text.hpp"
#include "test_support.hpp"
#include "updates/cleanup.hpp"
#include "updates/install_replacement.hpp"
#include "updates/update_task.hpp"

namespace pnj::updates {
namespace {

namespace fs = std::filesystem;

// The span points into the text without copying it, so the text must outlive it; the string
// literals passed here do.
std::span<const std::uint8_t> as_bytes(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// The test helper copied to E and running from there until stopped, as the overlay runs while it updates.
class RunningExecutable {
public:
    explicit RunningExecutable(const fs::path& executable)
        : event_name_(L"pnj-updates-test-" + std::to_wstring(::GetCurrentProcessId()) + L"-" +
                      std::to_wstring(::GetTickCount64())) {
        fs::copy_file(current_executable_path().parent_path() / "pnj_updates_test_helper.exe", executable);
        // A manual-reset event that starts unsignaled; the helper receives its name on the command
        // line and ends once it is set.
        stop_ = ::CreateEventW(nullptr, TRUE, FALSE, event_name_.c_str());
        // The helper signals the event named with "-ready" once it is running, which the wait
        // below relies on.
        const HANDLE ready = ::CreateEventW(nullptr, TRUE, FALSE, (event_name_ + L"-ready").c_str());
        std::wstring line = L"\"" + executable.native() + L"\" wait " + event_name_;
        STARTUPINFOW startup{};
        startup.cb = sizeof(startup);
        PROCESS_INFORMATION process{};
        // CreateProcessW may modify the command-line buffer, so it takes line.data() rather than a
        // const pointer.
        if (::CreateProcessW(executable.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                             &process)) {
            ::CloseHandle(process.hThread);
            process_ = process.hProcess;
            const HANDLE waits[] = {ready, process_};
            // running_ is set only when ready fires first (index 0). If the helper exits before
            // signaling, the wait returns WAIT_OBJECT_0 + 1, and after 60 s it returns
            // WAIT_TIMEOUT; either way running_ stays false.
            running_ = ::WaitForMultipleObjects(2, waits, FALSE, 60000) == WAIT_OBJECT_0;
        }
        ::CloseHandle(ready);
    }
    // Stops the process before closing the stop event, so the event is still valid when it is
    // signaled.
    ~RunningExecutable() {
        stop();
        ::CloseHandle(stop_);
    }
    RunningExecutable(const RunningExecutable&) = delete;
    RunningExecutable& operator=(const RunningExecutable&) = delete;

    // A zero-timeout wait returns WAIT_TIMEOUT only while the process is alive, so this also
    // catches an early exit.
    bool running() const { return running_ && ::WaitForSingleObject(process_, 0) == WAIT_TIMEOUT; }

    // Ends it and waits until the system has let go of its file.
    void stop() {
        // A null process_ means start failed or stop already ran, which makes stop safe to call
        // twice, as the removal test and the destructor do.
        if (process_ == nullptr) {
            return;
        }
        ::SetEvent(stop_);
        ::WaitForSingleObject(process_, 60000);
        ::CloseHandle(process_);
        process_ = nullptr;
    }

private:
    std::wstring event_name_;
    HANDLE stop_ = nullptr;
    // Owned process handle, closed and nulled by stop.
    HANDLE process_ = nullptr;
    // True only if the helper signaled ready before exiting or timing out.
    bool running_ = false;
};

TEST(ExecutableSwap, ReplacesTheRunningExecutableAndSetsTheOldOneAside) {
    testing::TempFolder folder;
    // Spaces and accented letters in the folder check that the swap handles wide paths.
    const auto executable = folder.path() / L"PNJ Veltra \u00E9t\u00E9" / "pnj-veltra.exe";
    fs::create_directories(executable.parent_path());
    RunningExecutable old_process(executable);
    ASSERT_TRUE(old_process.running());
    // The old bytes are read now to compare with E.old after the swap.
    const auto old_bytes = testing::read_file(executable);

    const auto installed = install_replacement(executable, as_bytes("new build 3.0.0"), "3.0.0", "PNJ Veltra test swap");

    ASSERT_TRUE(installed) << installed.error();
    // The swap must not end or disturb the process started from the old file.
    EXPECT_TRUE(old_process.running());
    EXPECT_EQ(testing::read_file(executable), "new build 3.0.0");
    EXPECT_EQ(testing::read_file(old_executable_path(executable)), old_bytes);
    // No E.new remains after a successful swap.
    EXPECT_FALSE(fs::exists(new_executable_path(executable)));
}

// The next start deletes E.old, retrying while the previous process is still ending.
TEST(ExecutableSwap, NextStartDeletesTheOldExecutableOnceThePreviousProcessHasEnded) {
    testing::TempFolder folder;
    const auto executable = folder.path() / "pnj-veltra.exe";
    RunningExecutable old_process(executable);
    ASSERT_TRUE(old_process.running());
    ASSERT_TRUE(install_replacement(executable, as_bytes("new build 3.0.0"), "3.0.0", "PNJ Veltra test swap"));
    // A leftover partial E.new checks that removal also cleans it up.
    testing::write_file(new_executable_path(executable), "half a download");

    int waits = 0;
    // The callback runs between attempts; it stops the old process so that the next attempt can
    // delete E.old.
    const int attempts = remove_previous_executables(executable, system_file_operations(), [&](auto) {
        ++waits;
        old_process.stop();
    });

    // Each failed attempt is followed by exactly one wait, so attempts count one more than waits.
    EXPECT_EQ(attempts, waits + 1);
    EXPECT_LE(attempts, 2);  // at most one wait: the process had ended after the first
    EXPECT_FALSE(fs::exists(old_executable_path(executable)));
    EXPECT_FALSE(fs::exists(new_executable_path(executable)));
    EXPECT_EQ(testing::read_file(executable), "new build 3.0.0");
}

TEST(FolderOwner, TheUsersOwnFolderIsOwnedByTheUserAndAFileIsNoFolder) {
    testing::TempFolder folder;
    const auto owner = current_user_id();
    // Security identifiers in string form begin with "S-1-".
    ASSERT_TRUE(owner.starts_with("S-1-")) << owner;
    testing::write_file(folder.path() / "file", "x");
    EXPECT_TRUE(is_folder_owned_by(folder.path(), owner));
    // A different SID is not the owner of the user's own folder.
    EXPECT_FALSE(is_folder_owned_by(folder.path(), "S-1-5-18"));
    // A file fails even though the user owns it, because only folders qualify.
    EXPECT_FALSE(is_folder_owned_by(folder.path() / "file", owner));
    // A path that does not exist is not owned by anyone.
    EXPECT_FALSE(is_folder_owned_by(folder.path() / "missing", owner));
}

}  // namespace
}  // namespace pnj::updates
