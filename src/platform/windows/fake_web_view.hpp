#pragma once
// A web view without an engine, for tests and for development builds run where WebView2 cannot
// (Wine). Release builds never contain it.
//
// Scripted use: a development build started with PNJ_WEBVIEW_FAKE=<file> uses it instead of WebView2.
// The file plays the page: one JSON object per line (blank lines and lines starting with # skipped).
//   {"invoke":"save_settings","args":{"settings":{…}}}   a command, as the bridge script sends it;
//                                                       "id" (a number) optional: by default 1, 2, 3…
//                                                       in file order
//   {"drag":true}                                       the header's drag request
//   {"raw":"any text"}                                  this text posted as it is (foreign or garbled)
//   {"fetch":"app://localhost/stored/catalog.json"}     a request of a custom scheme (app, portrait…)
// Any line may add "from":"<url>" (the document that posts it; default app://localhost/index.html)
// and "on_close":true (held back until the shell asks the page to close; sent then, before the answer).
// {"answer_close":false} alone on a line: the page never answers the close request.
// Lines are played once the page's navigation completes, in order; a line waits for the reply to the
// command (or the answer to the fetch) of the line before it. The close request is answered once the
// lines held for it are done.
//
// Every message the shell posts to the page goes to stdout, one JSON object per line, flushed. The
// program is a windowed one, without a console of its own: its stdout is the handle its parent gave
// it, so a test reads these lines from the pipe or file it started the program with (under Wine as
// on Windows):
//   {"resolve":1,"value":<the JSON value>}   a command's answer ("value_text":"…" if not JSON)
//   {"reject":1,"error":"message"}
//   {"event":"update-ready","payload":<JSON>} ("payload_text":"…" if not JSON)
//   {"close":true}                           the shell asks the page to close
// and the fake's own lines, all with a "fake" member:
//   {"fake":"navigated","url":"app://localhost/index.html","scripts":2}  scripts: run at document creation
//   {"fake":"fetched","url":"…","status":200,"headers":{"Content-Type":"…",…},"body":"…"}
//   {"fake":"idle"}                          every line not held for the close has been played
//   {"fake":"closed"}                        the fake answered the close request
//   {"fake":"error","message":"…"}           a line of the file it could not play (skipped)
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "platform/windows/web_view.hpp"

namespace pnj::platform {

// The view itself: records what the shell does and lets a test act as the page.
class FakeWebView final : public WebView {
public:
    explicit FakeWebView(WebViewSetup setup);

    void navigate(const std::string& url) override;
    void add_script_at_document_creation(const std::string& script) override;
    void post_message(const std::string& text) override;
    void execute_script(const std::string& script, std::function<void(std::expected<std::string, std::string>)> done) override;
    void set_bounds(ViewBounds bounds) override;
    void set_transparent_background() override;
    void focus() override;

    // As the page: posts a text, from the document at `source_url`.
    void page_posts(std::string text, std::string source_url = "app://localhost/index.html");
    // As the engine: requests `path` of `scheme`; `answered` receives the response on whichever
    // thread the shell answered from.
    void page_requests(std::string scheme, std::string path, std::function<void(SchemeResponse)> answered);
    // As the engine: the document finished loading.
    void finish_navigation(bool succeeded);

    const std::string& navigated_to() const { return navigated_to_; }
    const std::vector<std::string>& scripts_at_creation() const { return scripts_; }
    const std::vector<std::string>& posted() const { return posted_; }
    ViewBounds bounds() const { return bounds_; }
    bool transparent() const { return transparent_; }
    int focus_count() const { return focus_count_; }
    // Called with every text the shell posts, after it is recorded, and with every URL it loads.
    std::function<void(const std::string& text)> on_post;
    std::function<void(const std::string& url)> on_navigate;

private:
    WebViewSetup setup_;
    std::string navigated_to_;
    std::vector<std::string> scripts_;
    std::vector<std::string> posted_;
    ViewBounds bounds_;
    bool transparent_ = false;
    int focus_count_ = 0;
};

// A factory making a FakeWebView played by the file at `script_path`, writing to `out` as above.
// A file that cannot be read fails the creation with a message naming it.
WebViewFactory scripted_fake_web_view(std::string script_path, std::FILE* out);

}  // namespace pnj::platform
