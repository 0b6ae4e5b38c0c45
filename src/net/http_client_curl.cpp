#include "net/http_client.hpp"

#include "base/ascii_text.hpp"

#include <curl/curl.h>

#include <pnj/build_config.hpp>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <deque>
#include <future>
#include <mutex>
#include <string_view>
#include <thread>

namespace pnj::net {

namespace {

constexpr std::string_view stopped_error = "HTTP client stopped";
// A body skipped by a head check is drained up to this size so the connection
// can be reused; a longer one is cut off instead.
constexpr std::size_t skipped_body_drain = 64 * 1024;

std::optional<std::uint64_t> parse_length(std::string_view text) {
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size() || text.empty()) {
        return std::nullopt;
    }
    return value;
}

// "HTTP/1.1 404 Not Found" -> 404
std::optional<long> parse_status_line(std::string_view line) {
    if (!line.starts_with("HTTP/")) {
        return std::nullopt;
    }
    const auto space = line.find(' ');
    if (space == std::string_view::npos) {
        return std::nullopt;
    }
    const auto rest = line.substr(space + 1);
    long status = 0;
    const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), status);
    if (error != std::errc{} || end == rest.data()) {
        return std::nullopt;
    }
    return status;
}

std::optional<std::string_view> header_value(const Headers& headers, std::string_view name) {
    for (const auto& [key, value] : headers) {
        if (equals_ignoring_ascii_case(key, name)) {
            return value;
        }
    }
    return std::nullopt;
}

struct Transfer {
    HttpRequest request;
    HttpCallback done;
    CURL* easy = nullptr;
    curl_slist* request_headers = nullptr;
    char error_buffer[CURL_ERROR_SIZE] = {};

    ResponseHead head;
    bool head_checked = false;
    BodyPolicy policy = BodyPolicy::read;
    std::size_t skipped_bytes = 0;
    bool cut_after_skip = false;
    std::optional<std::string> failure;  // set when a callback ends the transfer
    std::string body;

    ~Transfer() {
        if (easy != nullptr) {
            curl_easy_cleanup(easy);
        }
        curl_slist_free_all(request_headers);
    }

    void record_header_line(std::string_view line) {
        if (auto status = parse_status_line(line)) {
            // A new head starts (after an interim 1xx answer, for example).
            head = ResponseHead{.status = *status};
            return;
        }
        const auto colon = line.find(':');
        if (colon == std::string_view::npos) {
            return;
        }
        head.headers.emplace_back(std::string(trim_ascii_whitespace(line.substr(0, colon))),
                                  std::string(trim_ascii_whitespace(line.substr(colon + 1))));
    }

    // Runs once, when the first body byte arrives or the transfer ends without a body.
    bool check_head_once() {
        if (head_checked) {
            return !failure;
        }
        head_checked = true;
        head.content_type = std::string(header_value(head.headers, "Content-Type").value_or(""));
        // A length beside a transfer coding does not describe the body.
        if (!header_value(head.headers, "Transfer-Encoding")) {
            if (auto length = header_value(head.headers, "Content-Length")) {
                head.content_length = parse_length(*length);
            }
        }
        if (!request.check_head) {
            return true;
        }
        auto verdict = request.check_head(head);
        if (!verdict) {
            failure = std::move(verdict.error());
            return false;
        }
        policy = *verdict;
        return true;
    }

    // Returns false to end the transfer.
    bool accept_body(const char* data, std::size_t size) {
        if (!check_head_once()) {
            return false;
        }
        if (policy == BodyPolicy::skip) {
            skipped_bytes += size;
            cut_after_skip = skipped_bytes > skipped_body_drain;
            return !cut_after_skip;
        }
        if (request.body_limit && body.size() + size > request.body_limit->max_bytes) {
            failure = request.body_limit->error;
            return false;
        }
        // An announced length within the cap is taken at its word, so a large body
        // is never held twice while its buffer grows.
        if (body.empty() && request.body_limit && head.content_length &&
            *head.content_length <= request.body_limit->max_bytes) {
            body.reserve(*head.content_length);
        }
        body.append(data, size);
        return true;
    }

    HttpResult outcome(CURLcode code) {
        if (code == CURLE_OK || (code == CURLE_WRITE_ERROR && cut_after_skip)) {
            if (!check_head_once()) {
                return std::unexpected(*failure);
            }
            return HttpResponse{.status = head.status,
                                .content_type = head.content_type,
                                .content_length = head.content_length,
                                .headers = std::move(head.headers),
                                .body = std::move(body)};
        }
        if (failure) {
            return std::unexpected(*failure);
        }
        if (error_buffer[0] != '\0') {
            return std::unexpected(std::string(error_buffer));
        }
        return std::unexpected(std::string(curl_easy_strerror(code)));
    }
};

std::size_t on_header(char* data, std::size_t size, std::size_t count, void* user) {
    static_cast<Transfer*>(user)->record_header_line(trim_ascii_whitespace(std::string_view(data, size * count)));
    return size * count;
}

std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
    const auto bytes = size * count;
    return static_cast<Transfer*>(user)->accept_body(data, bytes) ? bytes : 0;
}

void init_curl_once() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

std::string_view redirect_protocols(std::string_view url) {
    const auto scheme_end = url.find(':');
    const bool secure = scheme_end != std::string_view::npos && equals_ignoring_ascii_case(url.substr(0, scheme_end), "https");
    return secure ? "https" : "http,https";
}

ClientOptions default_client_options() {
    return ClientOptions{
        .user_agent = "PNJVeltra/" + std::string(build_config::version) + " (" +
                      std::string(build_config::maker_host) + ")",
    };
}

struct HttpClient::Impl {
    ClientOptions options;
    CURLM* multi = nullptr;

    std::mutex mutex;
    std::deque<std::unique_ptr<Transfer>> queued;
    bool stopping = false;

    std::vector<std::unique_ptr<Transfer>> running;  // network thread only
    std::thread thread;

    explicit Impl(ClientOptions client_options) : options(std::move(client_options)) {
        init_curl_once();
        multi = curl_multi_init();
        thread = std::thread([this] { run(); });
    }

    ~Impl() {
        {
            std::lock_guard lock(mutex);
            stopping = true;
        }
        curl_multi_wakeup(multi);
        thread.join();
        curl_multi_cleanup(multi);
    }

    void enqueue(std::unique_ptr<Transfer> transfer) {
        {
            std::lock_guard lock(mutex);
            if (!stopping) {
                queued.push_back(std::move(transfer));
            }
        }
        if (transfer) {
            transfer->done(std::unexpected(std::string(stopped_error)));
            return;
        }
        curl_multi_wakeup(multi);
    }

    void start(std::unique_ptr<Transfer> transfer) {
        auto* t = transfer.get();
        t->easy = curl_easy_init();
        if (t->easy == nullptr) {
            t->done(std::unexpected(std::string("cannot create an HTTP transfer")));
            return;
        }
        const auto total = t->request.total_timeout.value_or(options.total_timeout);
        curl_easy_setopt(t->easy, CURLOPT_URL, t->request.url.c_str());
        curl_easy_setopt(t->easy, CURLOPT_HTTPGET, 1L);
        curl_easy_setopt(t->easy, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(t->easy, CURLOPT_FOLLOWLOCATION, t->request.max_redirects > 0 ? 1L : 0L);
        if (t->request.max_redirects > 0) {
            curl_easy_setopt(t->easy, CURLOPT_MAXREDIRS, t->request.max_redirects);
            curl_easy_setopt(t->easy, CURLOPT_REDIR_PROTOCOLS_STR, redirect_protocols(t->request.url).data());
        }
        curl_easy_setopt(t->easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(t->easy, CURLOPT_USERAGENT, options.user_agent.c_str());
        curl_easy_setopt(t->easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(options.connect_timeout.count()));
        curl_easy_setopt(t->easy, CURLOPT_TIMEOUT_MS, static_cast<long>(total.count()));
        curl_easy_setopt(t->easy, CURLOPT_ERRORBUFFER, t->error_buffer);
        curl_easy_setopt(t->easy, CURLOPT_HEADERFUNCTION, on_header);
        curl_easy_setopt(t->easy, CURLOPT_HEADERDATA, t);
        curl_easy_setopt(t->easy, CURLOPT_WRITEFUNCTION, on_body);
        curl_easy_setopt(t->easy, CURLOPT_WRITEDATA, t);
        curl_easy_setopt(t->easy, CURLOPT_PRIVATE, t);
        for (const auto& [name, value] : t->request.headers) {
            t->request_headers = curl_slist_append(t->request_headers, (name + ": " + value).c_str());
        }
        curl_easy_setopt(t->easy, CURLOPT_HTTPHEADER, t->request_headers);
        if (curl_multi_add_handle(multi, t->easy) != CURLM_OK) {
            t->done(std::unexpected(std::string("cannot start an HTTP transfer")));
            return;
        }
        running.push_back(std::move(transfer));
    }

    void finish(CURL* easy, CURLcode code) {
        curl_multi_remove_handle(multi, easy);
        const auto found = std::ranges::find_if(running, [easy](const auto& t) { return t->easy == easy; });
        if (found == running.end()) {
            return;
        }
        auto transfer = std::move(*found);
        running.erase(found);
        transfer->done(transfer->outcome(code));
    }

    void run() {
        for (;;) {
            std::deque<std::unique_ptr<Transfer>> fresh;
            bool stop = false;
            {
                std::lock_guard lock(mutex);
                fresh.swap(queued);
                stop = stopping;
            }
            if (stop) {
                stop_all(std::move(fresh));
                return;
            }
            for (auto& transfer : fresh) {
                start(std::move(transfer));
            }
            int still_running = 0;
            curl_multi_perform(multi, &still_running);
            int left = 0;
            while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
                if (message->msg == CURLMSG_DONE) {
                    finish(message->easy_handle, message->data.result);
                }
            }
            curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
        }
    }

    void stop_all(std::deque<std::unique_ptr<Transfer>> never_started) {
        for (auto& transfer : running) {
            curl_multi_remove_handle(multi, transfer->easy);
            transfer->done(std::unexpected(std::string(stopped_error)));
        }
        running.clear();
        for (auto& transfer : never_started) {
            transfer->done(std::unexpected(std::string(stopped_error)));
        }
    }
};

HttpClient::HttpClient(ClientOptions options) : impl_(std::make_unique<Impl>(std::move(options))) {}

HttpClient::~HttpClient() = default;

void HttpClient::get(HttpRequest request, HttpCallback done) {
    auto transfer = std::make_unique<Transfer>();
    transfer->request = std::move(request);
    transfer->done = std::move(done);
    impl_->enqueue(std::move(transfer));
}

HttpResult HttpClient::get_sync(HttpRequest request) {
    if (std::this_thread::get_id() == impl_->thread.get_id()) {
        return std::unexpected(std::string("get_sync cannot wait on the network thread"));
    }
    std::promise<HttpResult> answer;
    auto future = answer.get_future();
    get(std::move(request), [&answer](HttpResult result) { answer.set_value(std::move(result)); });
    return future.get();
}

HttpClient& shared_http_client() {
    // Never destroyed: detached portrait and update work may outlive main().
    static auto* client = new HttpClient(default_client_options());
    return *client;
}

}  // namespace pnj::net
