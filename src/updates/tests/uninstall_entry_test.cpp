/*
 * Checks the folder comparison that decides whether an uninstall entry belongs to this
 * installation, and what recording and opening an entry do without a folder or off Windows.
 */
#include <gtest/gtest.h>

#include "updates/uninstall_entry.hpp"

namespace pnj::updates {
namespace {

struct FolderCase {
    std::string install_location;
    std::string folder;
    bool same;
};

// gtest prints a failing case with this, so the report shows both paths rather than raw bytes.
void PrintTo(const FolderCase& c, std::ostream* out) { *out << c.install_location << " vs " << c.folder; }

class InstallFolderComparison : public ::testing::TestWithParam<FolderCase> {};

// Surrounding quotes, even one on a single side, are dropped and ASCII letters compare without
// case; a trailing backslash, another drive or any other unit makes the folders differ.
TEST_P(InstallFolderComparison, IgnoresQuotesAndAsciiCaseOnly) {
    EXPECT_EQ(same_install_folder(GetParam().install_location, GetParam().folder), GetParam().same);
}

INSTANTIATE_TEST_SUITE_P(
    UninstallEntry, InstallFolderComparison,
    ::testing::Values(FolderCase{R"(C:\Users\Ana\AppData\Local\PNJ Veltra)", R"(C:\Users\Ana\AppData\Local\PNJ Veltra)", true},
                      FolderCase{R"("c:\users\ana\appdata\local\pnj veltra")", R"(C:\Users\Ana\AppData\Local\PNJ Veltra)", true},
                      FolderCase{R"("C:\PNJ Veltra)", R"(C:\PNJ Veltra)", true},  // a quote on one side only
                      FolderCase{R"(C:\PNJ Veltra\)", R"(C:\PNJ Veltra)", false},  // different length
                      FolderCase{R"(C:\PNJ Veltra2)", R"(C:\PNJ Veltra)", false},
                      FolderCase{R"(D:\PNJ Veltra)", R"(C:\PNJ Veltra)", false},
                      FolderCase{"C:\\Jeux\\\xC3\x89t\xC3\xA9", "C:\\Jeux\\\xC3\xA9t\xC3\xA9", false},  // É and é differ
                      FolderCase{R"("")", "", true},
                      FolderCase{"", R"(C:\PNJ Veltra)", false}));

// With a null third argument nothing is recorded and the call returns this exact error text.
TEST(UninstallEntry, AnExecutableWithoutFolderIsSkipped) {
    const auto recorded = record_installed_version("pnj-veltra", "3.0.0", nullptr);
    ASSERT_FALSE(recorded);
    EXPECT_EQ(recorded.error(), "Executable without folder");
}

#ifndef _WIN32
// Off Windows there is no entry to open, so any product name gives null.
TEST(UninstallEntry, LinuxKeepsNoEntry) { EXPECT_EQ(open_uninstall_entry("PNJ Veltra"), nullptr); }
#endif

}  // namespace
}  // namespace pnj::updates
