#pragma once
// The web view the Windows shell drives: WebView2 in the product, a scripted fake in tests and in
// development runs under Wine, where WebView2 cannot run. No Win32 type appears here.
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/scheme_response.hpp"

namespace pnj::platform {

// The view's place inside its window's client area, physical pixels.
struct ViewBounds {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

// One request of a custom scheme ("app", "portrait", …). `respond` may be called from any thread,
// once; the view hands the answer to its engine on the main thread.
struct WebResourceRequest {
    std::string scheme;
    std::string path;
    std::function<void(SchemeResponse)> respond;
};

// What the view reports, always on the main thread.
struct WebViewEvents {
    // A text the page posted, with the URL of the document that posted it.
    std::function<void(std::string source_url, std::string text)> on_message;
    std::function<void(WebResourceRequest)> on_resource_request;
    // The top document finished loading, successfully or not.
    std::function<void(bool succeeded)> on_navigation_completed;
};

// Everything the view needs before it exists: custom schemes are registered at creation.
struct WebViewSetup {
    std::vector<std::string> schemes;
    // Where the engine keeps its profile (cookies, caches); empty: the engine's default.
    std::string user_data_folder;
    WebViewEvents events;
};

class WebView {
public:
    virtual ~WebView() = default;
    virtual void navigate(const std::string& url) = 0;
    // Runs before any script of every later document of the top frame.
    virtual void add_script_at_document_creation(const std::string& script) = 0;
    virtual void post_message(const std::string& text) = 0;
    // Runs a script in the current document; `done` receives its result as JSON text, on the main thread.
    virtual void execute_script(const std::string& script, std::function<void(std::expected<std::string, std::string>)> done) = 0;
    virtual void set_bounds(ViewBounds bounds) = 0;
    // Lets the window's own background show until the page paints.
    virtual void set_transparent_background() = 0;
    virtual void focus() = 0;
};

// Why a web view could not be made; `runtime_missing` when the engine is not installed.
struct WebViewFailure {
    std::string message;
    bool runtime_missing = false;
};

// Makes a web view inside `parent_window` (an HWND). Creation may finish later: `ready` is called
// once, on the main thread, with the view or why there is none.
using WebViewReady = std::function<void(std::expected<std::unique_ptr<WebView>, WebViewFailure>)>;
using WebViewFactory = std::function<void(void* parent_window, WebViewSetup setup, WebViewReady ready)>;

}  // namespace pnj::platform
