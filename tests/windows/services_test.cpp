/*
 * Checks the platform services against the live system: the per-user configuration and cache
 * folders, the display-language tag, open_url's address check, the clipboard wrapper and the
 * global Ctrl+Alt shortcut. The clipboard and shortcut tests skip unless DISPLAY is set. They
 * drive the thread's queue with pump_messages_until, because their effects arrive only as
 * dispatched messages. clipboard_text reads the clipboard through Win32 directly, apart from the
 * wrapper, so each round trip is confirmed by a second reader.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/services.hpp"
#include "platform/windows/wide_text.hpp"
#include "pump.hpp"

namespace {

using namespace pnj::platform;

// Wine draws windows, the clipboard and keyboard input through an X display.
#define SKIP_WITHOUT_DISPLAY()                                                                  \
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X display for Wine (run under Xvfb)"

TEST(Folders, ApplicationDataRootsAreAbsoluteExistingAndDistinct) {
    const auto config = user_config_root();
    const auto cache = user_cache_root();
    ASSERT_TRUE(config) << config.error();
    ASSERT_TRUE(cache) << cache.error();
    // Both roots must be absolute paths to folders that already exist when they are returned.
    for (const auto& root : {*config, *cache}) {
        EXPECT_TRUE(root.is_absolute()) << root;
        EXPECT_TRUE(std::filesystem::is_directory(root)) << root;
    }
    // Roaming configuration must not land in the machine-local cache, or it would not follow the user.
    EXPECT_NE(*config, *cache);
}

TEST(DisplayLanguage, IsOneLanguageTag) {
    const auto language = preferred_display_language();
    ASSERT_TRUE(language);
    EXPECT_FALSE(language->empty());
    // No embedded NUL, so the string's length matches its visible text.
    EXPECT_EQ(language->find('\0'), std::string::npos);
    // Only ASCII letters, digits and hyphens are allowed: "en-US" passes, while "en_US" fails on
    // the underscore.
    EXPECT_EQ(language->find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-"),
              std::string::npos)
        << *language;
}

TEST(OpenUrl, RefusesWhatIsNotAWebAddressBeforeTheShellSeesIt) {
    // Each entry either is not an http or https address with a host, or carries a space, quote,
    // newline or leading blank.
    const char* refused[] = {
        "",
        "C:\\Windows\\System32\\calc.exe",
        "calc.exe",
        "file:///C:/Windows/win.ini",
        "javascript:alert(1)",
        "ms-settings:display",
        "http://",
        "https:///path",
        "http:/example.com",
        "https://example.com/a b",
        "https://example.com/\"x\"",
        "https://example.com/\n",
        " https://example.com/",
    };
    for (const char* url : refused) {
        auto opened = open_url(url);
        ASSERT_FALSE(opened) << url;
        // Every refusal's text must mention "http".
        EXPECT_NE(opened.error().find("http"), std::string::npos) << opened.error();
    }
}

// Returns nullopt when the clipboard cannot be opened or holds no Unicode text. Otherwise it
// returns that text converted to UTF-8.
std::optional<std::string> clipboard_text() {
    if (!::OpenClipboard(nullptr)) return std::nullopt;
    std::optional<std::string> text;
    if (HANDLE data = ::GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* wide = static_cast<const wchar_t*>(::GlobalLock(data))) {
            text = to_utf8(wide);
            ::GlobalUnlock(data);
        }
    }
    ::CloseClipboard();
    return text;
}

TEST(Clipboard, TextRoundTripsAndOutlivesTheClipboardObject) {
    SKIP_WITHOUT_DISPLAY();
    // The text ends in multi-byte UTF-8 sequences, so the conversion is exercised in both
    // directions.
    const std::string copied = "/zaap 5,-18;/travel 4,-16 \xC3\xA9\xF0\x9F\x99\x82";
    {
        auto clipboard = Clipboard::open();
        ASSERT_TRUE(clipboard) << clipboard.error();
        // Setting text twice checks that the second call replaces the first.
        ASSERT_TRUE((*clipboard)->set_text("first"));
        auto set = (*clipboard)->set_text(copied);
        ASSERT_TRUE(set) << set.error();
        EXPECT_EQ(clipboard_text(), copied);
    }
    // Checked after the wrapper is destroyed at the end of the scope: the copied text stays on the
    // clipboard.
    EXPECT_EQ(clipboard_text(), copied);
}

TEST(Clipboard, HeldByAnotherProgramReportsBusyAndLeavesItsText) {
    SKIP_WITHOUT_DISPLAY();
    auto clipboard = Clipboard::open();
    ASSERT_TRUE(clipboard) << clipboard.error();
    ASSERT_TRUE((*clipboard)->set_text("kept"));
    std::atomic<bool> opened = false;
    // A flag polled rather than std::latch, whose wait can miss its wake-up in MinGW's runtime.
    std::atomic<bool> tried = false;
    std::thread holder([&] {
        // Opening may fail; held records whether this thread must close the clipboard again.
        const bool held = ::OpenClipboard(nullptr);
        opened = true;
        while (!tried.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (held) ::CloseClipboard();
    });
    // Pumping, as the shell's loop would: the system's clipboard manager may message our window meanwhile.
    const bool holder_ready = pump_messages_until([&] { return opened.load(); });
    auto set = (*clipboard)->set_text("lost");
    // Releases the holder only after the attempt, so the set is guaranteed to meet a held
    // clipboard.
    tried = true;
    holder.join();
    // Asserted after the join so the thread is always joined, even when it never signalled.
    ASSERT_TRUE(holder_ready);
    ASSERT_FALSE(set);
    EXPECT_NE(set.error().find("busy"), std::string::npos) << set.error();
    EXPECT_EQ(clipboard_text(), "kept");
}

void press_chord(WORD key) {
    // Indexes 0 to 2 press Ctrl, Alt and the key in that order. Indexes 3 to 5 release them in
    // reverse: key, Alt, then Ctrl.
    INPUT inputs[6] = {};
    const WORD keys[3] = {VK_CONTROL, VK_MENU, key};
    for (int i = 0; i < 3; ++i) {
        inputs[i].type = INPUT_KEYBOARD;
        inputs[i].ki.wVk = keys[i];
        inputs[5 - i].type = INPUT_KEYBOARD;
        inputs[5 - i].ki.wVk = keys[i];
        inputs[5 - i].ki.dwFlags = KEYEVENTF_KEYUP;
    }
    ::SendInput(6, inputs, sizeof(INPUT));
}

TEST(GlobalShortcut, ChordCallsBackOncePerPress) {
    SKIP_WITHOUT_DISPLAY();
    int presses = 0;
    // Registered with a lowercase letter while the chord sends the virtual key 'P', so the match
    // does not depend on letter case.
    auto shortcut = GlobalShortcut::register_ctrl_alt('p', [&] { ++presses; });
    ASSERT_TRUE(shortcut) << shortcut.error();
    press_chord('P');
    EXPECT_TRUE(pump_messages_until([&] { return presses >= 1; }));
    press_chord('Q');  // not the shortcut
    press_chord('P');
    EXPECT_TRUE(pump_messages_until([&] { return presses >= 2; }));
    // Eight more rounds, at most about 200 ms at 25 ms each, give a late duplicate callback time
    // to show.
    pump_messages_until([] { return false; }, 8);  // anything late would show now
    EXPECT_EQ(presses, 2);
}

TEST(GlobalShortcut, SecondRegistrationIsRefusedWithAClearTextAndTheFirstStillWorks) {
    SKIP_WITHOUT_DISPLAY();
    int first_presses = 0;
    auto first = GlobalShortcut::register_ctrl_alt('P', [&] { ++first_presses; });
    ASSERT_TRUE(first) << first.error();
    auto second = GlobalShortcut::register_ctrl_alt('P', [] {});
    ASSERT_FALSE(second);
    EXPECT_EQ(second.error(), "Ctrl+Alt+P is already taken by another program");
    press_chord('P');
    EXPECT_TRUE(pump_messages_until([&] { return first_presses == 1; }));
    // Released with its owner: the key can be registered again.
    first->reset();
    EXPECT_TRUE(GlobalShortcut::register_ctrl_alt('P', [] {}));
}

}  // namespace
