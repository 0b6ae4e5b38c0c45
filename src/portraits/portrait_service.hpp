#pragma once
#include "base/scheme_response.hpp"
#include "net/blocking_pool.hpp"
#include "net/http_client.hpp"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace pnj::portraits {

struct PortraitContext;

struct PortraitConfig {
    std::optional<std::filesystem::path> cache_folder;  // the app cache folder; nullopt when it cannot be resolved
    std::string api_base_url;
    std::string look_renderer_base;
    std::string portrait_cache_base;
    std::string user_agent;
};

// Answers the `portrait` scheme: the disk cache first, then the look renderer
// (after the look lookup), then the portrait renderer cache; what is found, or
// that nothing exists, is stored for every later launch.
class PortraitService {
public:
    // Uses the process's shared HTTP client and blocking pool.
    explicit PortraitService(PortraitConfig config);
    PortraitService(PortraitConfig config, net::HttpClient& client, net::BlockingPool& pool);

    // Answers exactly once, from any thread (the shell posts it to its main loop);
    // a bad id (400) or a missing cache folder (500) is answered before this
    // returns. Never blocks the caller on disk or network. Requests still
    // running when the service is destroyed are answered all the same.
    void handle(std::string path, std::function<void(SchemeResponse)> respond);

private:
    std::shared_ptr<const PortraitContext> context_;
};

PortraitConfig default_portrait_config(std::optional<std::filesystem::path> cache_folder);

}  // namespace pnj::portraits
