/*
 * Answers portrait requests by NPC id. handle checks the path and the cache folder on the caller's
 * thread, then posts the rest to the blocking pool. There a stored picture or missing marker
 * answers at once; otherwise the look is looked up, the look renderer is tried, and the portrait
 * renderer cache is the fallback. A found picture is stored and served, a not-found from the last
 * source leaves a marker, and a failed fetch is answered without storing anything. Every step
 * shares one immutable PortraitContext through a shared_ptr, so config, client and pool reach each
 * callback without the service.
 */
#include "portraits/portrait_service.hpp"

#include "portraits/fetch_image.hpp"
#include "portraits/portrait_cache.hpp"
#include "portraits/portrait_rules.hpp"

#include <pnj/build_config.hpp>

#include <system_error>

namespace pnj::portraits {

// Holds everything a request needs after handle returns. The config is copied in, but client and
// pool are only referenced, so both must outlive every request still in flight, including requests
// that outlive the service.
struct PortraitContext {
    PortraitConfig config;
    net::HttpClient& client;
    net::BlockingPool& pool;

    // Builds a GET for any of the three sources; the User-Agent header is added only when the
    // config gives a non-empty one.
    net::HttpRequest request(std::string url) const {
        net::HttpRequest request{.url = std::move(url)};
        if (!config.user_agent.empty()) {
            request.headers.emplace_back("User-Agent", config.user_agent);
        }
        return request;
    }
};

namespace {

// The callbacks below capture this shared context, never the service, so a
// request outliving the service is still answered.
using Context = std::shared_ptr<const PortraitContext>;
using Respond = std::function<void(SchemeResponse)>;
using ImageDone = std::function<void(ImageResult)>;

// A look lookup body is a small JSON object; this only bounds a hostile source.
constexpr std::size_t max_look_answer_bytes = 2'097'152;

// The last source: its result, whether picture, not-found or error text, goes to done unchanged
// and so becomes the final outcome.
void fetch_from_portrait_cache(const Context& context, const std::string& id, ImageDone done) {
    fetch_image(context->client, context->request(portrait_cache_url(context->config.portrait_cache_base, id)),
                std::move(done));
}

// The look renderer first (after the look lookup), then the portrait renderer
// cache; only the latter's errors count.
void fetch_portrait(const Context& context, const std::string& id, ImageDone done) {
    // The lookup body is capped on its own because it is read whole and parsed by look_from_body
    // rather than passed through fetch_image.
    auto lookup = context->request(look_lookup_url(context->config.api_base_url, id));
    lookup.body_limit = net::BodyLimit{.max_bytes = max_look_answer_bytes, .error = "look answer too large"};
    context->client.get(std::move(lookup), [context, id, done = std::move(done)](net::HttpResult answer) {
        // A transport failure or a 4xx/5xx status counts as no look; a 404 from the lookup, for
        // example, goes straight to the portrait renderer cache without a render request.
        const bool answered = answer && !(answer->status >= 400 && answer->status <= 599);
        const auto look = answered ? look_from_body(answer->body) : std::nullopt;
        if (!look) {
            fetch_from_portrait_cache(context, id, done);
            return;
        }
        fetch_image(context->client, context->request(look_renderer_url(context->config.look_renderer_base, *look)),
                    [context, id, done](ImageResult rendered) {
                        // rendered holds either an error or an optional picture; a not-found and
                        // an error both fall through to the cache, so renderer errors never reach
                        // the caller.
                        if (rendered && rendered->has_value()) {
                            done(std::move(rendered));
                            return;
                        }
                        fetch_from_portrait_cache(context, id, done);
                    });
    });
}

// Storing failures never change the answer.
void store_and_answer(const std::string& id, const PortraitFiles& files, std::optional<std::string> picture,
                      const Respond& respond) {
    // Folder errors are dropped: the stores below may then fail, but respond is still called with
    // the fetched outcome.
    std::error_code ignored;
    std::filesystem::create_directories(files.folder, ignored);
    if (picture) {
        (void)store_picture(files, id, *picture);
        respond(picture_response(std::move(*picture)));
    } else {
        (void)store_missing_marker(files);
        respond(no_portrait_response());
    }
}

// Runs on a blocking thread.
void answer_from_cache_or_fetch(const Context& context, const std::string& id, const Respond& respond) {
    // handle refuses every request when the config has no cache folder, so cache_folder holds a
    // value here.
    const auto files = portrait_files(*context->config.cache_folder, id);
    // The picture is checked before the marker, so when both exist the picture wins.
    if (auto bytes = read_cached_picture(files.picture)) {
        respond(picture_response(std::move(*bytes)));
        return;
    }
    if (has_missing_marker(files.marker)) {
        respond(no_portrait_response());
        return;
    }
    // context, files and respond are copied into the callback because this function returns before
    // the fetch completes.
    fetch_portrait(context, id, [context, id, files, respond](ImageResult result) {
        if (!result) {
            respond(fetch_failed_response());  // not remembered: the next request tries again
            return;
        }
        // Storing is posted back to the blocking pool so disk writes run there, not on the thread
        // that delivered the fetch result; result holds an optional picture, empty for not-found.
        context->pool.post([id, files, respond, picture = std::move(*result)]() mutable {
            store_and_answer(id, files, std::move(picture), respond);
        });
    });
}

}  // namespace

PortraitService::PortraitService(PortraitConfig config)
    : PortraitService(std::move(config), net::shared_http_client(), net::shared_blocking_pool()) {}

PortraitService::PortraitService(PortraitConfig config, net::HttpClient& client, net::BlockingPool& pool)
    : context_(std::make_shared<const PortraitContext>(
          PortraitContext{.config = std::move(config), .client = client, .pool = pool})) {}

// The id and cache-folder checks run synchronously, so those refusals are answered before handle
// returns; everything touching disk or network is posted.
void PortraitService::handle(std::string path, std::function<void(SchemeResponse)> respond) {
    auto id = portrait_id_from_path(path);
    if (!id) {
        respond(bad_id_response());
        return;
    }
    if (!context_->config.cache_folder) {
        respond(no_cache_folder_response());
        return;
    }
    // The lambda copies context_, not this, so the posted work keeps the context alive after the
    // service is destroyed.
    context_->pool.post([context = context_, id = std::move(*id), respond = std::move(respond)] {
        answer_from_cache_or_fetch(context, id, respond);
    });
}

// Takes the three source bases from build_config and the user agent from the HTTP client's default
// options; a nullopt cache_folder makes every valid request answer with no_cache_folder_response.
PortraitConfig default_portrait_config(std::optional<std::filesystem::path> cache_folder) {
    return PortraitConfig{
        .cache_folder = std::move(cache_folder),
        .api_base_url = std::string(build_config::api_base_url),
        .look_renderer_base = std::string(build_config::look_renderer_base),
        .portrait_cache_base = std::string(build_config::portrait_cache_base),
        .user_agent = net::default_client_options().user_agent,
    };
}

}  // namespace pnj::portraits
