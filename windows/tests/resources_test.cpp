/*
 * Checks that the test executable's own embedded resources agree with the build: version
 * information, the application icon group and the manifest. Helpers find the running module's path
 * and view raw resource bytes. The VersionInformation fixture loads the whole version block in
 * SetUp, and its text helper and the test body query that block. The icon and manifest tests read
 * their resources directly, and the manifest test also checks that Windows applied the manifest's
 * code-page setting.
 */
#include <algorithm>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <windows.h>

#include <gtest/gtest.h>
#include <pnj/build_config.hpp>

#include "resource_ids.h"

namespace {

// The buffer holds 32768 wide characters, the longest extended path; resizing to the returned
// count drops the unused nul padding, and a failed call returns 0, leaving an empty string.
std::wstring own_path() {
    std::wstring path(32768, L'\0');
    path.resize(::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size())));
    return path;
}

// Resource types are small integers in a pointer; the W and A forms name the same type.
std::string_view resource_bytes(const char* type, const wchar_t* name) {
    // A null module handle means the running executable itself.
    const HRSRC found = ::FindResourceW(nullptr, name, reinterpret_cast<const wchar_t*>(type));
    if (found == nullptr) {
        // An absent resource yields an empty view, so the callers' checks fail instead of reading
        // through a null pointer.
        return {};
    }
    const HGLOBAL loaded = ::LoadResource(nullptr, found);
    // The view points straight into the loaded image, so nothing is copied or freed.
    return {static_cast<const char*>(::LockResource(loaded)), ::SizeofResource(nullptr, found)};
}

// Copies byte by byte, so this is only right for ASCII text.
std::wstring widen(std::string_view ascii) { return std::wstring(ascii.begin(), ascii.end()); }

// The build's version as VERSIONINFO's four numbers: major.minor.patch.0.
std::vector<WORD> version_numbers(std::string_view version) {
    std::vector<WORD> numbers;
    std::size_t at = 0;
    for (int part = 0; part < 3; ++part) {
        numbers.push_back(static_cast<WORD>(std::stoi(std::string(version.substr(at)))));
        at = version.find_first_of(".-+", at) + 1;
    }
    numbers.push_back(0);
    return numbers;
}

class VersionInformation : public ::testing::Test {
protected:
    void SetUp() override {
        const auto path = own_path();
        DWORD ignored = 0;
        // A size of 0 means there is no VERSIONINFO resource; the fatal assert then skips the test
        // body.
        block.resize(::GetFileVersionInfoSizeW(path.c_str(), &ignored));
        ASSERT_FALSE(block.empty()) << "no version information";
        ASSERT_TRUE(::GetFileVersionInfoW(path.c_str(), 0, static_cast<DWORD>(block.size()), block.data()));
    }

    std::wstring text(const wchar_t* name) {
        wchar_t* value = nullptr;
        UINT length = 0;
        // Only this one language-and-code-page block is searched, so strings kept under any other
        // block read as "(missing)".
        const auto key = std::wstring(L"\\StringFileInfo\\040904B0\\") + name;
        if (!::VerQueryValueW(block.data(), key.c_str(), reinterpret_cast<void**>(&value), &length) || length == 0) {
            return L"(missing)";
        }
        // The reported length counts the terminating nul, which is dropped here.
        return std::wstring(value, length - 1);
    }

    std::vector<char> block;
};

TEST_F(VersionInformation, CarriesTheBuildsVersionAndProduct) {
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(::VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    const auto expected = version_numbers(pnj::build_config::version);
    // Each DWORD packs two parts, the higher-order part in the high word: major.minor in MS,
    // patch.build in LS.
    EXPECT_EQ((std::vector<WORD>{HIWORD(fixed->dwFileVersionMS), LOWORD(fixed->dwFileVersionMS),
                                 HIWORD(fixed->dwFileVersionLS), LOWORD(fixed->dwFileVersionLS)}),
              expected);
    EXPECT_EQ(fixed->dwProductVersionMS, fixed->dwFileVersionMS);
    EXPECT_EQ(fixed->dwProductVersionLS, fixed->dwFileVersionLS);
    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));
    // The prerelease flag must be set exactly when the version has a hyphen, as in "1.4.2-beta".
    EXPECT_EQ((fixed->dwFileFlags & VS_FF_PRERELEASE) != 0, std::string_view(pnj::build_config::version).contains('-'));

    EXPECT_EQ(text(L"ProductVersion"), widen(pnj::build_config::version));
    EXPECT_EQ(text(L"FileVersion"), widen(pnj::build_config::version));
    EXPECT_EQ(text(L"ProductName"), widen(pnj::build_config::product_name));
    EXPECT_EQ(text(L"OriginalFilename"), L"pnj-veltra.exe");
}

TEST(Icon, HoldsEverySizeWindowsPicksFrom) {
    // A group icon resource: a 6-byte header, then one 14-byte entry per image (width first, 0 for 256).
    const auto group = resource_bytes(RT_GROUP_ICON, MAKEINTRESOURCEW(PNJ_ICON_APPLICATION));
    ASSERT_GE(group.size(), 6u);
    // The image count is a little-endian 16-bit value at bytes 4 and 5; six images make the group
    // 6 + 14*6 = 90 bytes.
    const auto count = static_cast<unsigned char>(group[4]) | (static_cast<unsigned char>(group[5]) << 8);
    ASSERT_EQ(group.size(), 6u + 14u * count);
    std::set<int> widths;
    for (int i = 0; i < count; ++i) {
        const int width = static_cast<unsigned char>(group[6 + 14 * i]);
        widths.insert(width == 0 ? 256 : width);
    }
    EXPECT_EQ(widths, (std::set<int>{16, 24, 32, 48, 64, 256}));

    for (const int size : {16, 32, 256}) {
        // LoadImageW picks the closest image in the group, so each requested size must load.
        const auto icon = static_cast<HICON>(::LoadImageW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(PNJ_ICON_APPLICATION),
                                                          IMAGE_ICON, size, size, LR_DEFAULTCOLOR));
        EXPECT_NE(icon, nullptr) << size;
        ::DestroyIcon(icon);
    }
}

TEST(Manifest, AsksForTheUsersRightsPerMonitorScaleCommonControlsAndUtf8) {
    // Resource ID 1 is the manifest Windows reads when it starts an executable.
    const auto manifest = resource_bytes(RT_MANIFEST, MAKEINTRESOURCEW(1));
    for (const auto* expected : {R"(level="asInvoker")", "PerMonitorV2", "true/pm", ">UTF-8<",
                                 R"(name="Microsoft.Windows.Common-Controls" version="6.0.0.0")"}) {
        // This is a plain substring search over the raw manifest bytes.
        EXPECT_TRUE(manifest.contains(expected)) << expected;
    }
    // The system read it: narrow calls take UTF-8.
    EXPECT_EQ(::GetACP(), static_cast<UINT>(CP_UTF8));
}

}  // namespace
