#pragma once
#include "net/http_client.hpp"
#include "updates/update_client.hpp"

namespace pnj::updates {

// The update client's fetch over the process's one HTTP client.
Fetch http_fetch(net::HttpClient& client);
Fetch shared_http_fetch();

}  // namespace pnj::updates
