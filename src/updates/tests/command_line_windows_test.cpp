/*
 * Checks on Windows that command_line and quote_argument build a line whose arguments read back
 * unchanged, and that restart_into starts a program with those arguments. Each odd_arguments case
 * is placed between two plain arguments after an executable path that holds spaces and a non-ASCII
 * letter, and the result is compared with what CommandLineToArgvW reads back. The end-to-end test
 * copies a helper program into a folder with spaces and accents and restarts into it with every
 * case plus a report path. It then polls for the report, which holds each argument ended by a NUL.
 * A last test expects a missing executable to fail with its path and the system's file-not-found
 * text.
 */
#include <chrono>
#include <thread>

#include <windows.h>

#include <shellapi.h>

#include <gtest/gtest.h>

#include "platform/windows/wide_text.hpp"
#include "test_support.hpp"
#include "updates/command_line_windows.hpp"
#include "updates/restart.hpp"
#include "updates/update_task.hpp"

namespace pnj::updates {
namespace {

namespace fs = std::filesystem;

// The arguments the command line reads back as, the way every C runtime and CommandLineToArgvW parse it.
std::vector<std::string> parsed_arguments(const std::wstring& line) {
    // CommandLineToArgvW sets count to the number of arguments and returns one allocated array,
    // which LocalFree releases below.
    int count = 0;
    wchar_t** parsed = ::CommandLineToArgvW(line.c_str(), &count);
    std::vector<std::string> arguments;
    for (int i = 0; i < count; ++i) {
        // Each wide argument becomes UTF-8 so it compares directly with the std::string cases.
        arguments.push_back(platform::to_utf8(parsed[i]));
    }
    ::LocalFree(parsed);
    return arguments;
}

// name labels the generated test; argument is the raw text that must survive the round trip.
struct ArgumentCase {
    std::string name;
    std::string argument;
};

// Lets gtest print a case by its name in test names and failure output instead of dumping its
// bytes.
void PrintTo(const ArgumentCase& c, std::ostream* out) { *out << c.name; }

// The cases follow the CommandLineToArgvW rules: whitespace needs quotes, and backslashes are
// literal except before a quote, where they pair up. In "C:\Jeux\PNJ Veltra\" the space forces
// quotes, and the final backslash must then be doubled so the closing quote isn't read as a
// literal one. "C:\Jeux\\" has no space, so its backslashes stay as they are.
const std::vector<ArgumentCase> odd_arguments = {
    {"Plain", "--minimized"},
    {"Empty", ""},
    {"Spaces", "two words"},
    {"Tab", "a\tb"},
    {"Quotes", R"(say "hi")"},
    {"LoneQuote", "\""},
    {"BackslashesInside", R"(C:\Program Files\PNJ)"},
    {"TrailingBackslash", R"(C:\Jeux\PNJ Veltra\)"},
    {"TrailingBackslashesWithoutSpace", R"(C:\Jeux\\)"},
    {"LoneBackslash", "\\"},
    {"BackslashesBeforeQuote", R"(a\\"b\"c)"},
    {"UncPath", R"(\\server\share\)"},
    {"NonAscii", "\xC3\x89lodie \xE4\xB8\xAD\xE6\x96\x87 \xF0\x9F\x98\x80"},
    {"OptionWithValue", "--profile=Mes favoris"},
};

class CommandLineQuoting : public ::testing::TestWithParam<ArgumentCase> {};

TEST_P(CommandLineQuoting, ReadsBackAsTheSameArgumentBetweenOthers) {
    // Spaces and a non-ASCII letter in the program path check that argv[0] is quoted and kept in
    // wide form.
    const fs::path executable = L"C:\\Users\\\u00C9lodie\\AppData\\Local\\Programs\\PNJ Veltra\\pnj-veltra.exe";
    const std::vector<std::string> arguments = {"before", GetParam().argument, "after"};
    const auto line = command_line(executable, arguments);
    // The first element read back is the executable path itself, then the three arguments in
    // order.
    EXPECT_EQ(parsed_arguments(line),
              (std::vector<std::string>{executable.string(), "before", GetParam().argument, "after"}))
        << platform::to_utf8(line);
}

// The name generator makes each instance read as Restart/CommandLineQuoting.…/Plain and so on.
INSTANTIATE_TEST_SUITE_P(Restart, CommandLineQuoting, ::testing::ValuesIn(odd_arguments),
                         [](const auto& info) { return info.param.name; });

TEST(CommandLineQuoting, LeavesPlainArgumentsAsTheyAre) {
    // Text without whitespace or quotes is left unquoted.
    EXPECT_EQ(quote_argument(L"--minimized"), L"--minimized");
    // A trailing backslash needs no doubling when no closing quote follows it.
    EXPECT_EQ(quote_argument(L"C:\\Jeux\\"), L"C:\\Jeux\\");
    // An empty argument must become a pair of quotes, or it would vanish from the parsed list.
    EXPECT_EQ(quote_argument(L""), L"\"\"");
}

// Waits for the started program to write its report; the deadline only keeps a broken run from hanging.
std::string wait_for_report(const fs::path& report) {
    // Polls every 50 ms for at most 60 s.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
        std::error_code error;
        // The error_code overload keeps a transient access failure from throwing; the loop simply
        // tries again.
        if (fs::exists(report, error)) {
            // The program writes the file in one call and closes it: a share-less open succeeds once it is done.
            const HANDLE file = ::CreateFileW(report.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
            // While the helper still holds the file, this share-less open fails, and the loop
            // waits another round.
            if (file != INVALID_HANDLE_VALUE) {
                ::CloseHandle(file);
                return testing::read_file(report);
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // A marker text instead of a throw lets the caller's EXPECT_EQ fail with readable output.
    return "(no report)";
}

TEST(RestartInto, StartsTheExecutableWithTheSameArguments) {
    testing::TempFolder folder;
    // Spaces and accented letters in the folder check that restart_into quotes the path and passes
    // it in wide form.
    const auto home = folder.path() / L"new build \u00E9t\u00E9";
    fs::create_directories(home);
    const auto executable = home / "pnj-veltra.exe";
    // The helper built next to this test binary serves as the program to restart into.
    fs::copy_file(current_executable_path().parent_path() / "pnj_updates_test_helper.exe", executable);
    const auto report = folder.path() / L"arguments \u00E9.txt";

    // "report" and its path tell the helper where to write; all odd cases follow, so a single
    // process start checks every one.
    std::vector<std::string> arguments = {"report", report.string()};
    for (const auto& c : odd_arguments) {
        arguments.push_back(c.argument);
    }
    const auto restarted = restart_into(executable, arguments);
    ASSERT_TRUE(restarted) << restarted.error();

    // The expected report is argv[0] and then each argument, each ended by a NUL byte.
    std::string expected = executable.string() + '\0';
    for (const auto& argument : arguments) {
        expected += argument + '\0';
    }
    EXPECT_EQ(wait_for_report(report), expected);
}

TEST(RestartInto, ReportsAnExecutableThatCannotStart) {
    testing::TempFolder folder;
    const auto missing = folder.path() / "missing.exe";
    // The file was never created, so starting it must fail.
    const auto restarted = restart_into(missing, {"--minimized"});
    ASSERT_FALSE(restarted);
    // The error must name the path and contain the system's message text for ERROR_FILE_NOT_FOUND.
    EXPECT_NE(restarted.error().find(missing.string()), std::string::npos) << restarted.error();
    EXPECT_NE(restarted.error().find(platform::win32_error_text(ERROR_FILE_NOT_FOUND)), std::string::npos)
        << restarted.error();
}

}  // namespace
}  // namespace pnj::updates
