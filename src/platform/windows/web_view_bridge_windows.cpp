/*
 * Connects the bridge to one web view. setup() lists the schemes and routes the view's events to
 * on_message and on_resource_request. attach() stores the view in the shared Channel, installs the
 * scripts and loads the page, and detach() clears the view and any pending close callback; the
 * destructor also runs detach(). Command answers keep only a weak pointer to the Channel and post
 * only while it still has a view, so answers that arrive after detach or destruction are dropped.
 * Messages from documents other than the page are refused or ignored, and answers for the page's
 * scheme carry the configured security policy.
 */
#include "platform/windows/web_view_bridge.hpp"

#include <utility>
#include <variant>

#include "platform/bridge_wire.hpp"

namespace pnj::platform {

// State shared through channel_ with every answer still out: view is null before attach and after
// detach, and close_answered holds the pending close callback until it fires or detach clears it.
struct WebViewBridge::Channel {
    WebView* view = nullptr;
    std::function<void()> close_answered;
};

WebViewBridge::WebViewBridge(const ShellConfig& config, std::function<void()> on_drag)
    : config_(config), on_drag_(std::move(on_drag)), channel_(std::make_shared<Channel>()) {}

WebViewBridge::~WebViewBridge() { detach(); }

WebViewSetup WebViewBridge::setup(std::string user_data_folder) {
    WebViewSetup setup;
    setup.schemes.emplace_back(bridge_wire::page_scheme);
    // Only names are passed here; the matching handler is looked up again for each request in
    // on_resource_request.
    for (const auto& [name, handler] : config_.schemes) setup.schemes.push_back(name);
    setup.user_data_folder = std::move(user_data_folder);
    // The view reports on the main thread, and is gone before the bridge is.
    setup.events.on_message = [self = this](std::string source_url, std::string text) { self->on_message(source_url, text); };
    setup.events.on_resource_request = [self = this](WebResourceRequest request) { self->on_resource_request(std::move(request)); };
    return setup;
}

std::expected<void, std::string> WebViewBridge::attach(WebView& view, std::string bridge_script) {
    // The endpoints are merged into the script first: on failure nothing is attached, and no
    // script or navigation reaches the view.
    auto script = bridge_wire::bridge_with_endpoints(std::move(bridge_script), config_.page_endpoints_json);
    if (!script) return std::unexpected(script.error());
    // Set before any script is added or the page is loaded, so emit, close requests and command
    // answers reach the view from here on.
    channel_->view = &view;
    // The probe is added before the bridge script, so it is registered first for every later
    // document.
    if (!config_.probe_script.empty()) view.add_script_at_document_creation(config_.probe_script);
    view.add_script_at_document_creation(*script);
    view.navigate(std::string(bridge_wire::page_url));
    return {};
}

// A close request still open when the bridge detaches is never answered.
void WebViewBridge::detach() {
    channel_->view = nullptr;
    channel_->close_answered = nullptr;
}

void WebViewBridge::emit(std::string_view event, std::string_view payload_json) {
    // Events sent before attach or after detach are dropped without notice.
    if (channel_->view) channel_->view->post_message(bridge_wire::event_message(event, payload_json));
}

void WebViewBridge::ask_page_to_close(std::function<void()> answered) {
    // Stored even when no view is attached; replacing an earlier callback means that one is never
    // called.
    channel_->close_answered = std::move(answered);
    if (channel_->view) channel_->view->post_message(std::string(bridge_wire::close_request_message));
}

void WebViewBridge::on_message(const std::string& source_url, const std::string& text) {
    auto message = bridge_wire::parse_page_message(text);
    if (!message) return;
    // Checked only after parsing, so unparseable text is ignored whatever document sent it.
    const bool own_page = bridge_wire::is_own_page(source_url);
    if (auto* invoke = std::get_if<bridge_wire::PageInvoke>(&*message)) {
        const std::uint64_t id = invoke->id;
        // Weak rather than shared: the answer callbacks may outlive the bridge, and lock() then
        // fails, so the answer is dropped.
        std::weak_ptr<Channel> channel = channel_;
        auto send = [channel](std::string text) {
            if (auto open = channel.lock(); open && open->view) open->view->post_message(text);
        };
        auto resolve = [send, id](std::string json) { send(bridge_wire::resolve_message(id, json)); };
        auto reject = [send, id](std::string error) { send(bridge_wire::reject_message(id, error)); };
        // A foreign document still gets a rejection that carries its id, instead of no answer at
        // all.
        if (!own_page) {
            reject("commands are only answered for the overlay's own page");
            return;
        }
        bridge_wire::deliver_command(invoke->request, config_.on_command, std::move(resolve), std::move(reject));
    } else if (!own_page) {
        return;
    } else if (std::holds_alternative<bridge_wire::PageDrag>(*message)) {
        if (on_drag_) on_drag_();
    } else if (auto answered = std::exchange(channel_->close_answered, nullptr)) {
        answered();
    }
}

void WebViewBridge::on_resource_request(WebResourceRequest request) {
    if (request.scheme == bridge_wire::page_scheme) {
        const std::string path = bridge_wire::page_path(request.path);
        // Every answer of the page's scheme carries its security policy.
        auto with_policy = [policy = config_.content_security_policy](SchemeResponse answer) {
            // Inserted at the front of the headers; an empty policy adds no header.
            if (!policy.empty()) answer.headers.insert(answer.headers.begin(), {"Content-Security-Policy", policy});
            return answer;
        };
        // A matching route answers through its own callback, which wraps respond so the policy is
        // added however late the answer comes.
        if (const SchemeHandler* route = bridge_wire::find_page_route(config_, path)) {
            (*route)(path, [respond = std::move(request.respond), with_policy](SchemeResponse answer) {
                respond(with_policy(std::move(answer)));
            });
            return;
        }
        // With no matching route, the page's assets answer the path synchronously.
        request.respond(with_policy(bridge_wire::page_asset_response(config_, path)));
        return;
    }
    for (const auto& [name, handler] : config_.schemes) {
        if (name == request.scheme) {
            // The first config handler whose name matches exactly gets the path and the one-time
            // respond, both moved.
            handler(std::move(request.path), std::move(request.respond));
            return;
        }
    }
    // A scheme with no handler gets a plain-text 404.
    request.respond(SchemeResponse{404, "text/plain; charset=utf-8", {}, "not found"});
}

}  // namespace pnj::platform
