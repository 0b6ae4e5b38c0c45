// Single instance per user: an advisory lock file plus a local socket on which the running
// instance hears later launches.
#include <fcntl.h>
#include <glib-unix.h>
#include <glib.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include <nlohmann/json.hpp>

#include "platform/services.hpp"

namespace pnj::platform {
namespace {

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

// Sends the launch to the running instance and waits for its acknowledgement.
bool hand_over(const std::filesystem::path& socket_path, const std::string& message, int timeout_ms) {
    sockaddr_un address{};
    if (!fill_address(address, socket_path)) return false;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    bool delivered = false;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && same_user(fd)) {
        std::size_t sent = 0;
        while (sent < message.size()) {
            const ssize_t n = ::send(fd, message.data() + sent, message.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) break;
            sent += static_cast<std::size_t>(n);
        }
        if (sent == message.size()) {
            char reply[4] = {};
            std::size_t got = 0;
            while (got < 3) {
                const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
                if (left <= 0) break;
                pollfd waiting{fd, POLLIN, 0};
                if (::poll(&waiting, 1, static_cast<int>(left)) <= 0) break;
                const ssize_t n = ::recv(fd, reply + got, 3 - got, 0);
                if (n <= 0) break;
                got += static_cast<std::size_t>(n);
            }
            delivered = got == 3 && std::string_view(reply, 3) == "ok\n";
        }
    }
    ::close(fd);
    return delivered;
}

class LinuxSingleInstance final : public SingleInstance {
public:
    LinuxSingleInstance(int lock_fd, std::filesystem::path socket_path) : lock_fd_(lock_fd), socket_path_(std::move(socket_path)) {}

    ~LinuxSingleInstance() override {
        if (source_ != 0) g_source_remove(source_);
        if (listen_fd_ >= 0) {
            ::close(listen_fd_);
            ::unlink(socket_path_.c_str());
        }
        if (lock_fd_ >= 0) ::close(lock_fd_);  // releases the lock
    }

    void listen(std::function<void(std::vector<std::string>, std::string)> on_second_launch) override {
        if (lock_fd_ < 0) return;  // another instance holds the lock: nothing to listen for
        on_second_launch_ = std::move(on_second_launch);
        sockaddr_un address{};
        if (!fill_address(address, socket_path_)) return;
        ::unlink(socket_path_.c_str());  // left by an instance that ended without cleaning up; we hold the lock
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (fd < 0) return;
        const mode_t previous = ::umask(0077);
        const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        ::umask(previous);
        if (!bound || ::listen(fd, 8) != 0) {
            ::close(fd);
            return;
        }
        listen_fd_ = fd;
        source_ = g_unix_fd_add(fd, G_IO_IN, &LinuxSingleInstance::on_connection, this);
    }

private:
    static gboolean on_connection(gint fd, GIOCondition, gpointer data) {
        auto* self = static_cast<LinuxSingleInstance*>(data);
        const int client = ::accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) return G_SOURCE_CONTINUE;
        if (!same_user(client)) {
            ::close(client);
            return G_SOURCE_CONTINUE;
        }
        timeval limit{1, 0};
        ::setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        std::string message;
        char buffer[4096];
        while (message.size() < 1 << 20 && message.find('\n') == std::string::npos) {
            const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            message.append(buffer, static_cast<std::size_t>(n));
        }
        ::send(client, "ok\n", 3, MSG_NOSIGNAL);
        ::close(client);
        std::vector<std::string> args;
        std::string cwd;
        const auto parsed = nlohmann::json::parse(message.substr(0, message.find('\n')), nullptr, false);
        if (parsed.is_object()) {
            if (auto found = parsed.find("args"); found != parsed.end() && found->is_array())
                for (const auto& arg : *found)
                    if (arg.is_string()) args.push_back(arg.get<std::string>());
            if (auto found = parsed.find("cwd"); found != parsed.end() && found->is_string()) cwd = found->get<std::string>();
        }
        if (self->on_second_launch_) self->on_second_launch_(std::move(args), std::move(cwd));
        return G_SOURCE_CONTINUE;
    }

    int lock_fd_;
    int listen_fd_ = -1;
    guint source_ = 0;
    std::filesystem::path socket_path_;
    std::function<void(std::vector<std::string>, std::string)> on_second_launch_;
};

}  // namespace

std::expected<std::pair<SingleInstance::Outcome, std::unique_ptr<SingleInstance>>, std::string> SingleInstance::acquire(
    const std::string& identifier, const std::vector<std::string>& args, const std::string& cwd, int timeout_ms) {
    const auto lock_path = instance_path(identifier, ".lock");
    const auto socket_path = instance_path(identifier, ".sock");
    const int fd = ::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return std::unexpected(std::string("single-instance lock: ") + std::strerror(errno));
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        return std::pair{Outcome::primary, std::unique_ptr<SingleInstance>(new LinuxSingleInstance(fd, socket_path))};
    }
    ::close(fd);
    nlohmann::json message = {{"args", args}, {"cwd", cwd}};
    if (hand_over(socket_path, message.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n", timeout_ms)) {
        return std::pair{Outcome::handed_over, std::unique_ptr<SingleInstance>()};
    }
    // The lock is held by an instance that cannot be reached: carry on as a normal instance.
    return std::pair{Outcome::primary, std::unique_ptr<SingleInstance>(new LinuxSingleInstance(-1, socket_path))};
}

}  // namespace pnj::platform
