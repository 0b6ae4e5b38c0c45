/*
 * Backs the uninstall entry with a per-user registry key on Windows. `open_uninstall_entry` opens
 * the key and hands it to `RegistryUninstallEntry`, which owns it until destruction and reads
 * InstallLocation or writes DisplayVersion through it.
 */
#include "updates/uninstall_entry.hpp"

#include <windows.h>

#include "platform/windows/wide_text.hpp"

namespace pnj::updates {
namespace {

// The trailing backslash lets the product name be appended directly as the subkey.
constexpr std::wstring_view uninstall_root = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
// Longer values are not a folder this installer wrote.
constexpr DWORD max_install_location_units = 1024;

class RegistryUninstallEntry final : public UninstallEntry {
public:
    explicit RegistryUninstallEntry(HKEY key) : key_(key) {}
    // The key closes exactly once because copying is deleted and the handle is never handed out.
    ~RegistryUninstallEntry() override { ::RegCloseKey(key_); }
    RegistryUninstallEntry(const RegistryUninstallEntry&) = delete;
    RegistryUninstallEntry& operator=(const RegistryUninstallEntry&) = delete;

    std::optional<std::string> install_location() override {
        // The extra unit leaves room for the terminating NUL, and `bytes` tells the call the
        // buffer's size in bytes.
        wchar_t value[max_install_location_units + 1];
        DWORD bytes = sizeof(value);
        // RegGetValueW NUL-terminates, refuses what does not fit instead of cutting it, and
        // reads an expandable text expanded, as REG_SZ.
        if (::RegGetValueW(key_, nullptr, L"InstallLocation", RRF_RT_REG_SZ, nullptr, value, &bytes) != ERROR_SUCCESS) {
            return std::nullopt;
        }
        return platform::to_utf8(std::wstring_view(value));
    }

    std::expected<void, std::string> set_display_version(std::string_view version) override {
        const auto text = platform::to_wide(version);
        // REG_SZ data includes its terminating NUL and is sized in bytes. For "1.2.3" that is (5 +
        // 1) × 2 = 12 bytes.
        const auto bytes = static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t));
        const auto status = ::RegSetValueExW(key_, L"DisplayVersion", 0, REG_SZ,
                                             reinterpret_cast<const BYTE*>(text.c_str()), bytes);
        if (status != ERROR_SUCCESS) {
            return std::unexpected("cannot write DisplayVersion: " + platform::win32_error_text(static_cast<DWORD>(status)));
        }
        return {};
    }

private:
    HKEY key_;
};

}  // namespace

std::unique_ptr<UninstallEntry> open_uninstall_entry(std::string_view product_name) {
    const auto name = std::wstring(uninstall_root) + platform::to_wide(product_name);
    HKEY key = nullptr;
    // The key is opened with only query and set rights. A missing key or refused access gives no
    // entry, the same answer as a system without entries.
    if (::RegOpenKeyExW(HKEY_CURRENT_USER, name.c_str(), 0, KEY_QUERY_VALUE | KEY_SET_VALUE, &key) != ERROR_SUCCESS) {
        return nullptr;
    }
    return std::make_unique<RegistryUninstallEntry>(key);
}

}  // namespace pnj::updates
