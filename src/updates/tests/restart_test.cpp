// Windows starts a new process instead: see command_line_windows_test.cpp.
#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "test_support.hpp"
#include "updates/restart.hpp"

namespace pnj::updates {
namespace {

namespace fs = std::filesystem;

// The script writes its own $0 and each argument followed by '|'. So the expected text shows the
// path with its space kept whole, "two words" as one argument, and the empty argument as "||".
TEST(RestartInto, StartsTheExecutableWithTheSameArguments) {
    testing::TempFolder folder;
    const auto script = folder.path() / "new build";
    const auto report = folder.path() / "arguments";
    testing::write_file(script, "#!/bin/sh\nfor a in \"$0\" \"$@\"; do printf '%s|' \"$a\"; done > \"" + report.string() + "\"\n");
    fs::permissions(script, fs::perms::owner_all);

    // restart_into replaces the process on success, so it runs in a child; if it ever returns,
    // _exit(99) shows up as a non-zero status.
    const pid_t child = ::fork();
    if (child == 0) {
        (void)restart_into(script, {"--minimized", "two words", ""});
        ::_exit(99);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(testing::read_file(report), script.string() + "|--minimized|two words||");
}

TEST(RestartInto, ReportsAnExecutableThatCannotStart) {
    testing::TempFolder folder;
    const auto restarted = restart_into(folder.path() / "missing", {});
    ASSERT_FALSE(restarted);
    // The error is expected to carry the system's text for a missing file.
    EXPECT_NE(restarted.error().find("No such file or directory"), std::string::npos) << restarted.error();
}

}  // namespace
}  // namespace pnj::updates
#endif
