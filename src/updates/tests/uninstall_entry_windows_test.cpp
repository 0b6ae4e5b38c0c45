/*
 * Exercises install_replacement and open_uninstall_entry against real registry values under the
 * current user's hive. RegistryEntry owns an uninstall key named per process, writes values with
 * their terminating NUL and reads them back unit for unit; its destructor deletes the key tree.
 * Each table case puts a real executable in a temporary folder whose path holds non-ASCII letters,
 * optionally creates the entry with an InstallLocation spelling that folder some way, runs the
 * replacement, then checks that DisplayVersion moved only when the location matched.
 */
#include <optional>
#include <string>

#include <windows.h>

#include <gtest/gtest.h>

#include "platform/windows/wide_text.hpp"
#include "test_support.hpp"
#include "updates/install_replacement.hpp"

namespace pnj::updates {
namespace {

namespace fs = std::filesystem;

// Views the text's own bytes, without copying, as the byte span install_replacement takes.
std::span<const std::uint8_t> as_bytes(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// An uninstall entry of its own under the user's hive, so a real installation's is never touched.
class RegistryEntry {
public:
    // The process ID in the product name keeps test processes running at once from sharing a key.
    RegistryEntry()
        : product_("PNJ Veltra test " + std::to_string(::GetCurrentProcessId())),
          key_name_(L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + platform::to_wide(product_)) {}
    // Deletes the key with all its values; if create was never called the call fails and nothing
    // changes.
    ~RegistryEntry() { ::RegDeleteTreeW(HKEY_CURRENT_USER, key_name_.c_str()); }
    RegistryEntry(const RegistryEntry&) = delete;
    RegistryEntry& operator=(const RegistryEntry&) = delete;

    const std::string& product() const { return product_; }

    void create() {
        HKEY key = nullptr;
        ASSERT_EQ(::RegCreateKeyExW(HKEY_CURRENT_USER, key_name_.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        ::RegCloseKey(key);
    }

    void set_text(const wchar_t* name, const std::wstring& value, DWORD type = REG_SZ) {
        // The size counts the terminating NUL: "2.9.0" is 5 units plus 1, so 6 × 2 = 12 bytes.
        const auto bytes = static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t));
        ASSERT_EQ(::RegSetKeyValueW(HKEY_CURRENT_USER, key_name_.c_str(), name, type, value.c_str(), bytes), ERROR_SUCCESS);
    }

    // The value as stored: its type and every byte, so a missing terminating NUL shows
    // (RegGetValueW would add one).
    std::optional<std::pair<DWORD, std::wstring>> raw_value(const wchar_t* name) const {
        HKEY key = nullptr;
        if (::RegOpenKeyExW(HKEY_CURRENT_USER, key_name_.c_str(), 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) {
            return std::nullopt;
        }
        DWORD type = 0;
        // A value longer than this 256-unit buffer makes the query fail, and the result is empty.
        wchar_t value[256];
        DWORD bytes = sizeof(value);
        const auto status = ::RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(value), &bytes);
        ::RegCloseKey(key);
        if (status != ERROR_SUCCESS) {
            return std::nullopt;
        }
        // The length comes from the byte count returned, so a stored NUL stays in the string: 12
        // bytes give 6 units.
        return std::pair{type, std::wstring(value, bytes / sizeof(wchar_t))};
    }

private:
    std::string product_;
    std::wstring key_name_;
};

struct RegistryCase {
    std::string name;
    bool entry_exists;
    std::optional<std::wstring> install_location;  // "{folder}" stands for the installation's folder
    DWORD type;
    std::optional<std::wstring> expected_display_version;
};

void PrintTo(const RegistryCase& c, std::ostream* out) { *out << c.name; }

class UninstallEntryInRegistry : public ::testing::TestWithParam<RegistryCase> {};

TEST_P(UninstallEntryInRegistry, RecordsTheVersionOnlyForThisInstallationAndNeverFailsTheInstall) {
    const auto& c = GetParam();
    testing::TempFolder folder;
    // The folder name holds É and é, so the comparison is exercised on units outside ASCII.
    const auto home = folder.path() / L"Programs\\PNJ Veltra \u00C9t\u00E9";
    fs::create_directories(home);
    const auto executable = home / "pnj-veltra.exe";
    testing::write_file(executable, "old build");
    RegistryEntry entry;
    if (c.entry_exists) {
        entry.create();
        entry.set_text(L"DisplayVersion", L"2.9.0");
    }
    if (c.install_location) {
        auto location = *c.install_location;
        if (const auto at = location.find(L"{folder}"); at != std::wstring::npos) {
            // 8 is the length of "{folder}".
            location.replace(at, 8, home.native());
        }
        if (const auto at = location.find(L"{FOLDER}"); at != std::wstring::npos) {
            std::wstring upper = home.native();
            for (auto& unit : upper) {
                // Only ASCII units are uppercased; É and é stay as they are, since the comparison
                // ignores case for ASCII only.
                unit = unit < 0x80 ? static_cast<wchar_t>(std::towupper(unit)) : unit;
            }
            location.replace(at, 8, upper);
        }
        entry.set_text(L"InstallLocation", location, c.type);
    }

    // In every case the replacement must succeed, whether the entry is missing, matches or not.
    const auto installed = install_replacement(executable, as_bytes("new build"), "3.0.0", entry.product());

    ASSERT_TRUE(installed) << installed.error();
    EXPECT_EQ(testing::read_file(executable), "new build");
    const auto version = entry.raw_value(L"DisplayVersion");
    // Without an expected version the key must still be absent, so the replacement never creates
    // an entry.
    if (!c.expected_display_version) {
        EXPECT_FALSE(version);
        return;
    }
    ASSERT_TRUE(version);
    EXPECT_EQ(version->first, static_cast<DWORD>(REG_SZ));
    // The stored value must end with its terminating NUL, since raw_value keeps every unit.
    EXPECT_EQ(version->second, *c.expected_display_version + L'\0');
}

// Each case starts from DisplayVersion 2.9.0 and only a matching folder moves it to 3.0.0; the
// long case wraps the folder in 520 quotes on each side, over 1040 units in all, past 1024, so it
// keeps 2.9.0.
INSTANTIATE_TEST_SUITE_P(
    UninstallEntry, UninstallEntryInRegistry,
    ::testing::Values(RegistryCase{"SameFolder", true, L"{folder}", REG_SZ, L"3.0.0"},
                      RegistryCase{"SameFolderQuotedInOtherCase", true, L"\"{FOLDER}\"", REG_SZ, L"3.0.0"},
                      RegistryCase{"SameFolderAsExpandableText", true, L"{folder}", REG_EXPAND_SZ, L"3.0.0"},
                      RegistryCase{"AnotherFolder", true, L"{folder} copy", REG_SZ, L"2.9.0"},
                      RegistryCase{"WithTrailingBackslash", true, L"{folder}\\", REG_SZ, L"2.9.0"},
                      RegistryCase{"NoInstallLocation", true, std::nullopt, REG_SZ, L"2.9.0"},
                      // Read in full it would match: the quotes around it are removed.
                      RegistryCase{"InstallLocationLongerThan1024Units", true,
                                   std::wstring(520, L'"') + L"{folder}" + std::wstring(520, L'"'), REG_SZ, L"2.9.0"},
                      RegistryCase{"NoEntry", false, std::nullopt, REG_SZ, std::nullopt}),
    [](const auto& info) { return info.param.name; });

// Without create no key exists, so opening gives null rather than an empty entry.
TEST(UninstallEntry, MissingEntryOpensAsNothing) {
    RegistryEntry entry;
    EXPECT_EQ(open_uninstall_entry(entry.product()), nullptr);
}

// The value comes back as UTF-8 with its quotes kept as written; the non-ASCII letter becomes its
// two UTF-8 bytes.
TEST(UninstallEntry, ReadsTheInstallLocationAsWritten) {
    RegistryEntry entry;
    entry.create();
    entry.set_text(L"InstallLocation", L"\"C:\\Users\\\u00C9lodie\\AppData\\Local\\Programs\\PNJ Veltra\"");
    const auto opened = open_uninstall_entry(entry.product());
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->install_location(), "\"C:\\Users\\\xC3\x89lodie\\AppData\\Local\\Programs\\PNJ Veltra\"");
}

}  // namespace
}  // namespace pnj::updates
