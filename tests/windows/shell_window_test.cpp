// The Windows shell's window, its main-loop queue and its close handshake, with the fake web view
// standing in for WebView2. Run under Wine; every case but the queue's needs an X display.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/windows/fake_web_view.hpp"
#include "platform/windows/shell_windows.hpp"
#include "platform/windows/wide_text.hpp"

namespace pnj::platform {
namespace {

// Same skip rule as the services tests: the window tests need an X display for Wine.
#define SKIP_WITHOUT_DISPLAY()                                                                  \
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X display for Wine (run under Xvfb)"

// The non-ASCII character checks that the title reaches the window through the wide API.
constexpr const char* title = "PNJ Veltra · é";

// Runs the thread's messages as the shell's loop does until `done` (or a generous bound of rounds);
// a quit request stops it and stays queued for the shell's own run().
template <class Predicate>
bool pump_until(Predicate done, int rounds = 200) {
    // Each round waits at most 25 ms for input, so the default 200 rounds bound a wait at about 5
    // seconds.
    for (int round = 0; round < rounds && !done(); ++round) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 25, QS_ALLINPUT);
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT) {
                // Reposted so take_quit_request or the shell's run still sees it. Messages after
                // it are left queued.
                PostQuitMessage(static_cast<int>(message.wParam));
                return done();
            }
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
    return done();
}

// Whether the loop was asked to end; the request is taken, so the next case starts clean.
bool take_quit_request() {
    MSG message;
    // Filters on WM_QUIT alone, so other queued messages stay untouched.
    return PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE) != FALSE;
}

// One shell with its fake view, and what it reported.
struct Overlay {
    std::vector<WindowEvent> events;
    // Close answers the page gave through page_answers_close, in all and when the window was closed.
    int page_answers = 0;
    // Stays -1 until close_requested is reported.
    int page_answers_at_close = -1;
    // Points into the view handed to ready. The Overlay does not own it.
    FakeWebView* view = nullptr;
    HWND window = nullptr;
    std::unique_ptr<Shell> shell;

    // IsWindow guards against a handle whose window has already been destroyed.
    bool open() const { return window && IsWindow(window); }
    // The page answers a close request a moment later, from the main loop, as a real page does.
    void page_answers_close() {
        // Replaces any previous hook. Only the "close" request gets an answer, and that answer is
        // queued for the main loop, so it never arrives inside the post call itself.
        view->on_post = [this](const std::string& text) {
            if (text != "close") return;
            post_to_main_thread([this] {
                ++page_answers;
                view->page_posts("closed");
            });
        };
    }
    int close_requests() const {
        int count = 0;
        for (const auto& text : view->posted()) count += text == "close";
        return count;
    }
    // The window is gone, reported as closed then destroyed, and the loop ends.
    void expect_closed() {
        EXPECT_FALSE(open());
        // Compares the last two events. With fewer than two, the whole list is compared, which
        // then fails.
        EXPECT_EQ(events.size() >= 2 ? std::vector<WindowEvent>(events.end() - 2, events.end()) : events,
                  (std::vector<WindowEvent>{WindowEvent::close_requested, WindowEvent::destroyed}));
        EXPECT_FALSE(shell->has_window());
        // Also consumes the quit request, so the next case starts without one.
        EXPECT_TRUE(take_quit_request()) << "the window's end asks the loop to end";
    }
};

std::unique_ptr<Overlay> open_overlay() {
    auto overlay = std::make_unique<Overlay>();
    ShellConfig config;
    config.window.title = title;
    // The raw pointer stays valid because the Overlay lives on the heap. Recording page_answers at
    // close_requested shows whether the page had answered before the window closed.
    config.on_window_event = [target = overlay.get()](WindowEvent event) {
        target->events.push_back(event);
        if (event == WindowEvent::close_requested) target->page_answers_at_close = target->page_answers;
    };
    // The fake factory records the parent window, builds the view from the setup and hands it to
    // ready synchronously.
    auto made = create_windows_shell(std::move(config), [target = overlay.get()](void* parent, WebViewSetup setup, WebViewReady ready) {
        target->window = static_cast<HWND>(parent);
        auto view = std::make_unique<FakeWebView>(std::move(setup));
        target->view = view.get();
        ready(std::move(view));
    });
    // error() is read only when creation failed.
    EXPECT_TRUE(made) << (made ? "" : made.error());
    if (made) overlay->shell = std::move(*made);
    return overlay;
}

// Converts logical to physical pixels at the system DPI: at 144 DPI, 300 becomes 300 × 144 / 96 =
// 450.
int scaled(int logical) { return MulDiv(logical, static_cast<int>(GetDpiForSystem()), USER_DEFAULT_SCREEN_DPI); }

TEST(ShellWindow, IsAHiddenFramelessLayeredTopmostPopupHoldingTheViewOverItsClientArea) {
    SKIP_WITHOUT_DISPLAY();
    auto overlay = open_overlay();
    ASSERT_TRUE(overlay->shell);
    const HWND window = overlay->window;
    const auto style = GetWindowLongPtrW(window, GWL_STYLE);
    const auto extended = GetWindowLongPtrW(window, GWL_EXSTYLE);
    EXPECT_TRUE(style & WS_POPUP);
    EXPECT_FALSE(style & (WS_CAPTION | WS_THICKFRAME));
    EXPECT_TRUE(extended & WS_EX_LAYERED);
    EXPECT_TRUE(extended & WS_EX_TOPMOST);
    EXPECT_FALSE(IsWindowVisible(window));
    BYTE alpha = 0;
    DWORD flags = 0;
    ASSERT_TRUE(GetLayeredWindowAttributes(window, nullptr, &alpha, &flags));
    EXPECT_EQ(alpha, 255);
    EXPECT_TRUE(flags & LWA_ALPHA);
    wchar_t text[64]{};
    GetWindowTextW(window, text, 64);
    EXPECT_EQ(to_utf8(text), title);

    const auto size = overlay->shell->content_size();
    ASSERT_TRUE(size);
    // The default content is 300 by 220 logical pixels, scaled to the system DPI.
    EXPECT_EQ(size->width, static_cast<std::uint32_t>(scaled(300)));
    EXPECT_EQ(size->height, static_cast<std::uint32_t>(scaled(220)));
    EXPECT_EQ(overlay->view->navigated_to(), "app://localhost/index.html");
    EXPECT_TRUE(overlay->view->transparent());
    EXPECT_EQ(overlay->view->bounds().width, size->width);
    EXPECT_EQ(overlay->view->bounds().height, size->height);

    ASSERT_TRUE(overlay->shell->set_content_size({400, 260}));
    // set_content_size takes physical pixels: the view receives exactly 400 by 260, with no
    // scaling.
    EXPECT_EQ(overlay->view->bounds().width, 400u);
    EXPECT_EQ(overlay->view->bounds().height, 260u);
    // A zero dimension is refused.
    EXPECT_FALSE(overlay->shell->set_content_size({0, 260}));
    ASSERT_TRUE(overlay->shell->move_to({37, 41}));
    const auto corner = overlay->shell->outer_position();
    ASSERT_TRUE(corner);
    EXPECT_EQ(corner->x, 37);
    EXPECT_EQ(corner->y, 41);
    EXPECT_NE(std::find(overlay->events.begin(), overlay->events.end(), WindowEvent::moved), overlay->events.end());
    EXPECT_NE(std::find(overlay->events.begin(), overlay->events.end(), WindowEvent::resized), overlay->events.end());
    const auto areas = overlay->shell->work_areas();
    ASSERT_TRUE(areas);
    EXPECT_FALSE(areas->empty());
    ASSERT_TRUE(overlay->shell->close());
    overlay->expect_closed();
}

TEST(ShellWindow, ShowsHidesMinimisesAndTakesItsOpacityAndPlace) {
    SKIP_WITHOUT_DISPLAY();
    auto overlay = open_overlay();
    ASSERT_TRUE(overlay->shell);
    Shell& shell = *overlay->shell;
    const HWND window = overlay->window;
    // Cleared so the search below sees only the events caused by show.
    overlay->events.clear();
    ASSERT_TRUE(shell.show());
    EXPECT_EQ(shell.is_visible(), true);
    // Shown where it was made, it never moves; its place is still one to keep.
    EXPECT_NE(std::find(overlay->events.begin(), overlay->events.end(), WindowEvent::moved), overlay->events.end());
    for (std::uint8_t wanted : {std::uint8_t{77}, std::uint8_t{0}, std::uint8_t{255}}) {
        ASSERT_TRUE(shell.set_opacity_alpha(wanted));
        // Starts at 1, which differs from every wanted value, so an alpha that was never read
        // cannot pass.
        BYTE alpha = 1;
        ASSERT_TRUE(GetLayeredWindowAttributes(window, nullptr, &alpha, nullptr));
        EXPECT_EQ(alpha, wanted);
    }
    ASSERT_TRUE(shell.minimize());
    EXPECT_EQ(shell.is_minimized(), true);
    ASSERT_TRUE(shell.unminimize());
    EXPECT_EQ(shell.is_minimized(), false);
    EXPECT_EQ(shell.is_visible(), true);
    ASSERT_TRUE(shell.set_always_on_top(false));
    EXPECT_FALSE(GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_TOPMOST);
    ASSERT_TRUE(shell.set_always_on_top(true));
    EXPECT_TRUE(GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_TOPMOST);
    ASSERT_TRUE(shell.hide());
    EXPECT_EQ(shell.is_visible(), false);
    // Focus is forwarded to the view even while the window is hidden.
    const int focused = overlay->view->focus_count();
    ASSERT_TRUE(shell.focus());
    EXPECT_GT(overlay->view->focus_count(), focused);

    ASSERT_TRUE(shell.close());
    overlay->expect_closed();
    // A closed window answers every operation with an error instead of touching a dead handle.
    EXPECT_FALSE(shell.show());
    EXPECT_FALSE(shell.set_opacity_alpha(10));
    // is_visible holds an error here, not false.
    EXPECT_FALSE(shell.is_visible());
    EXPECT_FALSE(shell.content_size());
}

// The system's close request (Alt+F4, the taskbar) lets the page save before the window goes.
TEST(ShellClose, TheSystemsRequestWaitsForThePagesAnswerUnlessAskedTwice) {
    SKIP_WITHOUT_DISPLAY();
    struct Case {
        const char* name;
        void (*act)(Overlay&);
        int close_requests;
    };
    const std::vector<Case> cases{
        {"the page answers", [](Overlay& o) { o.view->page_posts("closed"); }, 1},
        {"a second request", [](Overlay& o) { PostMessageW(o.window, WM_CLOSE, 0, 0); }, 1},
        {"the page's own close button", [](Overlay& o) { ASSERT_TRUE(o.shell->close()); }, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto overlay = open_overlay();
        ASSERT_TRUE(overlay->shell);
        PostMessageW(overlay->window, WM_CLOSE, 0, 0);
        pump_until([&] { return overlay->close_requests() > 0; });
        EXPECT_EQ(overlay->close_requests(), 1);
        // Nor a foreign document's answer, nor time spent on other work, closes it.
        overlay->view->page_posts("closed", "https://example.com/");
        // Four rounds, at most about 100 ms, give a wrongly accepted answer time to take effect.
        pump_until([] { return false; }, 4);
        EXPECT_TRUE(overlay->open());
        // close_requested is reported only when the window really goes, not when the page is
        // asked.
        EXPECT_EQ(std::count(overlay->events.begin(), overlay->events.end(), WindowEvent::close_requested), 0);
        c.act(*overlay);
        pump_until([&] { return !overlay->open(); });
        EXPECT_EQ(overlay->close_requests(), c.close_requests);
        overlay->expect_closed();
    }
}

TEST(ShellClose, APageThatNeverAnswersIsClosedAfterTheWait) {
    SKIP_WITHOUT_DISPLAY();
    auto overlay = open_overlay();
    ASSERT_TRUE(overlay->shell);
    PostMessageW(overlay->window, WM_CLOSE, 0, 0);
    // The bound of 2000 rounds, about 50 seconds, only caps the test. The shell's own wait ends it
    // sooner.
    EXPECT_TRUE(pump_until([&] { return !overlay->open(); }, 2000));
    EXPECT_EQ(overlay->close_requests(), 1);
    overlay->expect_closed();
}

// Log-off: the page is asked at the query, and the window closes at the end only once it answered.
TEST(ShellClose, TheSessionsEndClosesOnceThePageAnsweredAndACancelledEndKeepsTheWindow) {
    SKIP_WITHOUT_DISPLAY();
    auto overlay = open_overlay();
    ASSERT_TRUE(overlay->shell);
    // The query allows the session to end and asks the page once.
    EXPECT_EQ(SendMessageW(overlay->window, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF), TRUE);
    EXPECT_EQ(overlay->close_requests(), 1);
    overlay->view->page_posts("closed");
    // FALSE means the log-off was cancelled, so the window stays even though the page answered.
    SendMessageW(overlay->window, WM_ENDSESSION, FALSE, ENDSESSION_LOGOFF);
    pump_until([] { return false; }, 4);
    EXPECT_TRUE(overlay->open()) << "a cancelled log-off keeps the overlay";
    EXPECT_EQ(std::count(overlay->events.begin(), overlay->events.end(), WindowEvent::close_requested), 0);

    overlay->page_answers_close();
    EXPECT_EQ(SendMessageW(overlay->window, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF), TRUE);
    // The system may end the process once this returns: the page's answer is awaited inside it.
    SendMessageW(overlay->window, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF);
    EXPECT_FALSE(overlay->open());
    // page_answers was 1 when close_requested fired: the answer, queued on the main loop, was
    // pumped inside WM_ENDSESSION's handling before the window closed.
    EXPECT_EQ(overlay->page_answers_at_close, 1);
    // At least one request from each query.
    EXPECT_GE(overlay->close_requests(), 2);
    overlay->expect_closed();
}

TEST(ShellClose, TheSessionsEndClosesTheWindowForASilentPageAndWhenTheLoopWasAskedToEnd) {
    SKIP_WITHOUT_DISPLAY();
    // In one pass the page never answers; in the other, quit was called before the session ended.
    // Both must close synchronously at WM_ENDSESSION.
    for (const bool quit_asked : {false, true}) {
        SCOPED_TRACE(quit_asked ? "the loop asked to end" : "a silent page");
        auto overlay = open_overlay();
        ASSERT_TRUE(overlay->shell);
        SendMessageW(overlay->window, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF);
        if (quit_asked) overlay->shell->quit();
        SendMessageW(overlay->window, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF);
        EXPECT_FALSE(overlay->open());
        overlay->expect_closed();
    }
}

TEST(ShellCreate, AViewThatCannotBeMadeFailsTheShellAndLeavesNoWindow) {
    SKIP_WITHOUT_DISPLAY();
    HWND parent = nullptr;
    auto made = create_windows_shell(ShellConfig{}, [&](void* window, WebViewSetup, WebViewReady ready) {
        parent = static_cast<HWND>(window);
        // false marks an ordinary failure, which shows no dialog.
        ready(std::unexpected(WebViewFailure{"the engine broke", false}));
    });
    ASSERT_FALSE(made);
    EXPECT_EQ(made.error(), "the engine broke");
    // The window made for the view is destroyed when the view fails.
    EXPECT_FALSE(IsWindow(parent));
    // Consumes any quit request so later tests start clean.
    take_quit_request();
}

// A dialog box of this process (another program under the same Wine may show one of that title).
HWND own_dialog(const wchar_t* caption) {
    struct Search {
        const wchar_t* caption;
        HWND found = nullptr;
    } search{caption};
    EnumWindows(
        [](HWND window, LPARAM data) -> BOOL {
            auto* search = reinterpret_cast<Search*>(data);
            DWORD process = 0;
            GetWindowThreadProcessId(window, &process);
            if (process != GetCurrentProcessId()) return TRUE;
            wchar_t type[16]{};
            GetClassNameW(window, type, 16);
            // "#32770" is the system dialog class, so only dialog boxes are considered.
            if (wcscmp(type, L"#32770") != 0) return TRUE;
            wchar_t text[64]{};
            GetWindowTextW(window, text, 64);
            if (wcscmp(text, search->caption) != 0) return TRUE;
            search->found = window;
            // Returning FALSE stops the enumeration at the first match.
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// The player is told in a dialog, which the program waits for before it ends.
TEST(ShellCreate, AMissingRuntimeIsToldInADialogBeforeTheShellFails) {
    SKIP_WITHOUT_DISPLAY();
    std::atomic<bool> stop = false;
    std::wstring dialog_text;
    // Polls every 20 ms for the dialog, keeps the text of the child that mentions WebView2, and
    // dismisses the dialog with OK.
    std::thread player([&] {
        while (!stop) {
            HWND dialog = own_dialog(L"PNJ Veltra");
            if (!dialog) {
                Sleep(20);
                continue;
            }
            EnumChildWindows(
                dialog,
                [](HWND child, LPARAM found) -> BOOL {
                    wchar_t text[512]{};
                    GetWindowTextW(child, text, 512);
                    if (wcsstr(text, L"WebView2")) *reinterpret_cast<std::wstring*>(found) = text;
                    return TRUE;
                },
                reinterpret_cast<LPARAM>(&dialog_text));
            PostMessageW(dialog, WM_COMMAND, IDOK, 0);
            return;
        }
    });
    auto made = create_windows_shell(ShellConfig{}, [](void*, WebViewSetup, WebViewReady ready) {
        // true marks the missing runtime, the case that must show the dialog.
        ready(std::unexpected(WebViewFailure{"the WebView2 runtime is not installed", true}));
    });
    // Set after creation returns, so the thread ends even if no dialog ever appeared.
    stop = true;
    player.join();
    take_quit_request();
    ASSERT_FALSE(made);
    EXPECT_EQ(made.error(), "the WebView2 runtime is not installed");
    EXPECT_NE(dialog_text.find(L"Microsoft Edge WebView2 Runtime"), std::wstring::npos) << to_utf8(dialog_text);
}

TEST(MainQueue, WorkPostedFromAnyThreadRunsOnTheLoopInOrder) {
    SKIP_WITHOUT_DISPLAY();
    auto overlay = open_overlay();
    ASSERT_TRUE(overlay->shell);
    const DWORD loop_thread = GetCurrentThreadId();
    std::vector<int> ran;
    std::atomic<bool> off_loop = false;
    // All 50 tasks are posted from another thread. The worker is joined before pumping, so every
    // task is already queued.
    std::thread worker([&] {
        for (int i = 0; i < 50; ++i) {
            overlay->shell->post([&, i] {
                if (GetCurrentThreadId() != loop_thread) off_loop = true;
                // ran is touched only on the loop thread, so it needs no lock. off_loop is atomic
                // in case that rule is broken.
                ran.push_back(i);
            });
        }
    });
    worker.join();
    EXPECT_TRUE(pump_until([&] { return ran.size() == 50; }));
    EXPECT_FALSE(off_loop);
    // Each task's index must match its position, so tasks run in the order they were posted.
    for (int i = 0; i < static_cast<int>(ran.size()); ++i) EXPECT_EQ(ran[i], i);
    ASSERT_TRUE(overlay->shell->close());
    overlay->expect_closed();
}

}  // namespace
}  // namespace pnj::platform
