#pragma once
// The command bridge over a web view that carries only text messages: the page's commands to
// ShellConfig::on_command and their answers back, events, the custom schemes with the page's
// security policy, the header's drag request and the close handshake. No Win32 here: it is tested
// against the fake web view.
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/shell.hpp"
#include "platform/windows/web_view.hpp"

namespace pnj::platform {

class WebViewBridge {
public:
    // `config` must outlive the bridge; `on_drag` answers the page header's drag request.
    WebViewBridge(const ShellConfig& config, std::function<void()> on_drag);
    ~WebViewBridge();
    WebViewBridge(const WebViewBridge&) = delete;
    WebViewBridge& operator=(const WebViewBridge&) = delete;

    // What the view is made with: the page's scheme and the further ones, and this bridge's handlers.
    WebViewSetup setup(std::string user_data_folder);
    // Puts the probe (if any) and the bridge script in the view, then loads the page.
    std::expected<void, std::string> attach(WebView& view, std::string bridge_script);
    // Nothing more reaches the view: answers that come later are dropped.
    void detach();

    void emit(std::string_view event, std::string_view payload_json);
    // Asks the page to close (its beforeunload listeners run); `answered` is called once, when the
    // page says it is done. A second request while one is open only replaces the callback.
    void ask_page_to_close(std::function<void()> answered);

private:
    struct Channel;
    void on_message(const std::string& source_url, const std::string& text);
    void on_resource_request(WebResourceRequest request);

    const ShellConfig& config_;
    std::function<void()> on_drag_;
    // Shared with every answer still out, so an answer after the view is gone is dropped.
    std::shared_ptr<Channel> channel_;
};

}  // namespace pnj::platform
