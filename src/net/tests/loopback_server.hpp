#pragma once
#ifdef _WIN32
// The server's socket is out of reach on Windows, so its backlog is raised here instead (see
// widen_accept_backlog).
#define CPPHTTPLIB_LISTEN_BACKLOG 200
#endif
#include <httplib.h>

#ifndef _WIN32
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#include <chrono>
#include <string>
#include <string_view>
#include <thread>

namespace pnj::testing {

// An HTTP server on a free loopback port, living for one test. Register the
// routes on `http` before calling start().
class LoopbackServer {
public:
    httplib::Server http;

    LoopbackServer() {
        // Room for many parallel connections, and a short keep-alive so that
        // stopping does not wait long on connections the client keeps pooled.
        http.new_task_queue = [] { return new httplib::ThreadPool(80); };
        http.set_keep_alive_timeout(1);
        // Head and body go out as separate writes; without this, delayed
        // acknowledgements add tens of milliseconds to a body.
        http.set_tcp_nodelay(true);
    }

    void start() {
        port_ = http.bind_to_any_port("127.0.0.1");
#ifndef _WIN32
        widen_accept_backlog(port_);
#endif
        thread_ = std::thread([this] { http.listen_after_bind(); });
        // stop() is ignored until the accept loop runs, which would hang the join.
        while (!http.is_running()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    ~LoopbackServer() {
        http.stop();
        if (thread_.joinable()) {
            thread_.join();
        }
    }

    int port() const { return port_; }
    std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }
    std::string url(std::string_view path) const { return base() + std::string(path); }

private:
#ifndef _WIN32
    // The server listens with a backlog of 5: more simultaneous connections get
    // dropped and retried a second later. Listening again on the same socket
    // raises the backlog; the server does not expose its socket, so find it.
    static void widen_accept_backlog(int port) {
        for (int fd = 3; fd < 1024; ++fd) {
            sockaddr_in address{};
            socklen_t length = sizeof address;
            int listening = 0;
            socklen_t flag_length = sizeof listening;
            if (::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0 &&
                address.sin_family == AF_INET && ntohs(address.sin_port) == port &&
                ::getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &listening, &flag_length) == 0 && listening != 0) {
                ::listen(fd, SOMAXCONN);
                return;
            }
        }
    }
#endif

    int port_ = 0;
    std::thread thread_;
};

// A loopback port nothing listens on: connections are refused at once.
inline int closed_loopback_port() {
#ifdef _WIN32
    const SOCKET probe = ::socket(AF_INET, SOCK_STREAM, 0);
#else
    const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
#endif
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
#ifdef _WIN32
    ::closesocket(probe);
#else
    ::close(probe);
#endif
    return ntohs(address.sin_port);
}

}  // namespace pnj::testing
