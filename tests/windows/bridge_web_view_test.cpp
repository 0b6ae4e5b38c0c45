// The command bridge over a text-message web view, driven through the fake web view.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/bridge_wire.hpp"
#include "platform/windows/fake_web_view.hpp"
#include "platform/windows/web_view_bridge.hpp"

namespace pnj::platform {
namespace {

// The only source URL whose messages are acted on, and where attach navigates.
constexpr const char* own_page = "app://localhost/index.html";
// attach replaces the placeholder comment and the braces after it with the page endpoints JSON, as
// the expected text below shows.
constexpr const char* bridge_script = "const endpoints = Object.freeze(/* page endpoints */ {});";

// Builds a bridge with a CSP, endpoints, one asset and a recording command handler, then attaches
// it to a fake view. The optionals let a test destroy the bridge while the view lives on.
struct Rig {
    ShellConfig config;
    std::vector<CommandCall> calls;
    int drags = 0;
    std::optional<WebViewBridge> bridge;
    std::optional<FakeWebView> view;

    // The callbacks capture this, so they always refer to this Rig object.
    explicit Rig(std::function<void(CommandCall&)> answer = {}) {
        config.content_security_policy = "default-src 'self'";
        config.page_endpoints_json = R"({"apiBaseUrl":"http://127.0.0.1:1/"})";
        // Only /index.html exists; every other asset path answers 404.
        config.assets = [](std::string_view path) -> std::expected<SchemeResponse, int> {
            if (path != "/index.html") return std::unexpected(404);
            return SchemeResponse{200, "text/html", {{"Cache-Control", "no-cache"}}, "<p>page</p>"};
        };
        // The optional answer runs before the call is stored, so a call answered synchronously is
        // still recorded.
        config.on_command = [this, answer](CommandCall call) {
            if (answer) answer(call);
            calls.push_back(std::move(call));
        };
        bridge.emplace(config, [this] { ++drags; });
        // The fake view is built from what setup returns: the schemes and the user data folder,
        // which is empty here.
        view.emplace(bridge->setup(""));
        EXPECT_TRUE(bridge->attach(*view, bridge_script));
    }
};

TEST(WebViewBridge, AttachRunsTheProbeThenTheBridgeWithItsEndpointsAndLoadsThePage) {
    Rig rig;
    EXPECT_EQ(rig.view->navigated_to(), own_page);
    ASSERT_EQ(rig.view->scripts_at_creation().size(), 1u);
    EXPECT_EQ(rig.view->scripts_at_creation()[0], R"(const endpoints = Object.freeze({"apiBaseUrl":"http://127.0.0.1:1/"});)");

    ShellConfig config;
    config.probe_script = "probe()";
    WebViewBridge bridge(config, {});
    FakeWebView view(bridge.setup(""));
    ASSERT_TRUE(bridge.attach(view, bridge_script));
    // The probe script is registered before the bridge script. With no endpoints configured, the
    // placeholder becomes {}.
    EXPECT_EQ(view.scripts_at_creation(), (std::vector<std::string>{"probe()", "const endpoints = Object.freeze({});"}));
    WebViewBridge misplaced(config, {});
    FakeWebView other(misplaced.setup(""));
    // A script without the placeholder cannot take the endpoints, so attach fails.
    EXPECT_FALSE(misplaced.attach(other, "no place for endpoints"));
}

TEST(WebViewBridge, SetupRegistersThePageSchemeAndEveryFurtherOne) {
    ShellConfig config;
    config.schemes.emplace_back("portrait", SchemeHandler{});
    WebViewBridge bridge(config, {});
    // app comes first, followed by the configured schemes in order.
    EXPECT_EQ(bridge.setup("C:/data").schemes, (std::vector<std::string>{"app", "portrait"}));
    EXPECT_EQ(bridge.setup("C:/data").user_data_folder, "C:/data");
}

TEST(WebViewBridge, CommandsAreAnsweredInTheWireTexts) {
    struct Case {
        const char* name;
        std::string message;
        std::string source;
        std::vector<std::string> posted;
        std::size_t commands_seen;
    };
    // Requests read "invoke", id, command, arguments, each on its own line. Arguments may hold
    // further line breaks. Answers are "resolve" or "reject", id, then the payload. A foreign or
    // look-alike origin, or a request without a command line, is rejected without reaching the
    // handler. With no usable non-negative numeric id, or with an unknown kind, nothing is posted,
    // since the reply could not be addressed.
    const std::vector<Case> cases{
        {"resolved", "invoke\n7\nload_settings\n{\"a\":1}", own_page, {"resolve\n7\n{\"ok\":\"load_settings {\\\"a\\\":1}\"}"}, 1},
        {"rejected", "invoke\n8\nfail\n{}", own_page, {"reject\n8\nno such luck"}, 1},
        {"arguments with line breaks", "invoke\n9\nsave\n{\n\"x\": 1\n}", own_page, {"resolve\n9\n{\"ok\":\"save {\\n\\\"x\\\": 1\\n}\"}"}, 1},
        {"foreign page", "invoke\n3\nload_settings\n{}", "https://example.com/", {"reject\n3\ncommands are only answered for the overlay's own page"}, 0},
        {"look-alike page", "invoke\n3\nload_settings\n{}", "app://localhost.example.com/", {"reject\n3\ncommands are only answered for the overlay's own page"}, 0},
        {"malformed request", "invoke\n4\nno-line-break", own_page, {"reject\n4\nmalformed command request"}, 0},
        {"no id", "invoke\n\nload_settings\n{}", own_page, {}, 0},
        {"id without request", "invoke\n5", own_page, {}, 0},
        {"id not a number", "invoke\n1x\nload_settings\n{}", own_page, {}, 0},
        {"negative id", "invoke\n-1\nload_settings\n{}", own_page, {}, 0},
        {"unknown kind", "call\n1\nload_settings\n{}", own_page, {}, 0},
        {"empty", "", own_page, {}, 0},
        {"a lone word", "hello", own_page, {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Echoes the command and its arguments inside a JSON string, escaping quotes and newlines.
        // The expected text therefore shows the arguments arrived unchanged.
        Rig rig([](CommandCall& call) {
            if (call.command == "fail") call.reject("no such luck");
            else call.resolve(R"({"ok":")" + call.command + " " +
                              [&] {
                                  std::string escaped;
                                  for (char ch : call.args_json) {
                                      if (ch == '"') escaped += "\\\"";
                                      else if (ch == '\n') escaped += "\\n";
                                      else escaped += ch;
                                  }
                                  return escaped;
                              }() + "\"}");
        });
        rig.view->page_posts(c.message, c.source);
        EXPECT_EQ(rig.view->posted(), c.posted);
        EXPECT_EQ(rig.calls.size(), c.commands_seen);
        // No command message may count as a drag request.
        EXPECT_EQ(rig.drags, 0);
    }
}

TEST(WebViewBridge, ACommandReachesThePageOnceHoweverOftenItAnswers) {
    Rig rig;
    rig.view->page_posts("invoke\n1\nslow\n{}");
    ASSERT_EQ(rig.calls.size(), 1u);
    EXPECT_TRUE(rig.view->posted().empty());
    // The first answer wins. The two later answers are dropped, so only "resolve 1" reaches the
    // page.
    rig.calls[0].resolve("1");
    rig.calls[0].resolve("2");
    rig.calls[0].reject("late");
    EXPECT_EQ(rig.view->posted(), (std::vector<std::string>{"resolve\n1\n1"}));
}

TEST(WebViewBridge, NoCommandHandlerRejectsTheCommand) {
    ShellConfig config;
    WebViewBridge bridge(config, {});
    FakeWebView view(bridge.setup(""));
    ASSERT_TRUE(bridge.attach(view, bridge_script));
    view.page_posts("invoke\n2\nload_settings\n{}");
    // Without on_command, every command is rejected naming the command.
    EXPECT_EQ(view.posted(), (std::vector<std::string>{"reject\n2\ncommand load_settings not found"}));
}

TEST(WebViewBridge, AnswersAfterTheViewIsGoneAreDropped) {
    Rig rig;
    rig.view->page_posts("invoke\n1\nslow\n{}");
    CommandCall call = std::move(rig.calls[0]);
    // The call outlives the bridge, and answering it afterwards must post nothing.
    rig.bridge.reset();
    call.resolve("true");
    EXPECT_TRUE(rig.view->posted().empty());
}

TEST(WebViewBridge, EventsGoToThePageWithTheirPayload) {
    Rig rig;
    rig.bridge->emit("update-ready", R"({"version":"3.0.0"})");
    // Events are posted as "event", the name, then the payload, one per line.
    EXPECT_EQ(rig.view->posted(), (std::vector<std::string>{"event\nupdate-ready\n{\"version\":\"3.0.0\"}"}));
}

TEST(WebViewBridge, TheDragRequestCountsOnlyFromTheOwnPage) {
    Rig rig;
    rig.view->page_posts("drag");
    rig.view->page_posts("drag", "https://example.com/");
    // Only an exact "drag" from the own page counts. A trailing newline or a foreign source is
    // ignored.
    rig.view->page_posts("drag\n");
    EXPECT_EQ(rig.drags, 1);
}

TEST(WebViewBridge, TheCloseRequestIsAnsweredOnceByTheOwnPage) {
    Rig rig;
    int answered = 0;
    // A "closed" that arrives before ask_page_to_close is not remembered.
    rig.view->page_posts("closed");  // before any request: nothing waits for it
    rig.bridge->ask_page_to_close([&] { ++answered; });
    EXPECT_EQ(rig.view->posted(), (std::vector<std::string>{"close"}));
    rig.view->page_posts("closed", "https://example.com/");
    EXPECT_EQ(answered, 0);
    rig.view->page_posts("closed");
    // The callback fires once. The repeated "closed" does nothing.
    rig.view->page_posts("closed");
    EXPECT_EQ(answered, 1);
}

TEST(WebViewBridge, SchemesAreServedWithThePagePolicyOnThePageSchemeOnly) {
    Rig rig;
    std::function<void(SchemeResponse)> later;
    // Routes and schemes are added to rig.config after the bridge exists. The expectations rely on
    // the bridge seeing them at request time.
    rig.config.page_routes.emplace_back("/stored/catalog.json", [&](std::string path, std::function<void(SchemeResponse)> respond) {
        EXPECT_EQ(path, "/stored/catalog.json");
        later = std::move(respond);
    });
    rig.config.schemes.emplace_back("portrait", [](std::string path, std::function<void(SchemeResponse)> respond) {
        respond(SchemeResponse{200, "image/png", {}, "png:" + path});
    });
    struct Case {
        const char* scheme;
        const char* path;
        int status;
        std::string body;
        bool with_policy;
    };
    const std::vector<Case> cases{
        {"app", "/", 200, "<p>page</p>", true},
        {"app", "", 200, "<p>page</p>", true},
        {"app", "/index.html", 200, "<p>page</p>", true},
        {"app", "/missing.js", 404, "not found", true},
        {"portrait", "/12", 200, "png:/12", false},
        {"file", "/etc/passwd", 404, "not found", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.scheme) + ":" + c.path);
        std::optional<SchemeResponse> got;
        rig.view->page_requests(c.scheme, c.path, [&](SchemeResponse answer) { got = std::move(answer); });
        ASSERT_TRUE(got);
        EXPECT_EQ(got->status, c.status);
        EXPECT_EQ(got->body, c.body);
        const auto headers = bridge_wire::response_headers(*got, {});
        const bool has_policy = std::find(headers.begin(), headers.end(),
                                          std::pair<std::string, std::string>{"Content-Security-Policy", "default-src 'self'"}) != headers.end();
        EXPECT_EQ(has_policy, c.with_policy);
    }
    std::optional<SchemeResponse> catalog;
    // The route holds the responder, so nothing arrives until later is called.
    rig.view->page_requests("app", "/stored/catalog.json", [&](SchemeResponse answer) { catalog = std::move(answer); });
    EXPECT_FALSE(catalog);
    ASSERT_TRUE(later);
    later(SchemeResponse{200, "application/json", {{"Cache-Control", "no-store"}}, "[]"});
    ASSERT_TRUE(catalog);
    EXPECT_EQ(catalog->body, "[]");
    // Content-Type comes first, then the page policy, then the route's own headers.
    EXPECT_EQ(bridge_wire::response_headers(*catalog, {}),
              (std::vector<std::pair<std::string, std::string>>{{"Content-Type", "application/json"},
                                                                {"Content-Security-Policy", "default-src 'self'"},
                                                                {"Cache-Control", "no-store"}}));
}

}  // namespace
}  // namespace pnj::platform
