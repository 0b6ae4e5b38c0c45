// Single instance per user: an advisory lock file plus a local socket on which the running
// instance hears later launches. The socket listens from the moment the lock is taken, so a
// launch that finds the lock held always finds someone to hand over to.
#include <fcntl.h>
#include <glib-unix.h>
#include <glib.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <list>
#include <thread>

#include "platform/launch_message.hpp"
#include "platform/services.hpp"

namespace pnj::platform {
namespace {

using Clock = std::chrono::steady_clock;

// A launch sends its line at once; a connection that has not finished it by then is dropped.
constexpr guint message_deadline_ms = 5'000;
// While the lock is held, nobody listening means the holder is between taking the lock and
// listening, or between closing the socket and letting the lock go: both take moments.
constexpr auto listener_grace = std::chrono::milliseconds(1'000);
constexpr auto retry_pause = std::chrono::milliseconds(20);

std::filesystem::path runtime_folder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && *runtime && std::filesystem::path(runtime).is_absolute()) return runtime;
    return std::filesystem::temp_directory_path();
}

// Names carry the user id so the fallback folder can be shared between users.
std::filesystem::path instance_path(const std::string& identifier, const char* suffix) {
    return runtime_folder() / (identifier + "-" + std::to_string(::getuid()) + suffix);
}

bool fill_address(sockaddr_un& address, const std::filesystem::path& path) {
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    const auto text = path.string();
    if (text.size() >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, text.c_str(), text.size());
    return true;
}

bool same_user(int fd) {
    ucred peer{};
    socklen_t length = sizeof peer;
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 && peer.uid == ::getuid();
}

// Binds and listens on the instance's socket; called only while holding the lock, so a file
// left there belongs to an instance that ended without cleaning up. -1 when it cannot listen.
int listen_on(const std::filesystem::path& socket_path) {
    sockaddr_un address{};
    if (!fill_address(address, socket_path)) return -1;
    ::unlink(socket_path.c_str());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return -1;
    const mode_t previous = ::umask(0077);
    const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::umask(previous);
    // Launches made while the instance is still starting wait in this queue.
    if (!bound || ::listen(fd, SOMAXCONN) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

enum class HandOver { delivered, nobody_listening, unanswered };

// Sends the launch to the running instance and waits for its acknowledgement until `deadline`.
HandOver hand_over(const std::filesystem::path& socket_path, const std::string& message, Clock::time_point deadline) {
    sockaddr_un address{};
    if (!fill_address(address, socket_path)) return HandOver::nobody_listening;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return HandOver::nobody_listening;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return HandOver::nobody_listening;
    }
    if (!same_user(fd)) {
        ::close(fd);
        return HandOver::unanswered;
    }
    auto outcome = HandOver::nobody_listening;  // the connection closed before the answer
    const auto send_limit = std::chrono::duration_cast<std::chrono::microseconds>(deadline - Clock::now()).count();
    const timeval limit{static_cast<time_t>(std::max<long long>(send_limit, 1) / 1'000'000),
                        static_cast<suseconds_t>(std::max<long long>(send_limit, 1) % 1'000'000)};
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    std::size_t sent = 0;
    while (sent < message.size()) {
        const ssize_t n = ::send(fd, message.data() + sent, message.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) break;
        sent += static_cast<std::size_t>(n);
    }
    char reply[3] = {};
    std::size_t got = 0;
    while (sent == message.size() && got < 3) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        pollfd waiting{fd, POLLIN, 0};
        if (left <= 0 || ::poll(&waiting, 1, static_cast<int>(left)) <= 0) {
            outcome = HandOver::unanswered;
            break;
        }
        const ssize_t n = ::recv(fd, reply + got, 3 - got, 0);
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    if (got == 3) outcome = std::string_view(reply, 3) == "ok\n" ? HandOver::delivered : HandOver::unanswered;
    ::close(fd);
    return outcome;
}

class LinuxSingleInstance;

// One later launch whose line is still arriving; read as it comes, never waited for.
struct PendingLaunch {
    LinuxSingleInstance* owner = nullptr;
    int fd = -1;
    std::string received;
    guint read_source = 0;
    guint deadline_source = 0;
};

class LinuxSingleInstance final : public SingleInstance {
public:
    LinuxSingleInstance(int lock_fd, int listen_fd, std::filesystem::path socket_path)
        : lock_fd_(lock_fd), listen_fd_(listen_fd), socket_path_(std::move(socket_path)) {}

    ~LinuxSingleInstance() override {
        while (!pending_.empty()) drop(pending_.begin());
        if (accept_source_ != 0) g_source_remove(accept_source_);
        if (listen_fd_ >= 0) {
            ::close(listen_fd_);
            ::unlink(socket_path_.c_str());
        }
        if (lock_fd_ >= 0) ::close(lock_fd_);  // releases the lock, after the socket is gone
    }

    void listen(std::function<void(std::vector<std::string>, std::string)> on_second_launch) override {
        if (listen_fd_ < 0 || accept_source_ != 0) return;
        on_second_launch_ = std::move(on_second_launch);
        accept_source_ = g_unix_fd_add(listen_fd_, G_IO_IN, &LinuxSingleInstance::on_connection, this);
    }

private:
    using Pending = std::list<PendingLaunch>::iterator;

    static gboolean on_connection(gint fd, GIOCondition, gpointer data) {
        auto* self = static_cast<LinuxSingleInstance*>(data);
        for (;;) {
            const int client = ::accept4(fd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
            if (client < 0) break;
            if (!same_user(client)) {
                ::close(client);
                continue;
            }
            auto& launch = self->pending_.emplace_back();
            launch.owner = self;
            launch.fd = client;
            launch.read_source = g_unix_fd_add(client, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR),
                                               &LinuxSingleInstance::on_readable, &launch);
            launch.deadline_source = g_timeout_add(message_deadline_ms, &LinuxSingleInstance::on_deadline, &launch);
        }
        return G_SOURCE_CONTINUE;
    }

    static gboolean on_readable(gint fd, GIOCondition, gpointer data) {
        auto* launch = static_cast<PendingLaunch*>(data);
        char buffer[4096];
        for (;;) {
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return G_SOURCE_CONTINUE;
            bool complete = true;  // the other end is done
            if (n > 0) {
                launch->received.append(buffer, static_cast<std::size_t>(n));
                complete = std::memchr(buffer, '\n', static_cast<std::size_t>(n)) != nullptr ||
                           launch->received.size() >= max_launch_message_bytes;
            }
            if (!complete) continue;
            launch->read_source = 0;  // removed by returning G_SOURCE_REMOVE
            launch->owner->answer(launch);
            return G_SOURCE_REMOVE;
        }
    }

    static gboolean on_deadline(gpointer data) {
        auto* launch = static_cast<PendingLaunch*>(data);
        launch->deadline_source = 0;  // removed by returning G_SOURCE_REMOVE
        launch->owner->drop(launch->owner->find(launch));
        return G_SOURCE_REMOVE;
    }

    Pending find(const PendingLaunch* launch) {
        for (auto it = pending_.begin(); it != pending_.end(); ++it)
            if (&*it == launch) return it;
        return pending_.end();
    }

    void drop(Pending launch) {
        if (launch == pending_.end()) return;
        if (launch->read_source != 0) g_source_remove(launch->read_source);
        if (launch->deadline_source != 0) g_source_remove(launch->deadline_source);
        ::close(launch->fd);
        pending_.erase(launch);
    }

    // Acknowledges the launch, so its process ends, then hands it on. A connection closed
    // without a word was no launch.
    void answer(PendingLaunch* launch) {
        const bool said_something = !launch->received.empty();
        if (said_something) ::send(launch->fd, "ok\n", 3, MSG_NOSIGNAL | MSG_DONTWAIT);
        const std::string line = launch->received.substr(0, launch->received.find('\n'));
        drop(find(launch));
        if (!said_something) return;
        auto [args, cwd] = parse_launch(line);
        if (on_second_launch_) on_second_launch_(std::move(args), std::move(cwd));
    }

    int lock_fd_;
    int listen_fd_;
    guint accept_source_ = 0;
    std::filesystem::path socket_path_;
    std::list<PendingLaunch> pending_;
    std::function<void(std::vector<std::string>, std::string)> on_second_launch_;
};

}  // namespace

std::expected<std::pair<SingleInstance::Outcome, std::unique_ptr<SingleInstance>>, std::string> SingleInstance::acquire(
    const std::string& identifier, const std::vector<std::string>& args, const std::string& cwd, int timeout_ms) {
    const auto lock_path = instance_path(identifier, ".lock");
    const auto socket_path = instance_path(identifier, ".sock");
    const std::string message = encode_launch(args, cwd);
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    const auto unreachable_after = Clock::now() + listener_grace;
    for (;;) {
        const int fd = ::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0) return std::unexpected(std::string("single-instance lock: ") + std::strerror(errno));
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            const int listener = listen_on(socket_path);
            return std::pair{Outcome::primary, std::unique_ptr<SingleInstance>(new LinuxSingleInstance(fd, listener, socket_path))};
        }
        ::close(fd);
        const auto handed = hand_over(socket_path, message, deadline);
        if (handed == HandOver::delivered) return std::pair{Outcome::handed_over, std::unique_ptr<SingleInstance>()};
        if (handed == HandOver::unanswered || Clock::now() >= unreachable_after) break;
        // Nobody listening yet (or any more): the holder is starting or ending; look again.
        std::this_thread::sleep_for(retry_pause);
    }
    // The lock is held by an instance that cannot be reached: carry on as a normal instance.
    return std::pair{Outcome::primary, std::unique_ptr<SingleInstance>(new LinuxSingleInstance(-1, -1, socket_path))};
}

}  // namespace pnj::platform
