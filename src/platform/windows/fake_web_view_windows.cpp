/*
 * Implements the engine-less web view and a page that drives it from a script file. FakeWebView
 * records what the shell does to it and passes page-side actions to the WebViewSetup event hooks.
 * read_script turns the file into steps played after navigation and steps held for the close
 * request. ScriptedPage plays each list as a Sequence, posting one step and waiting for its
 * command's answer or its fetch's response before the next, and rewrites every post from the shell
 * as one JSON line on the output stream. The factory builds both and lets the view's hook own the
 * page.
 */
#include "platform/windows/fake_web_view.hpp"

#include <charconv>
#include <cstdint>
#include <fstream>
#include <memory>
#include <optional>
#include <utility>

#include <nlohmann/json.hpp>

#include "platform/bridge_wire.hpp"

namespace pnj::platform {

FakeWebView::FakeWebView(WebViewSetup setup) : setup_(std::move(setup)) {}

void FakeWebView::navigate(const std::string& url) {
    navigated_to_ = url;
    if (on_navigate) on_navigate(url);
}
void FakeWebView::add_script_at_document_creation(const std::string& script) { scripts_.push_back(script); }
void FakeWebView::post_message(const std::string& text) {
    posted_.push_back(text);
    if (on_post) on_post(text);
}
// Answers at once, on the caller's stack, with an error; no script is ever run.
void FakeWebView::execute_script(const std::string&, std::function<void(std::expected<std::string, std::string>)> done) {
    done(std::unexpected(std::string("the fake web view runs no script")));
}
void FakeWebView::set_bounds(ViewBounds bounds) { bounds_ = bounds; }
void FakeWebView::set_transparent_background() { transparent_ = true; }
void FakeWebView::focus() { ++focus_count_; }

void FakeWebView::page_posts(std::string text, std::string source_url) {
    if (setup_.events.on_message) setup_.events.on_message(std::move(source_url), std::move(text));
}
void FakeWebView::page_requests(std::string scheme, std::string path, std::function<void(SchemeResponse)> answered) {
    // With no resource-request hook the request is dropped and `answered` is never called.
    if (!setup_.events.on_resource_request) return;
    setup_.events.on_resource_request(WebResourceRequest{std::move(scheme), std::move(path), std::move(answered)});
}
void FakeWebView::finish_navigation(bool succeeded) {
    if (setup_.events.on_navigation_completed) setup_.events.on_navigation_completed(succeeded);
}

namespace {

using nlohmann::json;

// Compact output keeps each value on one line, since newlines inside strings are escaped; invalid
// UTF-8 is replaced rather than making dump throw.
std::string line_of(const json& value) { return value.dump(-1, ' ', false, json::error_handler_t::replace); }

// The JSON text `text` as a value under `name`, or as text under `<name>_text` when it is not JSON.
void put_json(json& line, const std::string& name, std::string_view text) {
    // Parsing without exceptions yields a discarded value on failure: "true" becomes a value,
    // "hello" goes under "<name>_text".
    json value = json::parse(text, nullptr, false);
    if (value.is_discarded()) line[name + "_text"] = std::string(text);
    else line[name] = std::move(value);
}

// What the page does for one line of the script.
struct PageStep {
    // The default kind, post, covers drag and raw lines, which wait for no answer.
    enum class Kind { invoke, post, fetch } kind = Kind::post;
    std::string text;  // the message posted, or the URL fetched
    std::string from = std::string(bridge_wire::page_url);
    // Set only for invoke steps; play stops after posting one until this id is resolved or
    // rejected.
    std::optional<std::uint64_t> awaited_id;
};

struct Script {
    std::vector<PageStep> at_start;
    std::vector<PageStep> at_close;
    bool answer_close = true;
    std::vector<std::string> errors;
};

// The counter advances for every invoke line even when it gives its own id: three invoke lines,
// the second with "id":7, get ids 1, 7 and 3. Keys are tried in the order invoke, drag, raw,
// fetch; a non-string raw or fetch falls through to the error.
std::expected<PageStep, std::string> step_of(const json& line, std::uint64_t& next_id) {
    PageStep step;
    if (auto from = line.find("from"); from != line.end()) {
        if (!from->is_string()) return std::unexpected("\"from\" must be a URL");
        step.from = from->get<std::string>();
    }
    if (auto command = line.find("invoke"); command != line.end()) {
        if (!command->is_string()) return std::unexpected("\"invoke\" must name a command");
        std::uint64_t id = next_id++;
        if (auto given = line.find("id"); given != line.end()) {
            if (!given->is_number_unsigned()) return std::unexpected("\"id\" must be a whole number");
            id = given->get<std::uint64_t>();
        }
        const json args = line.value("args", json::object());
        step.kind = PageStep::Kind::invoke;
        // The bridge's wire form, "invoke\n<id>\n<command>\n<args JSON>", with "{}" when the line
        // has no args.
        step.text = "invoke\n" + std::to_string(id) + "\n" + command->get<std::string>() + "\n" + line_of(args);
        step.awaited_id = id;
    } else if (line.value("drag", false)) {
        step.text = "drag";
    } else if (auto raw = line.find("raw"); raw != line.end() && raw->is_string()) {
        step.text = raw->get<std::string>();
    } else if (auto url = line.find("fetch"); url != line.end() && url->is_string()) {
        step.kind = PageStep::Kind::fetch;
        step.text = url->get<std::string>();
    } else {
        return std::unexpected("a line needs \"invoke\", \"drag\", \"raw\" or \"fetch\"");
    }
    return step;
}

// Only an unreadable file fails; a bad line is kept in `errors` and reported after navigation, and
// the rest still play.
std::expected<Script, std::string> read_script(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::unexpected("cannot read the fake web view's script " + path);
    Script script;
    std::uint64_t next_id = 1;
    std::string text;
    while (std::getline(in, text)) {
        // Strips the carriage return so files with CRLF line ends parse.
        if (!text.empty() && text.back() == '\r') text.pop_back();
        // Only spaces and tabs make a line blank, and '#' must be the very first character: "  #
        // note" is parsed and reported as an error.
        if (text.find_first_not_of(" \t") == std::string::npos || text.front() == '#') continue;
        const json line = json::parse(text, nullptr, false);
        if (!line.is_object()) {
            script.errors.push_back("not a JSON object: " + text);
            continue;
        }
        // Taken only as the line's sole member and a boolean; any other line with it goes to
        // step_of. A later such line overrides an earlier one.
        if (auto answer = line.find("answer_close"); answer != line.end() && answer->is_boolean() && line.size() == 1) {
            script.answer_close = answer->get<bool>();
            continue;
        }
        auto step = step_of(line, next_id);
        if (!step) {
            script.errors.push_back(step.error() + ": " + text);
            continue;
        }
        (line.value("on_close", false) ? script.at_close : script.at_start).push_back(std::move(*step));
    }
    return script;
}

// "app://localhost/stored/catalog.json" → scheme "app", path "/stored/catalog.json".
std::pair<std::string, std::string> split_url(const std::string& url) {
    const auto colon = url.find("://");
    if (colon == std::string::npos) return {"", url};
    const auto slash = url.find('/', colon + 3);
    return {url.substr(0, colon), slash == std::string::npos ? "/" : url.substr(slash)};
}

// Plays the script against the view, one step after the answer to the one before.
class ScriptedPage : public std::enable_shared_from_this<ScriptedPage> {
public:
    ScriptedPage(Script script, std::FILE* out) : script_(std::move(script)), out_(out) {}

    // The hooks hold only weak references, so they do nothing once the page is gone; the page must
    // already be owned by a shared_ptr or weak_from_this is empty.
    void attach(FakeWebView& view) {
        view_ = &view;
        std::weak_ptr<ScriptedPage> page = weak_from_this();
        view.on_post = [page](const std::string& text) {
            if (auto self = page.lock()) self->on_post(text);
        };
        view.on_navigate = [page](const std::string& url) {
            // As an engine does: the load finishes later, on the main loop.
            post_to_main_thread([page, url] {
                if (auto self = page.lock()) self->on_navigated(url);
            });
        };
    }

private:
    // `steps` points into script_; `awaiting` is the id of the unanswered command; `finished` runs
    // once when the list is drained and nothing is pending.
    struct Sequence {
        std::vector<PageStep>* steps;
        std::size_t next = 0;
        std::optional<std::uint64_t> awaiting;
        bool fetching = false;
        std::function<void()> finished;
    };

    // Flushed per line so a test reading the pipe sees each line at once.
    void write(const json& line) {
        std::fputs((line_of(line) + "\n").c_str(), out_);
        std::fflush(out_);
    }

    // Writes the navigation and any script errors before reporting completion, then restarts the
    // start list from its first step, so each completed navigation replays it.
    void on_navigated(const std::string& url) {
        write({{"fake", "navigated"}, {"url", url}, {"scripts", view_->scripts_at_creation().size()}});
        for (const auto& error : script_.errors) write({{"fake", "error"}, {"message", error}});
        view_->finish_navigation(true);
        start_ = Sequence{&script_.at_start, 0, std::nullopt, false, [this] { write({{"fake", "idle"}}); }};
        play(start_);
    }

    // Raw and drag steps post back to back; an invoke stops the loop and a fetch returns at once.
    // The awaited id is set before posting so an answer delivered during page_posts already finds
    // it and resumes the sequence.
    void play(Sequence& sequence) {
        while (!sequence.awaiting && !sequence.fetching && sequence.next < sequence.steps->size()) {
            const PageStep& step = (*sequence.steps)[sequence.next++];
            if (step.kind == PageStep::Kind::fetch) {
                sequence.fetching = true;
                fetch(step.text, sequence);
                return;
            }
            sequence.awaiting = step.awaited_id;
            view_->page_posts(step.text, step.from);
        }
        // The callback is cleared before it runs, so nested calls to play made while the sequence
        // drains cannot run it a second time.
        if (!sequence.awaiting && !sequence.fetching && sequence.finished) std::exchange(sequence.finished, nullptr)();
    }

    // The response may arrive on any thread; it is moved to the main loop before the page's state
    // is touched. `sequence` is a member of the page and is used only after lock() succeeds.
    void fetch(const std::string& url, Sequence& sequence) {
        std::weak_ptr<ScriptedPage> page = weak_from_this();
        auto [scheme, path] = split_url(url);
        view_->page_requests(scheme, path, [page, url, &sequence](SchemeResponse answer) {
            post_to_main_thread([page, url, &sequence, answer = std::move(answer)] {
                auto self = page.lock();
                if (!self) return;
                json headers = json::object();
                // Assigning into one JSON object keeps the last value of a repeated header name.
                for (const auto& [name, value] : bridge_wire::response_headers(answer, {})) headers[name] = value;
                self->write({{"fake", "fetched"}, {"url", url}, {"status", answer.status}, {"headers", headers}, {"body", answer.body}});
                sequence.fetching = false;
                self->play(sequence);
            });
        });
    }

    // An id matching neither sequence is ignored; when both await the same id, only the start
    // sequence resumes.
    void answered(std::uint64_t id) {
        for (Sequence* sequence : {&start_, &close_}) {
            if (sequence->awaiting != id) continue;
            sequence->awaiting.reset();
            play(*sequence);
            return;
        }
    }

    // Every close request is written, but the close steps start only when the script answers and
    // no close is already under way; when they are done, "closed" is posted as the page's answer.
    void on_post(const std::string& text) {
        if (text == bridge_wire::close_request_message) {
            write({{"close", true}});
            if (script_.answer_close && !closing_) {
                closing_ = true;
                close_ = Sequence{&script_.at_close, 0, std::nullopt, false, [this] {
                                      closing_ = false;
                                      write({{"fake", "closed"}});
                                      view_->page_posts("closed");
                                  }};
                play(close_);
            }
            return;
        }
        // Shell posts are "<kind>\n<head>\n<rest>": "event\nupdate-ready\n{}" becomes
        // {"event":"update-ready","payload":{}}; fewer than two newlines makes an "unknown" line.
        const auto first = text.find('\n');
        const auto second = first == std::string::npos ? std::string::npos : text.find('\n', first + 1);
        if (second == std::string::npos) {
            write({{"unknown", text}});
            return;
        }
        const std::string kind = text.substr(0, first);
        const std::string head = text.substr(first + 1, second - first - 1);
        const std::string_view rest = std::string_view(text).substr(second + 1);
        json line = json::object();
        if (kind == "event") {
            line["event"] = head;
            put_json(line, "payload", rest);
            write(line);
            return;
        }
        std::uint64_t id = 0;
        // An id that does not parse stays 0.
        std::from_chars(head.data(), head.data() + head.size(), id);
        if (kind == "resolve") {
            line["resolve"] = id;
            put_json(line, "value", rest);
        } else {
            line["reject"] = id;
            line["error"] = std::string(rest);
        }
        write(line);
        // Written before resuming, so the answer's line precedes the next step's output.
        answered(id);
    }

    Script script_;
    std::FILE* out_;
    FakeWebView* view_ = nullptr;
    // Declared after script_, so these pointers into it are formed once it exists.
    Sequence start_{&script_.at_start};
    Sequence close_{&script_.at_close};
    bool closing_ = false;
};

}  // namespace

// The first factory argument is unused, and the script is read afresh for each view created.
WebViewFactory scripted_fake_web_view(std::string script_path, std::FILE* out) {
    return [script_path = std::move(script_path), out](void*, WebViewSetup setup, WebViewReady ready) {
        auto script = read_script(script_path);
        if (!script) {
            ready(std::unexpected(WebViewFailure{script.error(), false}));
            return;
        }
        auto page = std::make_shared<ScriptedPage>(std::move(*script), out);
        auto view = std::make_unique<FakeWebView>(std::move(setup));
        // Must run before the next line, which takes over the on_post hook that attach installs.
        page->attach(*view);
        // The view's hooks hold the page for as long as the view lives.
        view->on_post = [page, forward = std::move(view->on_post)](const std::string& text) { forward(text); };
        // The view is handed over before the factory returns; nothing else holds the page, so it
        // lives exactly as long as the view.
        ready(std::unique_ptr<WebView>(std::move(view)));
    };
}

}  // namespace pnj::platform
