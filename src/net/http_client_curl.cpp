/*
 * HttpClient on libcurl's multi interface. get wraps each request in a Transfer and queues it
 * under a mutex; one network thread moves queued transfers into the multi handle, drives them and
 * answers each one that finishes. The header and body callbacks feed the transfer's
 * ResponseReader, and Transfer::outcome turns libcurl's code and the reader's state into the
 * result. Destroying the client sets a stop flag and wakes the thread, which answers every running
 * and queued transfer with the stopped error before the multi handle is cleaned up.
 */
#include "net/http_client.hpp"
#include "net/response_reader.hpp"

#include <curl/curl.h>

#include <algorithm>
#include <deque>
#include <mutex>
#include <string_view>
#include <thread>

namespace pnj::net {

namespace {

// Owns one request's easy handle and header list. Its address is the callbacks' user pointer, so
// it stays behind a unique_ptr while libcurl holds the handle.
struct Transfer {
    HttpRequest request;
    HttpCallback done;
    ResponseReader reader{request};
    CURL* easy = nullptr;
    curl_slist* request_headers = nullptr;
    char error_buffer[CURL_ERROR_SIZE] = {};

    ~Transfer() {
        if (easy != nullptr) {
            curl_easy_cleanup(easy);
        }
        curl_slist_free_all(request_headers);
    }

    HttpResult outcome(CURLcode code) {
        // When the reader reports cut_after_skip, a write error is the reader ending the body on
        // purpose, so the response stands. Otherwise the reader's own failure takes precedence
        // over libcurl's detailed buffer, which in turn takes precedence over the generic text for
        // the code.
        if (code == CURLE_OK || (code == CURLE_WRITE_ERROR && reader.cut_after_skip())) {
            return reader.response();
        }
        if (reader.failure()) {
            return std::unexpected(*reader.failure());
        }
        if (error_buffer[0] != '\0') {
            return std::unexpected(std::string(error_buffer));
        }
        return std::unexpected(std::string(curl_easy_strerror(code)));
    }
};

std::size_t on_header(char* data, std::size_t size, std::size_t count, void* user) {
    static_cast<Transfer*>(user)->reader.add_head_line(std::string_view(data, size * count));
    return size * count;
}

std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
    const auto bytes = size * count;
    // Returning 0 makes libcurl stop the transfer with CURLE_WRITE_ERROR, which outcome then
    // explains.
    return static_cast<Transfer*>(user)->reader.accept_body(data, bytes) ? bytes : 0;
}

void init_curl_once() {
    static std::once_flag once;
    // curl_global_init is not thread-safe, so all clients share one call.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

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
        // The transfer is still owned here only when the client was stopping; it is answered at
        // once, on the calling thread.
        if (transfer) {
            transfer->done(std::unexpected(std::string(stopped_error)));
            return;
        }
        // Breaks the curl_multi_poll in run, so the new transfer starts without waiting out the
        // poll.
        curl_multi_wakeup(multi);
    }

    void start(std::unique_ptr<Transfer> transfer) {
        auto* t = transfer.get();
        t->easy = curl_easy_init();
        // On either early failure the transfer is answered here and freed when the unique_ptr
        // leaves scope.
        if (t->easy == nullptr) {
            t->done(std::unexpected(std::string("cannot create an HTTP transfer")));
            return;
        }
        const auto total = t->request.total_timeout.value_or(options.total_timeout);
        curl_easy_setopt(t->easy, CURLOPT_URL, t->request.url.c_str());
        curl_easy_setopt(t->easy, CURLOPT_HTTPGET, 1L);
        // The first URL may only be http or https, whatever the request says; redirects get their
        // own list below.
        curl_easy_setopt(t->easy, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(t->easy, CURLOPT_FOLLOWLOCATION, t->request.max_redirects > 0 ? 1L : 0L);
        if (t->request.max_redirects > 0) {
            curl_easy_setopt(t->easy, CURLOPT_MAXREDIRS, t->request.max_redirects);
            curl_easy_setopt(t->easy, CURLOPT_REDIR_PROTOCOLS_STR, redirect_protocols(t->request.url).data());
        }
        // Keeps libcurl from using signals for its time-outs, since it runs off the main thread.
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
        // The handle leaves the multi before the Transfer, whose destructor frees it, is dropped.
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
                // Swapping takes the whole queue under the lock and starts the transfers outside
                // it, so get never waits on curl calls.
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
            // Drains every completion message libcurl has; each finished handle is answered once,
            // through finish.
            while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
                if (message->msg == CURLMSG_DONE) {
                    finish(message->easy_handle, message->data.result);
                }
            }
            // Waits for socket activity, a curl_multi_wakeup or at most one second, then loops to
            // pick up new or stopping work.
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

bool HttpClient::on_network_thread() const { return std::this_thread::get_id() == impl_->thread.get_id(); }

}  // namespace pnj::net
