#include "dataset.hpp"
#include "options.hpp"
#include "server.hpp"

#include <httplib.h>

#include <iostream>
#include <string_view>
#include <vector>

int main(int argc, char **argv) {
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  auto options = sim::parseOptions(args);
  if (!options) {
    std::cerr << "veltra-sim: " << options.error() << "\n";
    return 2;
  }
  if (options->help) {
    std::cout << sim::kUsage;
    return 0;
  }

  sim::Simulator simulator(sim::generateDataset(options->seed), options->seed, sim::Json(options->dataVersion),
                           options->faults);
  httplib::Server server;
  // Hangs hold a thread each; keep plenty so other requests still flow.
  server.new_task_queue = [] { return new httplib::ThreadPool(64); };
  server.set_keep_alive_max_count(1000);
  // An answer leaves in two writes (head, then body): with Nagle on, the body waits for the
  // client's delayed acknowledgement of the head, about 40 ms on every reused connection.
  server.set_tcp_nodelay(true);
  // SO_REUSEADDR alone: it binds while connections of an earlier server linger in TIME-WAIT,
  // and, unlike SO_REUSEPORT, never lets two simulators share a port.
  server.set_socket_options([](auto socket) {
    int yes = 1;
    ::setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  });
  simulator.install(server);

  const int port = options->port == 0 ? server.bind_to_any_port(options->host)
                                      : (server.bind_to_port(options->host, options->port) ? options->port : -1);
  if (port <= 0) {
    std::cerr << "veltra-sim: cannot listen on " << options->host << ":" << options->port
              << " (the port is taken, or the address is not this machine's)\n";
    return 1;
  }
  const auto host = options->host == "0.0.0.0" ? std::string("127.0.0.1") : options->host;
  const auto baseUrl = "http://" + host + ":" + std::to_string(port);
  simulator.setBaseUrl(baseUrl);
  std::cout << "listening on " << baseUrl << std::endl;
  return server.listen_after_bind() ? 0 : 1;
}
