// Win32 shell: one frameless, layered, topmost window holding the web view, and the message loop.
#include "platform/windows/shell_windows.hpp"

#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <optional>
#include <utility>

#include <pnj/build_config.hpp>

#include "base/embedded_assets.hpp"
#include "platform/services.hpp"
#include "platform/windows/missing_runtime_message.hpp"
#include "platform/windows/web_view_bridge.hpp"
#include "platform/windows/wide_text.hpp"
#if PNJ_ALLOW_PAGE_PROBE
#include "platform/windows/fake_web_view.hpp"
#endif

namespace pnj::platform {
namespace {

// Class of the shell window; registered by the first shell and reused by later ones, which accept
// ERROR_CLASS_ALREADY_EXISTS.
constexpr wchar_t window_class[] = L"PnjVeltraWindow";
// Class of the message-only window that receives wake_message and drains the main queue.
constexpr wchar_t queue_class[] = L"PnjVeltraMainQueue";
// Taken from the application range at WM_APP and above, so no system message carries the same
// number.
constexpr UINT wake_message = WM_APP + 1;
// Id of the only timer on the shell window: set by close_with_page, killed by close_now or when it
// fires.
constexpr UINT_PTR page_close_timer = 1;
// As on Linux: a page that has not answered the close request within this long is closed anyway.
constexpr UINT page_close_wait_ms = 2000;

// Work queued for the main loop. Its window lives as long as the process, so work posted after the
// shell is gone waits instead of reaching freed memory; work posted before it exists runs once it does.
struct MainQueue {
    // Guards both jobs and window, since any thread may post while the main thread drains or opens
    // the queue.
    std::mutex mutex;
    // Jobs run on the main thread in the order they were posted.
    std::deque<std::function<void()>> jobs;
    // Null until open_main_queue; while it is null, posts only queue their work and send no wake.
    HWND window = nullptr;
};
MainQueue& main_queue() {
    // A function-local static: built on first use from any thread and kept until the process
    // exits, so posting never depends on a shell existing.
    static MainQueue queue;
    return queue;
}

// Swaps the whole queue out under the lock and runs it unlocked, so a job may post more work
// without deadlock; e.g. three jobs posted together get one wake and run together, and a fourth
// posted by one of them finds the queue empty and sends a fresh wake.
void run_queued_work() {
    auto& queue = main_queue();
    std::deque<std::function<void()>> jobs;
    {
        std::lock_guard lock(queue.mutex);
        jobs.swap(queue.jobs);
    }
    for (auto& job : jobs) job();
}

// Handles only wake_message; everything else gets the default handling.
LRESULT CALLBACK queue_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == wake_message) {
        run_queued_work();
        return 0;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

// Made on the main thread by the first shell.
std::expected<void, std::string> open_main_queue() {
    auto& queue = main_queue();
    // Opened once per process; later shells reuse the same window.
    if (queue.window) return {};
    // Brace initialisation sets cbSize, the first member, and zeroes the rest.
    WNDCLASSEXW type{sizeof(type)};
    type.lpfnWndProc = &queue_procedure;
    type.hInstance = GetModuleHandleW(nullptr);
    type.lpszClassName = queue_class;
    if (!RegisterClassExW(&type) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
        return std::unexpected("the main loop's queue cannot be made: " + win32_error_text(GetLastError()));
    // HWND_MESSAGE makes it message-only: never shown, and owned by this thread, so wakes are
    // dispatched by the main thread's loops.
    HWND window = CreateWindowExW(0, queue_class, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, type.hInstance, nullptr);
    if (!window) return std::unexpected("the main loop's queue cannot be made: " + win32_error_text(GetLastError()));
    // The window is published under the lock, so a concurrent post either sees it and sends its
    // own wake, or was queued earlier and is woken just below.
    std::lock_guard lock(queue.mutex);
    queue.window = window;
    // Work posted before the queue existed sent no wake, so one is sent here for it.
    if (!queue.jobs.empty()) PostMessageW(window, wake_message, 0, 0);
    return {};
}

// Before the window exists the system DPI is used; a zero answer falls back to 96.
UINT window_dpi(HWND window) {
    const UINT dpi = window ? GetDpiForWindow(window) : GetDpiForSystem();
    return dpi ? dpi : USER_DEFAULT_SCREEN_DPI;
}

// Converts logical pixels at 96 DPI to device pixels with rounding; e.g. 800 at 144 DPI is
// MulDiv(800, 144, 96) = 1200.
int scaled(int logical, UINT dpi) { return MulDiv(logical, static_cast<int>(dpi), USER_DEFAULT_SCREEN_DPI); }

// Must be called straight after the failing call, before anything else can change the thread's
// last error.
std::unexpected<std::string> win32_failure(const char* what) { return std::unexpected(std::string(what) + ": " + win32_error_text(GetLastError())); }

// Owns the top-level window, its background brush, the web view inside it and the bridge to the
// page; build makes the window and the view, and once WM_DESTROY clears window_ the window methods
// answer closed().
class WindowsShell final : public Shell {
public:
    // bridge_ is declared after config_, so config_ is already built when the bridge receives it;
    // the bridge's drag requests call back into start_drag.
    explicit WindowsShell(ShellConfig config)
        : config_(std::move(config)), bridge_(config_, [this] { start_drag(); }) {}

    // Teardown in reverse of build: the bridge stops calling in first, the view goes before the
    // window that hosts it, and the brush is deleted only after the window that paints with it is
    // gone.
    ~WindowsShell() override {
        bridge_.detach();
        view_.reset();
        if (window_) DestroyWindow(window_);
        if (background_) DeleteObject(background_);
    }

    std::expected<void, std::string> build(const WebViewFactory& make_view) {
        // Opened first, so work posted from other threads is dispatched by this thread, including
        // during the wait for the view below.
        if (auto queue = open_main_queue(); !queue) return std::unexpected(queue.error());
        const auto& w = config_.window;
        const std::uint32_t rgb = w.background_rgb;
        // background_rgb is 0xRRGGBB; e.g. 0x1E2A38 gives red 0x1E, green 0x2A and blue 0x38.
        background_ = CreateSolidBrush(RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF));
        WNDCLASSEXW type{sizeof(type)};
        type.lpfnWndProc = &WindowsShell::procedure;
        type.hInstance = GetModuleHandleW(nullptr);
        type.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
        // The program's icon, when its resources carry one.
        type.hIcon = LoadIconW(type.hInstance, MAKEINTRESOURCEW(1));
        type.hbrBackground = background_;
        type.lpszClassName = window_class;
        if (!RegisterClassExW(&type) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return win32_failure("the window class cannot be registered");
        // Refreshed for every shell: the class keeps the brush of the first.
        const UINT dpi = window_dpi(nullptr);
        const int width = scaled(w.width, dpi);
        const int height = scaled(w.height, dpi);
        // The full screen is the fallback if the work-area query fails and leaves the rectangle
        // unchanged.
        RECT work{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
        SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
        // A popup without frame or caption; in the taskbar as the Linux window is in the task list.
        window_ = CreateWindowExW(WS_EX_LAYERED | WS_EX_TOPMOST | WS_EX_APPWINDOW, window_class, to_wide(w.title).c_str(),
                                  WS_POPUP | WS_MINIMIZEBOX | WS_SYSMENU | WS_CLIPCHILDREN,
                                  work.left + (work.right - work.left - width) / 2, work.top + (work.bottom - work.top - height) / 2,
                                  width, height, nullptr, nullptr, type.hInstance, this);
        if (!window_) return win32_failure("the window cannot be made");
        SetClassLongPtrW(window_, GCLP_HBRBACKGROUND, reinterpret_cast<LONG_PTR>(background_));
        // A layered window is drawn only once its alpha is set.
        if (!SetLayeredWindowAttributes(window_, 0, 255, LWA_ALPHA)) return win32_failure("the window's opacity cannot be set");

        // Shared with the callback so it stays valid whenever the answer comes; an empty optional
        // means no answer yet, and the expected holds the view or the failure.
        auto made = std::make_shared<std::optional<std::expected<std::unique_ptr<WebView>, WebViewFailure>>>();
        // web_view_data_folder gives an empty string when the cache root cannot be found.
        make_view(window_, bridge_.setup(web_view_data_folder()), [made](auto result) { *made = std::move(result); });
        // The view is made asynchronously; its answers come through this thread's messages.
        MSG message;
        // Pumps this thread's messages until the callback fills `made`, or GetMessageW returns 0
        // for WM_QUIT or -1 for an error.
        while (!*made && GetMessageW(&message, nullptr, 0, 0) > 0) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        // Reached when WM_QUIT or a GetMessageW error ended the wait before the answer.
        if (!*made) return std::unexpected("the web view was not made before the program was asked to end");
        if (!**made) {
            const WebViewFailure failure = (**made).error();
            // Only the missing-runtime failure shows the player a dialog; every failure is also
            // returned as text.
            if (failure.runtime_missing) tell_runtime_missing();
            return std::unexpected(failure.message);
        }
        // Unwraps the shared_ptr, the optional and the expected in turn to take the view.
        view_ = std::move(***made);
        view_->set_transparent_background();
        // Any WM_SIZE before this point found no view, so the view is fitted to the client area
        // here once.
        fit_view();
        // The bridge script comes from the embedded assets; attaching it is the last step, and its
        // result is build's result.
        auto bridge = assets::find(assets::shell_scripts(), "/bridge.js");
        if (!bridge) return std::unexpected("the command bridge script is missing");
        return bridge_.attach(*view_, std::move(bridge->body));
    }

    void run() override {
        MSG message;
        // Ends when GetMessageW returns 0 for WM_QUIT or -1 on error.
        while (GetMessageW(&message, nullptr, 0, 0) > 0) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
    // PostQuitMessage posts to the calling thread, so this ends run only when called on the main
    // thread.
    void quit() override { PostQuitMessage(0); }
    void post(std::function<void()> work) override { post_to_main_thread(std::move(work)); }

    // Becomes false once WM_DESTROY has cleared window_.
    bool has_window() const override { return window_ != nullptr; }

    std::expected<void, std::string> show() override {
        if (!window_) return closed();
        // A minimised window is restored; otherwise it is shown as it was.
        ShowWindow(window_, IsIconic(window_) ? SW_RESTORE : SW_SHOW);
        return {};
    }
    std::expected<void, std::string> hide() override {
        if (!window_) return closed();
        ShowWindow(window_, SW_HIDE);
        return {};
    }
    std::expected<void, std::string> minimize() override {
        if (!window_) return closed();
        ShowWindow(window_, SW_MINIMIZE);
        return {};
    }
    std::expected<void, std::string> unminimize() override {
        if (!window_) return closed();
        // Does nothing unless the window is minimised.
        if (IsIconic(window_)) ShowWindow(window_, SW_RESTORE);
        return {};
    }
    std::expected<void, std::string> set_always_on_top(bool on_top) override {
        if (!window_) return closed();
        // SWP_NOMOVE and SWP_NOSIZE keep place and size; only the z-order band changes.
        if (!SetWindowPos(window_, on_top ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE))
            return win32_failure("the window cannot be kept above others");
        return {};
    }
    std::expected<void, std::string> focus() override {
        if (!window_) return closed();
        if (IsIconic(window_)) ShowWindow(window_, SW_RESTORE);
        SetForegroundWindow(window_);
        // Keyboard focus is handed on to the page as well.
        if (view_) view_->focus();
        return {};
    }
    std::expected<void, std::string> close() override {
        if (!window_) return closed();
        // Unlike WM_CLOSE, this does not ask the page first.
        close_now();
        return {};
    }
    std::expected<bool, std::string> is_visible() const override {
        if (!window_) return closed();
        return IsWindowVisible(window_) != FALSE;
    }
    std::expected<bool, std::string> is_minimized() const override {
        if (!window_) return closed();
        return IsIconic(window_) != FALSE;
    }
    std::expected<Point, std::string> outer_position() const override {
        if (!window_) return closed();
        RECT frame{};
        // Screen coordinates of the outer top-left corner.
        if (!GetWindowRect(window_, &frame)) return win32_failure("the window's place cannot be read");
        return Point{frame.left, frame.top};
    }
    std::expected<Size, std::string> content_size() const override {
        if (!window_) return closed();
        RECT client{};
        if (!GetClientRect(window_, &client)) return win32_failure("the window's size cannot be read");
        // The client rectangle starts at 0, 0, so right and bottom are the width and height.
        return Size{static_cast<std::uint32_t>(client.right), static_cast<std::uint32_t>(client.bottom)};
    }
    std::expected<void, std::string> set_content_size(Size size) override {
        if (!window_) return closed();
        // A zero width or height is refused before any call to the system.
        if (size.width == 0 || size.height == 0) return std::unexpected("the window size must not be empty");
        // Frameless: the window is its client area.
        if (!SetWindowPos(window_, nullptr, 0, 0, static_cast<int>(size.width), static_cast<int>(size.height),
                          SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE))
            return win32_failure("the window cannot be resized");
        return {};
    }
    std::expected<void, std::string> move_to(Point corner) override {
        if (!window_) return closed();
        if (!SetWindowPos(window_, nullptr, corner.x, corner.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE))
            return win32_failure("the window cannot be moved");
        return {};
    }
    // Uses the work area of the monitor the window is mostly on, or the primary one if it is on
    // none; e.g. a 600-high window in a work area from 0 to 1040 goes to y = 220.
    std::expected<void, std::string> center() override {
        if (!window_) return closed();
        MONITORINFO monitor{sizeof(monitor)};
        if (!GetMonitorInfoW(MonitorFromWindow(window_, MONITOR_DEFAULTTOPRIMARY), &monitor))
            return std::unexpected("no monitor to centre the window on");
        RECT frame{};
        GetWindowRect(window_, &frame);
        const RECT& area = monitor.rcWork;
        return move_to({area.left + (area.right - area.left - (frame.right - frame.left)) / 2,
                        area.top + (area.bottom - area.top - (frame.bottom - frame.top)) / 2});
    }
    // Needs no window: one entry per monitor in enumeration order, leaving out a monitor whose
    // information cannot be read; the captureless lambda converts to the enumeration callback
    // type.
    std::expected<std::vector<WorkArea>, std::string> work_areas() const override {
        std::vector<WorkArea> areas;
        auto add = [](HMONITOR monitor, HDC, LPRECT, LPARAM list) -> BOOL {
            MONITORINFO info{sizeof(info)};
            if (GetMonitorInfoW(monitor, &info)) {
                const RECT& work = info.rcWork;
                reinterpret_cast<std::vector<WorkArea>*>(list)->push_back(
                    {work.left, work.top, work.right - work.left, work.bottom - work.top});
            }
            // TRUE keeps the enumeration going even after a skipped monitor.
            return TRUE;
        };
        if (!EnumDisplayMonitors(nullptr, nullptr, add, reinterpret_cast<LPARAM>(&areas))) return win32_failure("the monitors cannot be listed");
        return areas;
    }
    // 0 is fully transparent and 255 fully opaque; the window is layered, so this applies to all
    // of it.
    std::expected<void, std::string> set_opacity_alpha(std::uint8_t alpha) override {
        if (!window_) return closed();
        if (!SetLayeredWindowAttributes(window_, 0, alpha, LWA_ALPHA)) return win32_failure("the window opacity could not be set");
        return {};
    }

    void emit(std::string_view event, std::string payload_json) override { bridge_.emit(event, payload_json); }

private:
    static std::unexpected<std::string> closed() { return std::unexpected(std::string("main window is closed")); }

    // <cache root>/<app identifier>/WebView2, or an empty string if the cache root is unknown.
    static std::string web_view_data_folder() {
        auto root = user_cache_root();
        if (!root) return {};
        return (*root / std::string(build_config::app_identifier) / "WebView2").string();
    }

    static void tell_runtime_missing() {
        const auto language = preferred_display_language();
        // An absent display language gives the English text.
        const DialogText text = missing_runtime_message(language ? std::optional<std::string_view>(*language) : std::nullopt);
        // No owner window, since the shell window may not be shown yet; MB_SETFOREGROUND brings
        // the box in front.
        MessageBoxW(nullptr, to_wide(text.body).c_str(), to_wide(text.title).c_str(), MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
    }

    void fit_view() {
        // Called from build and on WM_SIZE; before the view exists or after the window is gone it
        // does nothing.
        if (!view_ || !window_) return;
        RECT client{};
        GetClientRect(window_, &client);
        view_->set_bounds({0, 0, static_cast<std::uint32_t>(client.right), static_cast<std::uint32_t>(client.bottom)});
    }

    // The page header's drag request: the system moves the window as if its caption were held.
    void start_drag() {
        if (!window_) return;
        // Releases the mouse capture held since the button went down, then hands the press to the
        // system as a caption click, which runs the move loop until the button is released.
        ReleaseCapture();
        SendMessageW(window_, WM_NCLBUTTONDOWN, HTCAPTION, 0);
    }

    void report(WindowEvent event) {
        if (config_.on_window_event) config_.on_window_event(event);
    }

    // Asks the page to close, so it saves what it holds (its beforeunload listeners run); once it
    // answers, the window closes if a close was asked for meanwhile.
    void ask_page_to_leave() {
        // One request at a time: page_leaving_ stays true until the page answers, and the answer
        // clears it.
        if (page_leaving_) return;
        page_leaving_ = true;
        bridge_.ask_page_to_close([this] {
            page_leaving_ = false;
            // A close asked for while waiting is carried out now; otherwise the answer only ends
            // the wait.
            if (close_when_left_) close_now();
        });
    }

    // The system's close request (Alt+F4, the taskbar): as on Linux at a session signal, the page
    // is asked first; a page that does not answer within the wait, or a second request, does not wait.
    void close_with_page() {
        // A second close request while waiting does not wait again.
        if (close_when_left_) {
            close_now();
            return;
        }
        close_when_left_ = true;
        // The timer bounds the wait: WM_TIMER closes the window after page_close_wait_ms if no
        // answer came.
        SetTimer(window_, page_close_timer, page_close_wait_ms, nullptr);
        ask_page_to_leave();
        // page_leaving_ is false here only if the answer came within the call, in which case
        // close_now has already run and this call returns at its guard.
        if (!page_leaving_) close_now();
    }

    // The session ends: the system may end the process as soon as this returns, so the page's
    // answer is awaited here, then the window closes (which writes the geometry).
    void end_session() {
        // Set first, so the page's answer, whenever it comes during the wait below, closes the
        // window.
        close_when_left_ = true;
        ask_page_to_leave();
        // GetTickCount64 does not wrap, so the deadline is a plain comparison; e.g. 1500 ms in,
        // the next wait is at most 500 ms.
        const ULONGLONG deadline = GetTickCount64() + page_close_wait_ms;
        bool loop_ending = false;
        // Stops once the window is destroyed, the page has answered, WM_QUIT has been seen or the
        // deadline passes.
        while (window_ && page_leaving_ && !loop_ending) {
            const ULONGLONG now = GetTickCount64();
            if (now >= deadline) break;
            // Sleeps until any message arrives or the time left runs out.
            MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(deadline - now), QS_ALLINPUT);
            MSG message;
            while (window_ && PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
                // The loop was asked to end: the request stays for it, and the window still closes
                // here, writing the geometry, before the session takes the process.
                if (message.message == WM_QUIT) {
                    PostQuitMessage(static_cast<int>(message.wParam));
                    loop_ending = true;
                    break;
                }
                TranslateMessage(&message);
                DispatchMessageW(&message);
            }
        }
        // page_leaving_ is still set here only after the deadline or a WM_QUIT.
        if (page_leaving_) std::fprintf(stderr, "the page did not answer the close within %u ms; closing without it\n", page_close_wait_ms);
        // Does nothing if the page's answer has already closed the window.
        close_now();
    }

    void close_now() {
        // closing_ is never cleared, so every call after the first returns here.
        if (!window_ || closing_) return;
        closing_ = true;
        // The close wait is over once the window closes, so its timer must not fire afterwards.
        KillTimer(window_, page_close_timer);
        // Reported while the window still exists, so a listener can still read its place and size.
        report(WindowEvent::close_requested);
        DestroyWindow(window_);
    }

    LRESULT handle(UINT message, WPARAM wparam, LPARAM lparam) {
        switch (message) {
            case WM_SIZE:
                // The view follows the client area, then listeners learn of the new size.
                fit_view();
                report(WindowEvent::resized);
                return 0;
            case WM_MOVE:
                report(WindowEvent::moved);
                return 0;
            case WM_WINDOWPOSCHANGED:
                // A window shown where it was made gets no WM_MOVE, yet its place is one to keep
                // (on Linux the window manager reports it at the first show).
                if (reinterpret_cast<const WINDOWPOS*>(lparam)->flags & SWP_SHOWWINDOW) report(WindowEvent::moved);
                // Passed on to DefWindowProcW, which sends WM_SIZE and WM_MOVE for this change;
                // returning 0 instead would suppress them.
                return DefWindowProcW(window_, message, wparam, lparam);
            case WM_GETMINMAXINFO: {
                auto* limits = reinterpret_cast<MINMAXINFO*>(lparam);
                const UINT dpi = window_dpi(window_);
                // The logical minimum is scaled to the window's DPI; e.g. 320 by 240 at 144 DPI is
                // 480 by 360.
                limits->ptMinTrackSize = {scaled(config_.window.min_width, dpi), scaled(config_.window.min_height, dpi)};
                return 0;
            }
            case WM_DPICHANGED: {
                // lparam holds the rectangle the system suggests for the new DPI; applying it
                // resizes the window, and the WM_SIZE that follows refits the view.
                const auto* suggested = reinterpret_cast<const RECT*>(lparam);
                SetWindowPos(window_, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                             suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
                return 0;
            }
            case WM_SETFOCUS:
                // Focus given to the frame is handed to the page, so keys reach it.
                if (view_) view_->focus();
                return 0;
            case WM_TIMER:
                // Only the close-wait timer exists; it is killed first, so it fires once.
                if (wparam == page_close_timer) {
                    KillTimer(window_, page_close_timer);
                    std::fprintf(stderr, "the page did not answer the close within %u ms; closing without it\n", page_close_wait_ms);
                    close_now();
                }
                return 0;
            case WM_CLOSE:
                // Not passed to DefWindowProcW, which would destroy the window at once without
                // asking the page.
                close_with_page();
                return 0;
            case WM_QUERYENDSESSION:
                // TRUE lets the session end; the page is asked early so its answer may be in by
                // WM_ENDSESSION. close_when_left_ stays unset, so if the session end is cancelled
                // the answer does not close the window.
                ask_page_to_leave();
                return TRUE;
            case WM_ENDSESSION:
                // wparam is nonzero only when the session really ends.
                if (wparam) end_session();
                return 0;
            case WM_DESTROY:
                // Listeners hear of it before the bridge detaches; clearing window_ makes every
                // window method answer closed(), and the quit message ends run.
                report(WindowEvent::destroyed);
                bridge_.detach();
                window_ = nullptr;
                PostQuitMessage(0);
                return 0;
            default:
                return DefWindowProcW(window_, message, wparam, lparam);
        }
    }

    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
        if (message == WM_NCCREATE) {
            // WM_NCCREATE carries the `this` passed to CreateWindowExW; it is stored in the user
            // data so later messages find the shell.
            auto* self = static_cast<WindowsShell*>(reinterpret_cast<CREATESTRUCTW*>(lparam)->lpCreateParams);
            SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
            self->window_ = window;
        }
        auto* self = reinterpret_cast<WindowsShell*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        // A message before WM_NCCREATE finds no pointer, and after WM_DESTROY window_ is null, so
        // both get only the default handling.
        if (!self || self->window_ != window) return DefWindowProcW(window, message, wparam, lparam);
        return self->handle(message, wparam, lparam);
    }

    ShellConfig config_;
    // Built from config_ and the drag callback; detached on WM_DESTROY and in the destructor.
    WebViewBridge bridge_;
    // Null until the view is made; destroyed before the window.
    std::unique_ptr<WebView> view_;
    // Set in procedure at WM_NCCREATE, before CreateWindowExW returns, and cleared at WM_DESTROY.
    HWND window_ = nullptr;
    // Deleted only in the destructor, after the window.
    HBRUSH background_ = nullptr;
    // True from a close request to the page until its answer.
    bool page_leaving_ = false;
    // Set by a close request; makes the page's answer close the window and a second request close
    // at once.
    bool close_when_left_ = false;
    // Makes close_now run only once.
    bool closing_ = false;
};

}  // namespace

// Callable from any thread; the work runs on the thread that opened the main queue. Until that
// window exists the job only waits, and open_main_queue wakes the loop for it.
void post_to_main_thread(std::function<void()> work) {
    auto& queue = main_queue();
    std::lock_guard lock(queue.mutex);
    const bool was_empty = queue.jobs.empty();
    queue.jobs.push_back(std::move(work));
    // One wake per batch: the queue is drained whole.
    if (was_empty && queue.window) PostMessageW(queue.window, wake_message, 0, 0);
}

std::expected<std::unique_ptr<Shell>, std::string> create_windows_shell(ShellConfig config, WebViewFactory make_view) {
    auto shell = std::make_unique<WindowsShell>(std::move(config));
    // On a failed build the unique_ptr destroys the half-made shell, whose destructor releases
    // what was made.
    if (auto built = shell->build(make_view); !built) return std::unexpected(built.error());
    return shell;
}

std::expected<std::unique_ptr<Shell>, std::string> Shell::create(ShellConfig config) {
#if PNJ_ALLOW_PAGE_PROBE
    // Development builds: a scripted page instead of WebView2, for runs where it cannot start (Wine).
    if (const char* script = std::getenv("PNJ_WEBVIEW_FAKE"); script && *script)
        return create_windows_shell(std::move(config), scripted_fake_web_view(script, stdout));
#endif
    // Reached when the probe is not compiled in or PNJ_WEBVIEW_FAKE is unset or empty.
    return create_windows_shell(std::move(config), webview2_web_view());
}

// argc and argv are ignored; the first element is the program as written on the command line, and
// a failure of CommandLineToArgvW gives an empty list.
std::vector<std::string> program_arguments(int, char**) {
    // The C runtime's arguments are in the ANSI code page; the wide command line holds every name.
    std::vector<std::string> arguments;
    int count = 0;
    if (LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count)) {
        for (int i = 0; i < count; ++i) arguments.push_back(to_utf8(wide[i]));
        // The array from CommandLineToArgvW is freed with LocalFree once every argument is
        // converted.
        LocalFree(wide);
    }
    return arguments;
}

}  // namespace pnj::platform
