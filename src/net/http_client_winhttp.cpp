/*
 * HttpClient on WinHTTP, with one Transfer per request that lasts across its redirect hops. get
 * queues the transfer; the network thread's run loop starts it with open_hop, then moves it
 * through send, head, data query and read, one queued Report at a time, until complete or fail
 * answers it. A transfer is freed only once WinHTTP has reported the closing of every request
 * handle it opened, because each report carries a raw pointer to it. After the client stops, the
 * last such report frees the transfer instead.
 */
#include "net/http_client.hpp"
#include "net/redirects.hpp"
#include "net/response_reader.hpp"

#include "base/ascii_text.hpp"
#include "platform/windows/wide_text.hpp"

#include <windows.h>
#include <winhttp.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <list>
#include <mutex>
#include <thread>
#include <vector>

// WinHTTP in asynchronous mode: its own threads report progress through a status
// callback, which only queues the report; one network thread of ours makes every
// WinHTTP call, watches the time-outs and calls every `done`, as the Linux client's
// network thread does. Redirects are never followed by WinHTTP itself, so the
// shared redirect rule decides each hop.
namespace pnj::net {

namespace {

using Clock = std::chrono::steady_clock;

// Upper bound on one WinHttpReadData call; each transfer's buffer has this size.
constexpr std::size_t read_buffer_size = 64 * 1024;

struct Transfer;

// One status report from WinHTTP, carried to the network thread.
struct Report {
    Transfer* transfer = nullptr;
    HINTERNET handle = nullptr;
    DWORD status = 0;
    DWORD value = 0;  // bytes available or read; the error of a failed call
};

// Shared by the client and its transfers: WinHTTP may report the closing of a
// request long after it was closed (Wine finishes a pending read first), so a
// transfer can outlive the client that started it.
struct ReportQueue {
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<Report> reports;
    // Set when the client has stopped: the reports of transfers still closing are
    // no longer queued, and the last one frees its transfer.
    bool orphaned = false;
};

// Request handles get the transfer's address as their context, so every report for them names it.
struct Transfer {
    HttpRequest request;
    HttpCallback done;
    std::shared_ptr<ReportQueue> queue;
    ResponseReader reader{request};
    std::string url;  // where the current hop goes
    long redirects_followed = 0;
    Clock::time_point deadline;
    HINTERNET connection = nullptr;
    HINTERNET handle = nullptr;  // the current hop's request; reports of earlier hops are ignored
    int open_requests = 0;       // request handles whose closing WinHTTP has not reported yet
    // Set once done has been called; later reports are ignored and the deadline no longer applies.
    bool answered = false;
    std::vector<char> buffer;
};

// Runs on WinHTTP's own threads and copies the status's value into a Report, so the network thread
// never reads `info`.
void CALLBACK on_status(HINTERNET handle, DWORD_PTR context, DWORD status, LPVOID info, DWORD length) {
    if (context == 0) {
        return;  // the session's and connections' own reports
    }
    auto* transfer = reinterpret_cast<Transfer*>(context);
    Report report{.transfer = transfer, .handle = handle, .status = status};
    switch (status) {
    // For DATA_AVAILABLE, `info` points to the count of bytes ready; for READ_COMPLETE, the length
    // is the count read.
    case WINHTTP_CALLBACK_STATUS_DATA_AVAILABLE:
        report.value = *static_cast<const DWORD*>(info);
        break;
    case WINHTTP_CALLBACK_STATUS_READ_COMPLETE:
        report.value = length;
        break;
    case WINHTTP_CALLBACK_STATUS_REQUEST_ERROR:
        report.value = static_cast<const WINHTTP_ASYNC_RESULT*>(info)->dwError;
        break;
    case WINHTTP_CALLBACK_STATUS_SENDREQUEST_COMPLETE:
    case WINHTTP_CALLBACK_STATUS_HEADERS_AVAILABLE:
    case WINHTTP_CALLBACK_STATUS_HANDLE_CLOSING:
        break;
    default:
        return;
    }
    // A local copy keeps the queue, and so its mutex, alive while this call may delete the
    // transfer that also holds it.
    const auto queue = transfer->queue;
    bool last_report = false;
    {
        std::lock_guard lock(queue->mutex);
        if (!queue->orphaned) {
            queue->reports.push_back(report);
            queue->wake.notify_one();
            return;
        }
        // Once the queue is orphaned, closing reports are counted here instead. The decrement
        // happens under the queue mutex, which orphan_the_closing also holds while adjusting the
        // same counts.
        last_report = status == WINHTTP_CALLBACK_STATUS_HANDLE_CLOSING && --transfer->open_requests == 0;
    }
    if (last_report) {
        delete transfer;
    }
}

// WinHTTP's own codes have no system message text; the common ones are named here.
std::string winhttp_error_text(DWORD error) {
    const char* text = nullptr;
    switch (error) {
    case ERROR_WINHTTP_TIMEOUT: text = "the server did not answer in time"; break;
    case ERROR_WINHTTP_NAME_NOT_RESOLVED: text = "the server's name could not be resolved"; break;
    case ERROR_WINHTTP_CANNOT_CONNECT: text = "could not connect to the server"; break;
    case ERROR_WINHTTP_CONNECTION_ERROR: text = "the connection to the server was lost"; break;
    case ERROR_WINHTTP_INVALID_SERVER_RESPONSE: text = "the server's answer is not valid HTTP"; break;
    case ERROR_WINHTTP_HEADER_SIZE_OVERFLOW: text = "the server's answer has too large a head"; break;
    case ERROR_WINHTTP_SECURE_FAILURE: text = "the secure connection could not be established"; break;
    case ERROR_WINHTTP_INVALID_URL: text = "the URL is not valid"; break;
    case ERROR_WINHTTP_OPERATION_CANCELLED: text = "the transfer was cancelled"; break;
    default: return platform::win32_error_text(error);
    }
    // Example: a time-out reads "the server did not answer in time (WinHTTP error N)", with N the
    // code; other codes take the system's message.
    return std::string(text) + " (WinHTTP error " + std::to_string(error) + ")";
}

bool is_loopback_host(std::wstring_view host) {
    const auto lowered = to_lower_ascii(platform::to_utf8(host));
    // The host comes from WinHttpCrackUrl, so an IPv6 literal is matched with or without brackets;
    // any 127.x address counts.
    return lowered == "localhost" || lowered.starts_with("127.") || lowered == "[::1]" || lowered == "::1";
}

// The fragment is cut before the URL is cracked and sent.
std::string_view without_fragment(std::string_view url) { return url.substr(0, url.find('#')); }

bool is_followed_redirect(long status) {
    // Other 3xx answers, such as 304, are returned like any status even when redirects are
    // allowed.
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

}  // namespace

struct HttpClient::Impl {
    ClientOptions options;
    HINTERNET session = nullptr;
    HINTERNET direct_session = nullptr;  // for loopback hosts
    // When set, every transfer fails with it at start instead of touching WinHTTP.
    std::string session_error;

    std::shared_ptr<ReportQueue> queue = std::make_shared<ReportQueue>();  // its mutex also guards `queued` and `stopping`
    std::deque<std::unique_ptr<Transfer>> queued;
    bool stopping = false;

    // Holds started transfers until they are answered and all their request handles have reported
    // closing.
    std::list<std::unique_ptr<Transfer>> live;  // network thread only
    std::thread thread;

    explicit Impl(ClientOptions client_options) : options(std::move(client_options)) {
        const auto agent = platform::to_wide(options.user_agent);
        // The system's proxy settings, as the user's browser uses them (the automatic
        // setting is unknown before Windows 8.1).
        session = open_session(agent, WINHTTP_ACCESS_TYPE_AUTOMATIC_PROXY);
        if (session == nullptr) {
            session = open_session(agent, WINHTTP_ACCESS_TYPE_DEFAULT_PROXY);
        }
        // The machine's own services (the development simulator, the tests' servers) are
        // never asked through a proxy. A request's own proxy option does not hold under
        // Wine, a session of its own does.
        if (session != nullptr) {
            direct_session = open_session(agent, WINHTTP_ACCESS_TYPE_NO_PROXY);
        }
        if (session == nullptr || direct_session == nullptr) {
            // The thread still starts; each request is then answered with this error.
            session_error = "cannot start WinHTTP: " + platform::win32_error_text(::GetLastError());
        }
        thread = std::thread([this] { run(); });
    }

    // Opens an asynchronous session whose status callback the connections and requests opened from
    // it inherit. The HANDLES flag adds the handle-closing reports that freeing transfers depends
    // on. A session whose callback cannot be set is closed and given back as nullptr.
    static HINTERNET open_session(const std::wstring& agent, DWORD access) {
        HINTERNET opened = ::WinHttpOpen(agent.c_str(), access, WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, WINHTTP_FLAG_ASYNC);
        if (opened != nullptr &&
            ::WinHttpSetStatusCallback(opened, on_status, WINHTTP_CALLBACK_FLAG_ALL_COMPLETIONS | WINHTTP_CALLBACK_FLAG_HANDLES,
                                       0) == WINHTTP_INVALID_STATUS_CALLBACK) {
            ::WinHttpCloseHandle(opened);
            return nullptr;
        }
        return opened;
    }

    ~Impl() {
        {
            std::lock_guard lock(queue->mutex);
            // Set under the queue mutex, so run sees it together with the queues it swaps.
            stopping = true;
            queue->wake.notify_one();
        }
        // The sessions are closed only after run has answered and orphaned every transfer, so no
        // WinHTTP call of ours follows.
        thread.join();
        for (HINTERNET opened : {session, direct_session}) {
            if (opened != nullptr) {
                ::WinHttpCloseHandle(opened);
            }
        }
    }

    void enqueue(std::unique_ptr<Transfer> transfer) {
        // Set before the transfer is published, so on_status can reach the queue for every request
        // the transfer opens.
        transfer->queue = queue;
        {
            std::lock_guard lock(queue->mutex);
            if (!stopping) {
                queued.push_back(std::move(transfer));
                queue->wake.notify_one();
            }
        }
        // The transfer is still owned here only when the client is stopping; it is answered at
        // once, on the calling thread.
        if (transfer) {
            transfer->done(std::unexpected(std::string(stopped_error)));
        }
    }

    void run() {
        bool stopped = false;
        for (;;) {
            std::deque<std::unique_ptr<Transfer>> fresh;
            std::deque<Report> reports;
            bool stop = false;
            {
                std::unique_lock lock(queue->mutex);
                const auto has_work = [&] { return !queue->reports.empty() || !queued.empty() || (stopping && !stopped); };
                // With unanswered transfers, the wait ends at the nearest deadline, so time-outs
                // fire even when WinHTTP is silent.
                if (const auto deadline = next_deadline()) {
                    queue->wake.wait_until(lock, *deadline, has_work);
                } else {
                    queue->wake.wait(lock, has_work);
                }
                // Both queues are swapped out under the lock and handled outside it, so on_status
                // and get never wait on WinHTTP calls.
                fresh.swap(queued);
                reports.swap(queue->reports);
                stop = stopping;
            }
            if (stop && !stopped) {
                stopped = true;
                stop_all(std::move(fresh));
            }
            for (auto& transfer : fresh) {
                start(std::move(transfer));
            }
            for (const auto& report : reports) {
                // Reports are still handled after stopping, so closing reports already in hand
                // count down open_requests.
                handle(report);
            }
            enforce_deadlines();
            // A transfer is freed here only once it is answered and has no request handle left to
            // report closing; until then its address may still arrive in reports.
            std::erase_if(live, [](const auto& t) { return t->answered && t->open_requests == 0; });
            if (stopped) {
                orphan_the_closing();
                return;
            }
        }
    }

    // Transfers whose requests WinHTTP has not finished closing are left to free
    // themselves at their last report, so stopping never waits on the network.
    void orphan_the_closing() {
        std::lock_guard lock(queue->mutex);
        // Closing reports that are queued but not yet handled are counted first, because none are
        // queued once orphaned is set.
        for (const auto& report : queue->reports) {
            if (report.status == WINHTTP_CALLBACK_STATUS_HANDLE_CLOSING) {
                --report.transfer->open_requests;
            }
        }
        queue->reports.clear();
        queue->orphaned = true;
        for (auto& t : live) {
            if (t->open_requests > 0) {
                // Released, not deleted: on_status frees the transfer at its last closing report.
                // Transfers already at zero are destroyed by clear().
                t.release();
            }
        }
        live.clear();
    }

    // The nearest deadline among unanswered transfers, or none, in which case run waits without a
    // time-out.
    std::optional<Clock::time_point> next_deadline() const {
        std::optional<Clock::time_point> nearest;
        for (const auto& t : live) {
            if (!t->answered && (!nearest || t->deadline < *nearest)) {
                nearest = t->deadline;
            }
        }
        return nearest;
    }

    void enforce_deadlines() {
        const auto now = Clock::now();
        for (auto& t : live) {
            if (!t->answered && now >= t->deadline) {
                const auto total = t->request.total_timeout.value_or(options.total_timeout);
                // Example: with the default 20 s the error reads "the request timed out after
                // 20000 ms".
                fail(*t, "the request timed out after " + std::to_string(total.count()) + " ms");
            }
        }
    }

    void start(std::unique_ptr<Transfer> transfer) {
        auto& t = *transfer;
        t.url = t.request.url;
        // One deadline covers the whole transfer, across every redirect hop.
        t.deadline = Clock::now() + t.request.total_timeout.value_or(options.total_timeout);
        t.buffer.resize(read_buffer_size);
        // Put in live before any failure, so run erases a transfer that failed at start like any
        // other answered transfer.
        live.push_back(std::move(transfer));
        if (!session_error.empty()) {
            fail(t, session_error);
            return;
        }
        open_hop(t);
    }

    // Sends the GET for t.url; a failure answers the transfer.
    void open_hop(Transfer& t) {
        const auto scheme = url_scheme(t.url);
        if (scheme != "http" && scheme != "https") {
            fail(t, "Protocol \"" + scheme + "\" not supported");
            return;
        }
        const auto wide_url = platform::to_wide(without_fragment(t.url));
        URL_COMPONENTS parts{};
        parts.dwStructSize = sizeof parts;
        // Non-zero lengths with null pointers make WinHttpCrackUrl point each part into wide_url,
        // so the parts are copied out below while wide_url is alive.
        parts.dwHostNameLength = static_cast<DWORD>(-1);
        parts.dwUrlPathLength = static_cast<DWORD>(-1);
        parts.dwExtraInfoLength = static_cast<DWORD>(-1);
        if (!::WinHttpCrackUrl(wide_url.c_str(), static_cast<DWORD>(wide_url.size()), 0, &parts)) {
            fail(t, "the URL " + t.url + " is not valid: " + winhttp_error_text(::GetLastError()));
            return;
        }
        const std::wstring host(parts.lpszHostName, parts.dwHostNameLength);
        std::wstring target = std::wstring(parts.lpszUrlPath, parts.dwUrlPathLength) +
                              std::wstring(parts.lpszExtraInfo, parts.dwExtraInfoLength);
        if (target.empty() || target.front() != L'/') {
            target.insert(target.begin(), L'/');
        }
        t.connection = ::WinHttpConnect(is_loopback_host(host) ? direct_session : session, host.c_str(), parts.nPort, 0);
        if (t.connection == nullptr) {
            fail(t, winhttp_error_text(::GetLastError()));
            return;
        }
        t.handle = ::WinHttpOpenRequest(t.connection, L"GET", target.c_str(), nullptr, WINHTTP_NO_REFERER,
                                        WINHTTP_DEFAULT_ACCEPT_TYPES,
                                        parts.nScheme == INTERNET_SCHEME_HTTPS ? WINHTTP_FLAG_SECURE : 0);
        if (t.handle == nullptr) {
            fail(t, winhttp_error_text(::GetLastError()));
            return;
        }
        // The transfer's address becomes the request's context, which on_status reads back;
        // connections keep context 0, so their reports are dropped.
        auto context = reinterpret_cast<DWORD_PTR>(&t);
        ::WinHttpSetOption(t.handle, WINHTTP_OPTION_CONTEXT_VALUE, &context, sizeof context);
        // Counted only once a request handle exists; the count falls at each closing report of a
        // request handle.
        ++t.open_requests;
        if (!configure(t)) {
            return;
        }
        // The Accept default and the caller's headers, each line ending in CRLF; the agent comes
        // from the session.
        const auto headers = platform::to_wide(request_headers(t.request));
        if (!::WinHttpSendRequest(t.handle, headers.c_str(), static_cast<DWORD>(headers.size()), WINHTTP_NO_REQUEST_DATA,
                                  0, 0, context)) {
            fail(t, winhttp_error_text(::GetLastError()));
        }
    }

    bool configure(Transfer& t) {
        DWORD no_redirects = WINHTTP_DISABLE_REDIRECTS;
        // WinHTTP must not follow redirects on its own, so that follow can apply max_redirects and
        // check_redirect_target to every hop.
        if (!::WinHttpSetOption(t.handle, WINHTTP_OPTION_DISABLE_FEATURE, &no_redirects, sizeof no_redirects)) {
            fail(t, "cannot turn WinHTTP's own redirects off: " + winhttp_error_text(::GetLastError()));
            return false;
        }
        const auto remaining = std::chrono::duration_cast<std::chrono::milliseconds>(t.deadline - Clock::now());
        // Each hop gets only what is left of the transfer's time, at least 1 ms. Example: 4500 ms
        // left with a 10 s connect time-out gives 4500 for resolve and connect and 4500 for send
        // and receive.
        const int connect_ms = static_cast<int>(std::max<long long>(1, std::min(options.connect_timeout, remaining).count()));
        const int transfer_ms = static_cast<int>(std::max<long long>(1, remaining.count()));
        if (!::WinHttpSetTimeouts(t.handle, connect_ms, connect_ms, transfer_ms, transfer_ms)) {
            fail(t, "cannot set the time-outs: " + winhttp_error_text(::GetLastError()));
            return false;
        }
        return true;
    }

    std::string request_headers(const HttpRequest& request) const {
        std::string block;
        const auto has = [&](std::string_view name) {
            return std::ranges::any_of(request.headers, [&](const auto& h) { return equals_ignoring_ascii_case(h.first, name); });
        };
        // The same defaults as the Linux client sends.
        if (!has("Accept")) {
            // Added only when the caller sent no Accept of its own, with names compared without
            // regard to case.
            block += "Accept: */*\r\n";
        }
        for (const auto& [name, value] : request.headers) {
            block += name + ": " + value + "\r\n";
        }
        return block;
    }

    void handle(const Report& report) {
        auto& t = *report.transfer;
        if (report.status == WINHTTP_CALLBACK_STATUS_HANDLE_CLOSING) {
            // Closing reports are counted even for answered transfers and earlier hops, since
            // freeing waits on them.
            --t.open_requests;
            return;
        }
        if (t.answered || report.handle != t.handle) {
            return;  // a late report of a transfer already answered or of an earlier hop
        }
        // The reports arrive in the order send complete, head available, data available, read
        // complete, and each step asks WinHTTP for the next.
        switch (report.status) {
        case WINHTTP_CALLBACK_STATUS_SENDREQUEST_COMPLETE:
            if (!::WinHttpReceiveResponse(t.handle, nullptr)) {
                fail(t, winhttp_error_text(::GetLastError()));
            }
            break;
        case WINHTTP_CALLBACK_STATUS_HEADERS_AVAILABLE:
            on_head(t);
            break;
        case WINHTTP_CALLBACK_STATUS_DATA_AVAILABLE:
            if (report.value == 0) {
                complete(t);
            } else if (!::WinHttpReadData(t.handle, t.buffer.data(),
                                          static_cast<DWORD>(std::min<std::size_t>(report.value, t.buffer.size())), nullptr)) {
                fail(t, winhttp_error_text(::GetLastError()));
            }
            break;
        case WINHTTP_CALLBACK_STATUS_READ_COMPLETE:
            if (report.value == 0) {
                complete(t);
            } else if (!t.reader.accept_body(t.buffer.data(), report.value)) {
                // When the reader reports cut_after_skip, the refusal ends the transfer as a
                // normal response; otherwise the reader's failure, or a generic text, is the
                // error.
                if (t.reader.cut_after_skip()) {
                    complete(t);
                } else {
                    fail(t, t.reader.failure().value_or("the body was refused"));
                }
            } else {
                // Each read is followed by another availability query until zero bytes are
                // reported.
                ask_for_data(t);
            }
            break;
        case WINHTTP_CALLBACK_STATUS_REQUEST_ERROR:
            fail(t, winhttp_error_text(report.value));
            break;
        default:
            break;
        }
    }

    void on_head(Transfer& t) {
        DWORD size = 0;
        ::WinHttpQueryHeaders(t.handle, WINHTTP_QUERY_RAW_HEADERS_CRLF, WINHTTP_HEADER_NAME_BY_INDEX, nullptr, &size,
                              WINHTTP_NO_HEADER_INDEX);
        std::wstring raw(size / sizeof(wchar_t) + 1, L'\0');
        if (!::WinHttpQueryHeaders(t.handle, WINHTTP_QUERY_RAW_HEADERS_CRLF, WINHTTP_HEADER_NAME_BY_INDEX, raw.data(),
                                   &size, WINHTTP_NO_HEADER_INDEX)) {
            fail(t, "cannot read the answer's head: " + winhttp_error_text(::GetLastError()));
            return;
        }
        // size now holds the bytes written, so the string shrinks to the characters returned.
        raw.resize(size / sizeof(wchar_t));
        t.reader.add_head_block(platform::to_utf8(raw));
        const auto& head = t.reader.head();
        // A redirect is followed before the head check, so the check sees only the final hop's
        // head. Without a Location, the 3xx is checked and returned like any answer.
        if (t.request.max_redirects > 0 && is_followed_redirect(head.status)) {
            if (const auto location = header_value(head.headers, "Location")) {
                // The Location is resolved against the current hop's URL, not the first one.
                follow(t, resolve_location(t.url, *location));
                return;
            }
        }
        if (!t.reader.check_head_once()) {
            fail(t, *t.reader.failure());
            return;
        }
        ask_for_data(t);
    }

    void follow(Transfer& t, std::string target) {
        // Example: with max_redirects 2, a third redirect fails with "Maximum (2) redirects
        // followed".
        if (t.redirects_followed >= t.request.max_redirects) {
            fail(t, "Maximum (" + std::to_string(t.request.max_redirects) + ") redirects followed");
            return;
        }
        // Checked against the original URL, so a request that began on https never moves to http,
        // however many hops it takes.
        if (auto allowed = check_redirect_target(t.request.url, target); !allowed) {
            fail(t, allowed.error());
            return;
        }
        // The old hop is closed first; its later reports no longer match t.handle and are ignored,
        // except its closing report.
        close_hop(t);
        ++t.redirects_followed;
        t.url = std::move(target);
        open_hop(t);
    }

    void ask_for_data(Transfer& t) {
        if (!::WinHttpQueryDataAvailable(t.handle, nullptr)) {
            fail(t, winhttp_error_text(::GetLastError()));
        }
    }

    void complete(Transfer& t) { answer(t, t.reader.response()); }

    void fail(Transfer& t, std::string error) { answer(t, std::unexpected(std::move(error))); }

    void answer(Transfer& t, HttpResult result) {
        // Handles are closed and answered is set before done runs, so reports arriving later are
        // ignored.
        close_hop(t);
        t.answered = true;
        t.done(std::move(result));
    }

    void close_hop(Transfer& t) {
        if (t.handle != nullptr) {
            ::WinHttpCloseHandle(t.handle);
            t.handle = nullptr;
        }
        if (t.connection != nullptr) {
            ::WinHttpCloseHandle(t.connection);
            t.connection = nullptr;
        }
    }

    void stop_all(std::deque<std::unique_ptr<Transfer>> never_started) {
        for (auto& t : live) {
            if (!t->answered) {
                // Transfers already answered are skipped, so none is answered twice.
                fail(*t, std::string(stopped_error));
            }
        }
        for (auto& t : never_started) {
            t->done(std::unexpected(std::string(stopped_error)));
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
