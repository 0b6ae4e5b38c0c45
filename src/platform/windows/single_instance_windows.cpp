// Single instance per user: a named mutex marks the running instance and a named pipe, open
// from the moment the mutex is taken, carries later launches to it. The pipe answers only the
// user who made it.
#include <windows.h>
#include <sddl.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "platform/launch_message.hpp"
#include "platform/services.hpp"
#include "platform/windows/message_window_windows.hpp"
#include "platform/windows/wide_text.hpp"

namespace pnj::platform {
namespace {

using Clock = std::chrono::steady_clock;

// A launch sends its line at once; a connection that has not finished it by then is dropped.
constexpr DWORD message_deadline_ms = 5'000;
// After "ok", how long the instance waits for the launch to read it and hang up.
constexpr DWORD goodbye_deadline_ms = 1'000;
// While the mutex is held, nobody listening means the holder is between taking the mutex and
// opening the pipe, or between closing the pipe and letting the mutex go: both take moments.
constexpr auto listener_grace = std::chrono::milliseconds(1'000);
constexpr auto retry_pause = std::chrono::milliseconds(20);
constexpr UINT launches_waiting = WM_APP + 1;

struct Handle {
    HANDLE value = nullptr;
    Handle() = default;
    explicit Handle(HANDLE handle) : value(handle == INVALID_HANDLE_VALUE ? nullptr : handle) {}
    Handle(Handle&& other) noexcept : value(std::exchange(other.value, nullptr)) {}
    Handle& operator=(Handle&& other) noexcept {
        std::swap(value, other.value);
        return *this;
    }
    ~Handle() {
        if (value) ::CloseHandle(value);
    }
    explicit operator bool() const { return value != nullptr; }
};

std::expected<std::wstring, std::string> current_user_sid() {
    HANDLE token_handle = nullptr;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token_handle)) {
        return std::unexpected("cannot read the user's identity: " + win32_error_text(::GetLastError()));
    }
    Handle token(token_handle);
    DWORD length = 0;
    ::GetTokenInformation(token.value, TokenUser, nullptr, 0, &length);
    std::vector<unsigned char> buffer(length);
    if (length == 0 || !::GetTokenInformation(token.value, TokenUser, buffer.data(), length, &length)) {
        return std::unexpected("cannot read the user's identity: " + win32_error_text(::GetLastError()));
    }
    wchar_t* text = nullptr;
    if (!::ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid, &text)) {
        return std::unexpected("cannot read the user's identity: " + win32_error_text(::GetLastError()));
    }
    std::wstring sid(text);
    ::LocalFree(text);
    return sid;
}

struct InstanceNames {
    std::wstring mutex;
    std::wstring pipe;
    std::wstring user_sid;
};

// Mutex names live in the session; pipe names are machine-wide, hence the user in both.
InstanceNames instance_names(const std::string& identifier, const std::wstring& sid) {
    const std::wstring name = to_wide(identifier) + L"-" + sid;
    return {L"Local\\" + name, L"\\\\.\\pipe\\" + name, sid};
}

// Waits for an overlapped operation until `timeout_ms` or `stop`; cancels it when it did not
// finish. Gives the bytes moved, or nothing with the thread's last error set.
std::optional<DWORD> finish_io(HANDLE file, OVERLAPPED& io, BOOL started, DWORD timeout_ms, HANDLE stop = nullptr) {
    DWORD moved = 0;
    if (started) return ::GetOverlappedResult(file, &io, &moved, FALSE) ? std::optional(moved) : std::nullopt;
    if (::GetLastError() != ERROR_IO_PENDING) return std::nullopt;
    const HANDLE events[2] = {io.hEvent, stop};
    const DWORD waited = ::WaitForMultipleObjects(stop ? 2 : 1, events, FALSE, timeout_ms);
    if (waited != WAIT_OBJECT_0) {
        ::CancelIoEx(file, &io);
        ::GetOverlappedResult(file, &io, &moved, TRUE);
        ::SetLastError(waited == WAIT_TIMEOUT ? ERROR_TIMEOUT : ERROR_OPERATION_ABORTED);
        return std::nullopt;
    }
    return ::GetOverlappedResult(file, &io, &moved, FALSE) ? std::optional(moved) : std::nullopt;
}

DWORD milliseconds_until(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left <= 0 ? 0 : static_cast<DWORD>(left);
}

// Whether the process serving the pipe runs as `sid`: a pipe of that name made first by
// someone else must not receive this user's command line.
bool served_by(HANDLE pipe, const std::wstring& sid) {
    ULONG server = 0;
    if (!::GetNamedPipeServerProcessId(pipe, &server)) return false;
    Handle process(::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, server));
    HANDLE token_handle = nullptr;
    if (!process || !::OpenProcessToken(process.value, TOKEN_QUERY, &token_handle)) return false;
    Handle token(token_handle);
    DWORD length = 0;
    ::GetTokenInformation(token.value, TokenUser, nullptr, 0, &length);
    std::vector<unsigned char> buffer(length);
    if (length == 0 || !::GetTokenInformation(token.value, TokenUser, buffer.data(), length, &length)) return false;
    wchar_t* text = nullptr;
    if (!::ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid, &text)) return false;
    const bool same = sid == text;
    ::LocalFree(text);
    return same;
}

enum class HandOver { delivered, nobody_listening, unanswered };

// Sends the launch to the running instance and waits for its acknowledgement until `deadline`.
HandOver hand_over(const InstanceNames& names, const std::string& message, Clock::time_point deadline) {
    Handle pipe;
    for (;;) {
        pipe = Handle(::CreateFileW(names.pipe.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_OVERLAPPED, nullptr));
        if (pipe) break;
        const DWORD error = ::GetLastError();
        if (error == ERROR_FILE_NOT_FOUND) return HandOver::nobody_listening;
        // The instance is busy with another launch: wait for its pipe to be free again.
        if (error != ERROR_PIPE_BUSY || milliseconds_until(deadline) == 0) return HandOver::unanswered;
        ::WaitNamedPipeW(names.pipe.c_str(), std::max<DWORD>(milliseconds_until(deadline), 1));
    }
    if (!served_by(pipe.value, names.user_sid)) return HandOver::unanswered;
    // The launch the user just made may bring the running overlay to the front: Windows lets a
    // process take the foreground only when the one holding it allows it.
    if (ULONG server = 0; ::GetNamedPipeServerProcessId(pipe.value, &server)) ::AllowSetForegroundWindow(server);
    Handle event(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    OVERLAPPED io{};
    io.hEvent = event.value;
    std::size_t sent = 0;
    while (sent < message.size()) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(message.size() - sent, 64 * 1024));
        const BOOL started = ::WriteFile(pipe.value, message.data() + sent, chunk, nullptr, &io);
        const auto written = finish_io(pipe.value, io, started, milliseconds_until(deadline));
        if (!written) return ::GetLastError() == ERROR_TIMEOUT ? HandOver::unanswered : HandOver::nobody_listening;
        sent += *written;
    }
    char reply[3] = {};
    std::size_t got = 0;
    while (got < 3) {
        const BOOL started = ::ReadFile(pipe.value, reply + got, static_cast<DWORD>(3 - got), nullptr, &io);
        const auto read = finish_io(pipe.value, io, started, milliseconds_until(deadline));
        if (!read) return ::GetLastError() == ERROR_TIMEOUT ? HandOver::unanswered : HandOver::nobody_listening;
        if (*read == 0) return HandOver::nobody_listening;
        got += *read;
    }
    return std::string_view(reply, 3) == "ok\n" ? HandOver::delivered : HandOver::unanswered;
}

// The pipe's one instance, created while holding the mutex. Nothing when someone else already
// made a pipe of that name (a squatter, or a holder that stopped answering).
Handle create_pipe(const InstanceNames& names) {
    // Full access for this user only; nobody else may even connect.
    const std::wstring descriptor = L"D:P(A;;GA;;;" + names.user_sid + L")";
    PSECURITY_DESCRIPTOR security = nullptr;
    if (!::ConvertStringSecurityDescriptorToSecurityDescriptorW(descriptor.c_str(), SDDL_REVISION_1, &security, nullptr)) {
        return Handle();
    }
    SECURITY_ATTRIBUTES attributes{sizeof attributes, security, FALSE};
    Handle pipe(::CreateNamedPipeW(names.pipe.c_str(), PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED | FILE_FLAG_FIRST_PIPE_INSTANCE,
                                   PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS, 1, 4096,
                                   4096, 0, &attributes));
    ::LocalFree(security);
    return pipe;
}

class Win32SingleInstance final : public SingleInstance {
public:
    Win32SingleInstance(Handle mutex, Handle pipe)
        : mutex_(std::move(mutex)), pipe_(std::move(pipe)), stop_(::CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}

    // On the main thread: its window receives the launches the pipe's thread hears.
    std::expected<void, std::string> start() {
        auto window = MessageWindow::create([this](UINT message, WPARAM, LPARAM) {
            if (message == launches_waiting) deliver_waiting_launches();
        });
        if (!window) return std::unexpected(window.error());
        window_.emplace(std::move(*window));
        if (pipe_) serving_ = std::thread([this] { serve(); });
        return {};
    }

    ~Win32SingleInstance() override {
        ::SetEvent(stop_.value);
        if (serving_.joinable()) serving_.join();
        pipe_ = Handle();  // the pipe goes before the mutex is let go
    }

    void listen(std::function<void(std::vector<std::string>, std::string)> on_second_launch) override {
        if (on_second_launch_) return;
        on_second_launch_ = std::move(on_second_launch);
        // Launches heard since acquire() wait in the queue; they are answered on the loop, as later ones.
        ::PostMessageW(window_->handle(), launches_waiting, 0, 0);
    }

private:
    void deliver_waiting_launches() {
        if (!on_second_launch_) return;
        std::deque<std::string> lines;
        {
            std::lock_guard guard(queue_mutex_);
            lines.swap(waiting_);
        }
        for (auto& line : lines) {
            auto [args, cwd] = parse_launch(line);
            on_second_launch_(std::move(args), std::move(cwd));
        }
    }

    // The pipe's thread: one launch at a time, each read to its line, acknowledged, then queued
    // for the main thread.
    void serve() {
        Handle event(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
        for (;;) {
            OVERLAPPED io{};
            io.hEvent = event.value;
            const BOOL started = ::ConnectNamedPipe(pipe_.value, &io);
            const bool connected = ::GetLastError() == ERROR_PIPE_CONNECTED ||
                                   finish_io(pipe_.value, io, started, INFINITE, stop_.value).has_value();
            if (::WaitForSingleObject(stop_.value, 0) == WAIT_OBJECT_0) return;
            if (connected) {
                if (auto line = read_launch(event.value)) {
                    std::lock_guard guard(queue_mutex_);
                    waiting_.push_back(std::move(*line));
                }
                ::PostMessageW(window_->handle(), launches_waiting, 0, 0);
            }
            ::DisconnectNamedPipe(pipe_.value);
        }
    }

    // The launch's line, acknowledged; nothing for a connection closed without a word or too slow.
    std::optional<std::string> read_launch(HANDLE event) {
        const auto deadline = Clock::now() + std::chrono::milliseconds(message_deadline_ms);
        std::string received;
        char buffer[4096];
        for (;;) {
            OVERLAPPED io{};
            io.hEvent = event;
            const BOOL started = ::ReadFile(pipe_.value, buffer, sizeof buffer, nullptr, &io);
            const auto read = finish_io(pipe_.value, io, started, milliseconds_until(deadline), stop_.value);
            if (!read) {
                if (::GetLastError() != ERROR_BROKEN_PIPE) return std::nullopt;  // too slow, or stopping
                break;  // the other end is done
            }
            received.append(buffer, *read);
            if (std::string_view(buffer, *read).find('\n') != std::string_view::npos || received.size() >= max_launch_message_bytes) break;
        }
        if (received.empty()) return std::nullopt;
        OVERLAPPED io{};
        io.hEvent = event;
        const BOOL started = ::WriteFile(pipe_.value, "ok\n", 3, nullptr, &io);
        if (finish_io(pipe_.value, io, started, goodbye_deadline_ms, stop_.value)) {
            // Disconnecting drops what the launch has not read yet: wait for it to hang up.
            char ignored;
            io = OVERLAPPED{};
            io.hEvent = event;
            const BOOL waiting = ::ReadFile(pipe_.value, &ignored, 1, nullptr, &io);
            finish_io(pipe_.value, io, waiting, goodbye_deadline_ms, stop_.value);
        }
        return received.substr(0, received.find('\n'));
    }

    Handle mutex_;
    Handle pipe_;
    std::optional<MessageWindow> window_;
    Handle stop_;
    std::thread serving_;
    std::mutex queue_mutex_;
    std::deque<std::string> waiting_;
    std::function<void(std::vector<std::string>, std::string)> on_second_launch_;
};

}  // namespace

std::expected<std::pair<SingleInstance::Outcome, std::unique_ptr<SingleInstance>>, std::string> SingleInstance::acquire(
    const std::string& identifier, const std::vector<std::string>& args, const std::string& cwd, int timeout_ms) {
    const auto sid = current_user_sid();
    if (!sid) return std::unexpected("single-instance lock: " + sid.error());
    const auto names = instance_names(identifier, *sid);
    const std::string message = encode_launch(args, cwd);
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    const auto unreachable_after = Clock::now() + listener_grace;
    Handle mutex;
    for (;;) {
        mutex = Handle(::CreateMutexW(nullptr, FALSE, names.mutex.c_str()));
        if (!mutex) return std::unexpected("single-instance lock: " + win32_error_text(::GetLastError()));
        if (::GetLastError() != ERROR_ALREADY_EXISTS) break;
        mutex = Handle();  // looked again next time: the holder may end meanwhile
        const auto handed = hand_over(names, message, deadline);
        if (handed == HandOver::delivered) return std::pair{Outcome::handed_over, std::unique_ptr<SingleInstance>()};
        if (handed == HandOver::unanswered || Clock::now() >= unreachable_after) {
            // Held by an instance that cannot be reached: carry on as a normal instance, and
            // listen if that one has no pipe open.
            mutex = Handle(::CreateMutexW(nullptr, FALSE, names.mutex.c_str()));
            break;
        }
        // Nobody listening yet (or any more): the holder is starting or ending; look again.
        std::this_thread::sleep_for(retry_pause);
    }
    auto instance = std::make_unique<Win32SingleInstance>(std::move(mutex), create_pipe(names));
    if (auto started = instance->start(); !started) return std::unexpected("single-instance lock: " + started.error());
    return std::pair{Outcome::primary, std::unique_ptr<SingleInstance>(std::move(instance))};
}

}  // namespace pnj::platform
