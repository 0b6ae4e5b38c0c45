// The per-user installer, run silently as a person or a deployment tool would: what it leaves,
// what the overlay's own update changes in it, and what the uninstaller takes away.
#include <chrono>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

#include <windows.h>

#include <shlobj.h>

#include <gtest/gtest.h>
#include <pnj/build_config.hpp>

#include "platform/windows/wide_text.hpp"
#include "updates/install_replacement.hpp"
#include "updates/update_task.hpp"

namespace {

namespace fs = std::filesystem;
using pnj::platform::to_utf8;
using pnj::platform::to_wide;

const std::wstring product = to_wide(pnj::build_config::product_name);
const std::wstring uninstall_key = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + product;
const std::wstring run_key = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";

fs::path known_folder(REFKNOWNFOLDERID id) {
    wchar_t* path = nullptr;
    fs::path folder;
    if (::SHGetKnownFolderPath(id, 0, nullptr, &path) == S_OK) {
        folder = path;
    }
    ::CoTaskMemFree(path);
    return folder;
}

std::optional<std::wstring> text_value(const std::wstring& key, const wchar_t* name) {
    wchar_t value[2048];
    DWORD bytes = sizeof(value);
    if (::RegGetValueW(HKEY_CURRENT_USER, key.c_str(), name, RRF_RT_REG_SZ, nullptr, value, &bytes) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    return std::wstring(value);
}

std::optional<DWORD> number_value(const std::wstring& key, const wchar_t* name) {
    DWORD value = 0;
    DWORD bytes = sizeof(value);
    if (::RegGetValueW(HKEY_CURRENT_USER, key.c_str(), name, RRF_RT_REG_DWORD, nullptr, &value, &bytes) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    return value;
}

bool key_exists(const std::wstring& key) {
    HKEY opened = nullptr;
    if (::RegOpenKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, KEY_READ, &opened) != ERROR_SUCCESS) {
        return false;
    }
    ::RegCloseKey(opened);
    return true;
}

// Runs a command line to its end; its exit code, or nothing when it could not start.
std::optional<DWORD> run(std::wstring line) {
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    if (!::CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
        return std::nullopt;
    }
    ::WaitForSingleObject(process.hProcess, 120000);
    DWORD code = 0;
    ::GetExitCodeProcess(process.hProcess, &code);
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    return code;
}

// The uninstaller copies itself aside and returns at once; its copy does the work. Waits until
// the entry is gone; the deadline only keeps a broken run from hanging.
void wait_for_uninstall() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(90);
    while (key_exists(uninstall_key) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    // The copy removes the files after the entry; let it end.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
}

class Installer : public ::testing::Test {
protected:
    void SetUp() override {
        installer = pnj::updates::current_executable_path().parent_path() / "pnj-veltra-setup.exe";
        ASSERT_TRUE(fs::exists(installer)) << installer.string();
        home = known_folder(FOLDERID_LocalAppData) / "Programs" / product;
        executable = home / "pnj-veltra.exe";
        shortcut = known_folder(FOLDERID_Programs) / (product + L".lnk");
        settings = known_folder(FOLDERID_RoamingAppData) / pnj::build_config::app_identifier;
        cache = known_folder(FOLDERID_LocalAppData) / pnj::build_config::app_identifier;
        ASSERT_FALSE(key_exists(uninstall_key)) << "an earlier run left the product installed";
    }

    void TearDown() override {
        // Whatever a failed case left behind must not meet the next one.
        if (const auto quiet = text_value(uninstall_key, L"QuietUninstallString")) {
            run(*quiet + L" /PURGE");
            wait_for_uninstall();
        }
        std::error_code ignored;
        fs::remove_all(settings, ignored);
        fs::remove_all(cache, ignored);
    }

    void install(const std::wstring& switches = L"") {
        ASSERT_EQ(run(L"\"" + installer.native() + L"\" /S" + switches), 0u);
    }

    // Uninstalls with the command the entry gives for a quiet removal, as a tool would.
    void uninstall(const std::wstring& switches = L"") {
        const auto quiet = text_value(uninstall_key, L"QuietUninstallString");
        ASSERT_TRUE(quiet);
        ASSERT_EQ(run(*quiet + switches), 0u);
        wait_for_uninstall();
    }

    fs::path installer, home, executable, shortcut, settings, cache;
};

TEST_F(Installer, SilentInstallGivesTheProgramItsShortcutAndTheUninstallEntry) {
    install();

    EXPECT_TRUE(fs::exists(executable));
    EXPECT_TRUE(fs::exists(home / "WebView2Loader.dll"));
    EXPECT_TRUE(fs::exists(home / "uninstall.exe"));
    EXPECT_TRUE(fs::exists(shortcut));
    EXPECT_EQ(text_value(uninstall_key, L"InstallLocation"), home.native());
    EXPECT_EQ(text_value(uninstall_key, L"DisplayVersion"), to_wide(pnj::build_config::version));
    EXPECT_EQ(text_value(uninstall_key, L"DisplayName"), product);
    EXPECT_EQ(text_value(uninstall_key, L"DisplayIcon"), executable.native() + L",0");
    EXPECT_EQ(text_value(uninstall_key, L"UninstallString"), L"\"" + (home / "uninstall.exe").native() + L"\"");
    EXPECT_EQ(text_value(uninstall_key, L"QuietUninstallString"), L"\"" + (home / "uninstall.exe").native() + L"\" /S");
    EXPECT_EQ(number_value(uninstall_key, L"NoModify"), 1u);
    EXPECT_EQ(number_value(uninstall_key, L"NoRepair"), 1u);
    // Start at log-in only when asked.
    EXPECT_FALSE(text_value(run_key, product.c_str()));
}

TEST_F(Installer, UpdateOfTheInstalledExecutableRecordsItsVersionInTheEntry) {
    install();
    const auto before = fs::file_size(executable);

    // The overlay's own update step, run against the installed program.
    const std::string new_build = "new build 99.0.0";
    const auto installed = pnj::updates::install_replacement(
        executable, {reinterpret_cast<const std::uint8_t*>(new_build.data()), new_build.size()}, "99.0.0",
        pnj::build_config::product_name);
    ASSERT_TRUE(installed) << installed.error();

    EXPECT_EQ(fs::file_size(executable), new_build.size());
    EXPECT_EQ(fs::file_size(pnj::updates::old_executable_path(executable)), before);
    EXPECT_EQ(text_value(uninstall_key, L"DisplayVersion"), L"99.0.0");

    // The executable set aside by the update goes with the rest.
    uninstall();
    EXPECT_FALSE(fs::exists(home));
}

TEST_F(Installer, SilentUninstallLeavesNothingButTheUsersSettings) {
    install(L" /STARTUP");
    EXPECT_EQ(text_value(run_key, product.c_str()), L"\"" + executable.native() + L"\"");
    fs::create_directories(settings);
    std::ofstream(settings / "settings.json") << "{}";
    fs::create_directories(cache / "portraits-256");
    std::ofstream(cache / "catalog.json") << "{}";

    uninstall();

    EXPECT_FALSE(fs::exists(home));
    EXPECT_FALSE(fs::exists(shortcut));
    EXPECT_FALSE(key_exists(uninstall_key));
    EXPECT_FALSE(text_value(run_key, product.c_str()));
    EXPECT_FALSE(fs::exists(cache));
    EXPECT_TRUE(fs::exists(settings / "settings.json"));
}

TEST_F(Installer, UninstallAskedToPurgeRemovesTheSettingsToo) {
    install();
    fs::create_directories(settings);
    std::ofstream(settings / "settings.json") << "{}";

    uninstall(L" /PURGE");

    EXPECT_FALSE(fs::exists(home));
    EXPECT_FALSE(fs::exists(settings));
}

TEST_F(Installer, InstallingAgainWithoutTheStartupChoiceStopsTheStartAtLogIn) {
    install(L" /STARTUP");
    ASSERT_TRUE(text_value(run_key, product.c_str()));
    install();
    EXPECT_FALSE(text_value(run_key, product.c_str()));
    EXPECT_EQ(text_value(uninstall_key, L"InstallLocation"), home.native());
}

}  // namespace
