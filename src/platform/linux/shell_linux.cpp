// GTK 3 + WebKitGTK 4.1 shell on X11.
#include <gdk/gdkx.h>
#include <glib-unix.h>
#include <gtk/gtk.h>
#include <libsoup/soup.h>
#include <webkit2/webkit2.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cmath>
#include <csignal>
#include <cstdlib>
#include <memory>
#include <optional>
#include <utility>

#include "base/embedded_assets.hpp"
#include "platform/bridge_wire.hpp"
#include "platform/linux/app_identity_linux.hpp"
#include "platform/shell.hpp"

namespace pnj::platform {
namespace {

// The page's own scheme, registered in build and answered by on_app_request.
constexpr const char* app_scheme = "app";
// The window's first show waits for its page's load (see release_first_show): this long at most for
// the page to commit, then this long at most from its commit, should a sub-resource hold its load.
constexpr guint first_show_wait_ms = 3000;
// E.g. a commit at 400 ms re-arms the deadline, so the window shows by 1400 ms at the latest
// unless the load finishes sooner.
constexpr guint first_show_wait_after_commit_ms = 1000;
// A session's end (log-out sends TERM, a terminal HUP or INT) closes the overlay as its close
// button does: the page is asked to close first, so it saves what it holds; a page that has not
// answered within this long is closed anyway.
constexpr int session_signals[] = {SIGTERM, SIGINT, SIGHUP};
// After this many milliseconds on_page_close_deadline closes without the page.
constexpr guint page_close_wait_ms = 2000;

// Takes ownership of the error: its message is copied, then the error is freed.
std::string error_text(GError* error) {
    std::string text = error && error->message ? error->message : "unknown error";
    if (error) g_error_free(error);
    return text;
}

// A view with no URI yet counts as not the own page.
bool is_own_page(WebKitWebView* view) {
    const char* uri = webkit_web_view_get_uri(view);
    return uri && bridge_wire::is_own_page(uri);
}

// A stream over the answer's own bytes, which it frees when WebKit is done reading: a body
// may be the whole catalog, and a copy would double it for as long as the stream lives.
GInputStream* stream_over(std::string body) {
    // The size is read before the move; afterwards the bytes live in the heap string, whose data
    // pointer stays fixed because nothing changes it.
    const gsize size = body.size();
    auto* owned = new std::string(std::move(body));
    // The GBytes points into the string without copying; its free function deletes the string once
    // the last reference goes.
    GBytes* bytes = g_bytes_new_with_free_func(owned->data(), size, +[](gpointer data) { delete static_cast<std::string*>(data); }, owned);
    GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
    // The stream holds its own reference to the bytes, so this one is dropped.
    g_bytes_unref(bytes);
    return stream;
}

// Finishes one scheme request from an answer: the body moves into a stream, status and content
// type are set, and the headers come from bridge_wire::response_headers with the given policy.
void finish_scheme_request(WebKitURISchemeRequest* request, SchemeResponse answer, const std::string& csp) {
    // The length is taken before the body is moved away.
    const auto length = static_cast<gint64>(answer.body.size());
    GInputStream* stream = stream_over(std::move(answer.body));
    WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, length);
    webkit_uri_scheme_response_set_status(response, static_cast<guint>(answer.status), nullptr);
    if (!answer.content_type.empty()) webkit_uri_scheme_response_set_content_type(response, answer.content_type.c_str());
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    for (const auto& [name, value] : bridge_wire::response_headers(answer, csp)) soup_message_headers_append(headers, name.c_str(), value.c_str());
    webkit_uri_scheme_response_set_http_headers(response, headers);  // takes ownership
    webkit_uri_scheme_request_finish_with_response(request, response);
    // The local references to the response and the stream are dropped once the request is
    // finished.
    g_object_unref(response);
    g_object_unref(stream);
}

// A custom scheme's handler on the heap: its address is the callback data WebKit keeps, so
// bindings_ holds it for the shell's lifetime.
struct SchemeBinding {
    SchemeHandler handler;
};

// The window's own colour, seen before the page paints and around it while resizing.
void paint_background(GtkWidget* window, std::uint32_t rgb) {
    char css[64];
    // E.g. 0x1E1E2E gives "#1E1E2E"; the mask drops any bits above the low 24.
    g_snprintf(css, sizeof css, "window { background-color: #%06X; }", rgb & 0xFFFFFFu);
    GtkCssProvider* provider = gtk_css_provider_new();
    gtk_css_provider_load_from_data(provider, css, -1, nullptr);
    gtk_style_context_add_provider(gtk_widget_get_style_context(window), GTK_STYLE_PROVIDER(provider),
                                   GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    g_object_unref(provider);
}

// The same colour kept by the X server for the window: it fills the window with it the moment the
// window maps, before the toolkit's first draw, which would otherwise show what lay beneath it
// (black on a bare screen) until the web view has painted.
void set_server_background(GdkWindow* window, std::uint32_t rgb) {
    GdkVisual* visual = gdk_window_get_visual(window);
    // Scales an 8-bit channel to the visual's precision and shifts it into place: at precision 8
    // and shift 16, red 0x1E lands at 0x1E0000; at precision 5 only its top 5 bits are kept.
    auto channel = [](void (*details)(GdkVisual*, guint32*, gint*, gint*), GdkVisual* from, std::uint32_t value) {
        guint32 mask = 0;
        gint shift = 0;
        gint precision = 0;
        details(from, &mask, &shift, &precision);
        return (static_cast<unsigned long>(value >> (8 - precision)) << shift) & mask;
    };
    const unsigned long pixel = channel(gdk_visual_get_red_pixel_details, visual, (rgb >> 16) & 0xFFu) |
                                channel(gdk_visual_get_green_pixel_details, visual, (rgb >> 8) & 0xFFu) |
                                channel(gdk_visual_get_blue_pixel_details, visual, rgb & 0xFFu);
    // Set on the X window directly; the flush sends it to the server before the window can map.
    XSetWindowBackground(GDK_WINDOW_XDISPLAY(window), GDK_WINDOW_XID(window), pixel);
    gdk_display_flush(gdk_window_get_display(window));
}

// The GTK window hosting the web view. build wires the web context, scripts, signals and window
// and starts the page load; run spins gtk_main; the Shell operations map onto GTK, converting
// between logical and device pixels. The first show is held back until the page has loaded, and
// session signals close through the page's own close before the window goes.
class LinuxShell final : public Shell {
public:
    explicit LinuxShell(ShellConfig config) : config_(std::move(config)) {}

    // Every pending timeout and signal source is removed so none fires on a freed shell;
    // cancelling page_leaving_ makes a pending on_page_left see a cancellation and leave this
    // object alone.
    ~LinuxShell() override {
        if (first_show_deadline_) g_source_remove(first_show_deadline_);
        if (page_close_deadline_) g_source_remove(page_close_deadline_);
        g_cancellable_cancel(page_leaving_);
        g_object_unref(page_leaving_);
        for (guint source : signal_sources_) g_source_remove(source);
        // Cleared only when it still points here, so another shell's watch stays.
        if (display_watcher == this) display_watcher = nullptr;
        // Destroying the window runs on_destroy, which reports destroyed and ends the loop.
        if (window_) gtk_widget_destroy(window_);
    }

    std::expected<void, std::string> build() {
        context_ = webkit_web_context_new();
        WebKitSecurityManager* security = webkit_web_context_get_security_manager(context_);
        // The page's own scheme, marked secure and CORS-enabled like each custom scheme below.
        webkit_web_context_register_uri_scheme(context_, app_scheme, &LinuxShell::on_app_request, this, nullptr);
        webkit_security_manager_register_uri_scheme_as_secure(security, app_scheme);
        webkit_security_manager_register_uri_scheme_as_cors_enabled(security, app_scheme);
        for (auto& [name, handler] : config_.schemes) {
            // Each handler is copied into a heap binding whose address becomes the callback data;
            // bindings_ keeps it.
            auto binding = std::make_unique<SchemeBinding>(SchemeBinding{handler});
            webkit_web_context_register_uri_scheme(context_, name.c_str(), &LinuxShell::on_custom_request, binding.get(), nullptr);
            webkit_security_manager_register_uri_scheme_as_secure(security, name.c_str());
            webkit_security_manager_register_uri_scheme_as_cors_enabled(security, name.c_str());
            bindings_.push_back(std::move(binding));
        }

        WebKitUserContentManager* content = webkit_user_content_manager_new();
        auto bridge = assets::find(assets::shell_scripts(), "/bridge.js");
        // The bridge script is embedded with the shell; a missing script fails the build.
        if (!bridge) return std::unexpected("the command bridge script is missing");
        // The endpoint text is filled into the script; a failure there fails the build too.
        auto bridge_source = bridge_wire::bridge_with_endpoints(std::move(bridge->body), config_.page_endpoints_json);
        if (!bridge_source) return std::unexpected(bridge_source.error());
        // Null-terminated allow-list: both scripts are injected only into top frames under the own
        // page's origin.
        const char* allowed[] = {"app://localhost/*", nullptr};
        // The optional probe script is added before the bridge script, both at document start.
        if (!config_.probe_script.empty()) {
            WebKitUserScript* probe = webkit_user_script_new(config_.probe_script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allowed, nullptr);
            webkit_user_content_manager_add_script(content, probe);
            webkit_user_script_unref(probe);
        }
        WebKitUserScript* script = webkit_user_script_new(bridge_source->c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                          WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allowed, nullptr);
        webkit_user_content_manager_add_script(content, script);
        webkit_user_script_unref(script);
        // Commands arrive as messages with a reply under the name pnj, answered in
        // on_command_message; drags arrive as plain messages under pnjDrag.
        if (!webkit_user_content_manager_register_script_message_handler_with_reply(content, "pnj", nullptr))
            return std::unexpected("the command bridge could not be registered");
        g_signal_connect(content, "script-message-with-reply-received::pnj", G_CALLBACK(&LinuxShell::on_command_message), this);
        webkit_user_content_manager_register_script_message_handler(content, "pnjDrag");
        g_signal_connect(content, "script-message-received::pnjDrag", G_CALLBACK(&LinuxShell::on_drag_message), this);

        // The view is built on this context and content manager; the local reference to the
        // manager is then dropped.
        view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context_, "user-content-manager", content, nullptr));
        g_object_unref(content);
        WebKitSettings* settings = webkit_web_view_get_settings(view_);
#if PNJ_ALLOW_WEBVIEW_DEVTOOLS
        // Development builds only: release builds never open the inspector nor echo the page's console.
        webkit_settings_set_enable_developer_extras(settings, std::getenv("PNJ_WEBVIEW_INSPECTOR") != nullptr);
        webkit_settings_set_enable_write_console_messages_to_stdout(settings, std::getenv("PNJ_WEBVIEW_CONSOLE") != nullptr);
#endif
        // Together with on_decide_policy ignoring new-window actions, the page opens no other
        // windows.
        webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
        g_signal_connect(view_, "decide-policy", G_CALLBACK(&LinuxShell::on_decide_policy), this);
        // Returning TRUE suppresses the context menu on every click.
        g_signal_connect(view_, "context-menu", G_CALLBACK(+[](WebKitWebView*, WebKitContextMenu*, GdkEvent*,
                                                               WebKitHitTestResult*, gpointer) -> gboolean { return TRUE; }),
                         nullptr);

        const auto& w = config_.window;
        // E.g. 0x1E1E2E gives red, green and blue of 30/255 each, fully opaque; the view shows
        // this until the page paints.
        GdkRGBA background{((w.background_rgb >> 16) & 0xff) / 255.0, ((w.background_rgb >> 8) & 0xff) / 255.0,
                           (w.background_rgb & 0xff) / 255.0, 1.0};
        webkit_web_view_set_background_color(view_, &background);

        window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
        GtkWindow* window = GTK_WINDOW(window_);
        gtk_window_set_title(window, w.title.c_str());
        gtk_window_set_default_size(window, w.width, w.height);
        // The hints are a member because place_at sends them again with the user-position flag,
        // and the minimum sizes must go with them.
        size_hints_.min_width = w.min_width;
        size_hints_.min_height = w.min_height;
        gtk_window_set_geometry_hints(window, nullptr, &size_hints_, GDK_HINT_MIN_SIZE);
        gtk_window_set_decorated(window, FALSE);
        gtk_window_set_resizable(window, TRUE);
        gtk_window_set_keep_above(window, TRUE);
        gtk_window_set_focus_on_map(window, TRUE);
        gtk_window_set_skip_taskbar_hint(window, FALSE);
        // Shown on all workspaces.
        gtk_window_stick(window);
        paint_background(window_, w.background_rgb);
        gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
        gtk_widget_show(GTK_WIDGET(view_));

        g_signal_connect(window_, "realize", G_CALLBACK(&LinuxShell::on_realize), this);
        g_signal_connect(window_, "configure-event", G_CALLBACK(&LinuxShell::on_configure), this);
        g_signal_connect(window_, "window-state-event", G_CALLBACK(&LinuxShell::on_window_state), this);
        g_signal_connect(window_, "delete-event", G_CALLBACK(&LinuxShell::on_delete), this);
        g_signal_connect(window_, "destroy", G_CALLBACK(&LinuxShell::on_destroy), this);
        // Realised now, so the X window exists for the server background and on_realize has
        // limited the window functions before the first map.
        gtk_widget_realize(window_);
        set_server_background(gtk_widget_get_window(window_), w.background_rgb);

        g_signal_connect(view_, "load-changed", G_CALLBACK(&LinuxShell::on_load_changed), this);
        // g_unix_signal_add turns each signal into a main-loop callback, so on_session_signal runs
        // on this loop and not inside a signal handler.
        for (int signal : session_signals) signal_sources_.push_back(g_unix_signal_add(signal, &LinuxShell::on_session_signal, this));
        watch_display();
        // The deadline starts before the load, so a page that never commits still releases the
        // window after first_show_wait_ms.
        wait_for_first_show(first_show_wait_ms);
        webkit_web_view_load_uri(view_, std::string(bridge_wire::page_url).c_str());
        return {};
    }

    void run() override { gtk_main(); }
    void quit() override {
        // Only a running loop is ended, so quit may be called before run or after the loop has
        // returned.
        if (gtk_main_level() > 0) gtk_main_quit();
    }

    // The work runs on the default main context, the one gtk_main spins.
    void post(std::function<void()> work) override { post_to_main_thread(std::move(work)); }

    bool has_window() const override { return window_ != nullptr; }

    std::expected<void, std::string> show() override {
        // Every window operation answers with the same error once the window is gone.
        if (!window_) return closed();
        // Before release only the wish is recorded; release_first_show calls show again.
        if (!first_show_released_) {
            show_when_released_ = true;
            return {};
        }
        // After a hide, the position hide saved is put back before mapping.
        if (hidden_at_) place_at(*hidden_at_);
        hidden_at_.reset();
        // The window manager forgets "on all workspaces" when the window is withdrawn.
        gtk_window_stick(GTK_WINDOW(window_));
        gtk_widget_show(window_);
        return {};
    }
    std::expected<void, std::string> hide() override {
        if (!window_) return closed();
        show_when_released_ = false;
        // Only a visible window's position is saved; hiding an already hidden window keeps the
        // earlier one.
        if (gtk_widget_get_visible(window_)) {
            Point at{};
            gtk_window_get_position(GTK_WINDOW(window_), &at.x, &at.y);
            hidden_at_ = at;
        }
        gtk_widget_hide(window_);
        return {};
    }
    std::expected<void, std::string> minimize() override {
        if (!window_) return closed();
        gtk_window_iconify(GTK_WINDOW(window_));
        return {};
    }
    std::expected<void, std::string> unminimize() override {
        if (!window_) return closed();
        gtk_window_deiconify(GTK_WINDOW(window_));
        return {};
    }
    std::expected<void, std::string> set_always_on_top(bool on_top) override {
        if (!window_) return closed();
        gtk_window_set_keep_above(GTK_WINDOW(window_), on_top);
        return {};
    }
    std::expected<void, std::string> focus() override {
        if (!window_) return closed();
        GdkWindow* native = gtk_widget_get_window(window_);
        // On X11 the present carries the X server's current time, else GDK's current-time
        // constant.
        const guint32 time = native && GDK_IS_X11_WINDOW(native) ? gdk_x11_get_server_time(native) : GDK_CURRENT_TIME;
        gtk_window_present_with_time(GTK_WINDOW(window_), time);
        return {};
    }
    std::expected<void, std::string> close() override {
        if (!window_) return closed();
        // The close button's path: delete-event reports close_requested, then destroy ends the
        // loop.
        gtk_window_close(GTK_WINDOW(window_));
        return {};
    }
    std::expected<bool, std::string> is_visible() const override {
        if (!window_) return closed();
        return gtk_widget_get_visible(window_) != FALSE;
    }
    std::expected<bool, std::string> is_minimized() const override {
        if (!window_) return closed();
        // Tracked by on_window_state from the iconified state bit.
        return minimized_;
    }
    std::expected<Point, std::string> outer_position() const override {
        if (!window_) return closed();
        Point at{};
        gtk_window_get_position(GTK_WINDOW(window_), &at.x, &at.y);
        // GTK works in logical pixels; the result is in device pixels, e.g. (100, 50) at scale 2
        // becomes (200, 100).
        const int scale = scale_factor();
        return Point{at.x * scale, at.y * scale};
    }
    std::expected<Size, std::string> content_size() const override {
        if (!window_) return closed();
        int width = 0, height = 0;
        gtk_window_get_size(GTK_WINDOW(window_), &width, &height);
        const int scale = scale_factor();
        return Size{static_cast<std::uint32_t>(width * scale), static_cast<std::uint32_t>(height * scale)};
    }
    std::expected<void, std::string> set_content_size(Size size) override {
        if (!window_) return closed();
        // Checked in device pixels before scaling down.
        if (size.width == 0 || size.height == 0) return std::unexpected("the window size must not be empty");
        const int scale = scale_factor();
        // E.g. 801 device pixels at scale 2 become 400 logical; at least 1, so a size below the
        // scale never reaches zero.
        gtk_window_resize(GTK_WINDOW(window_), std::max<int>(1, static_cast<int>(size.width) / scale),
                          std::max<int>(1, static_cast<int>(size.height) / scale));
        return {};
    }
    std::expected<void, std::string> move_to(Point corner) override {
        if (!window_) return closed();
        const int scale = scale_factor();
        // Device pixels to logical by integer division, so an odd coordinate at scale 2 rounds
        // toward zero.
        place_at({corner.x / scale, corner.y / scale});
        return {};
    }
    std::expected<void, std::string> center() override {
        if (!window_) return closed();
        GdkDisplay* display = gtk_widget_get_display(window_);
        GdkWindow* native = gtk_widget_get_window(window_);
        // The window's own monitor, else the primary, else the first one; none at all is an error.
        GdkMonitor* monitor = native ? gdk_display_get_monitor_at_window(display, native) : nullptr;
        if (!monitor) monitor = gdk_display_get_primary_monitor(display);
        if (!monitor && gdk_display_get_n_monitors(display) > 0) monitor = gdk_display_get_monitor(display, 0);
        if (!monitor) return std::unexpected("no monitor to centre the window on");
        GdkRectangle area{};
        gdk_monitor_get_workarea(monitor, &area);
        int width = 0, height = 0;
        gtk_window_get_size(GTK_WINDOW(window_), &width, &height);
        // Centred in the work area in logical pixels: a 400-wide window on a 1920-wide area at x 0
        // goes to x 760.
        place_at({area.x + (area.width - width) / 2, area.y + (area.height - height) / 2});
        return {};
    }
    // Needs no window; each monitor's work area is scaled by that monitor's own factor.
    std::expected<std::vector<WorkArea>, std::string> work_areas() const override {
        GdkDisplay* display = gdk_display_get_default();
        if (!display) return std::unexpected("no display");
        std::vector<WorkArea> areas;
        const int count = gdk_display_get_n_monitors(display);
        for (int i = 0; i < count; ++i) {
            GdkMonitor* monitor = gdk_display_get_monitor(display, i);
            GdkRectangle area{};
            gdk_monitor_get_workarea(monitor, &area);
            const int scale = gdk_monitor_get_scale_factor(monitor);
            areas.push_back({area.x * scale, area.y * scale, area.width * scale, area.height * scale});
        }
        return areas;
    }
    std::expected<void, std::string> set_opacity_alpha(std::uint8_t alpha) override {
        if (!window_) return closed();
        GdkWindow* native = gtk_widget_get_window(window_);
        // Off X11 the widget's own opacity is used, from 0 to 1.
        if (!native || !GDK_IS_X11_WINDOW(native)) {
            gtk_widget_set_opacity(window_, alpha / 255.0);
            return {};
        }
        // The window manager and compositor read the whole-window alpha from this property.
        GdkDisplay* display = gdk_window_get_display(native);
        // The byte repeated in all four bytes of the 32-bit cardinal: 255 gives 0xFFFFFFFF, fully
        // opaque, 128 gives 0x80808080.
        const unsigned long value = static_cast<unsigned long>(alpha) * 0x01010101UL;
        gdk_x11_display_error_trap_push(display);
        XChangeProperty(GDK_DISPLAY_XDISPLAY(display), GDK_WINDOW_XID(native),
                        gdk_x11_get_xatom_by_name_for_display(display, "_NET_WM_WINDOW_OPACITY"), XA_CARDINAL, 32,
                        PropModeReplace, reinterpret_cast<const unsigned char*>(&value), 1);
        XFlush(GDK_DISPLAY_XDISPLAY(display));
        // A trapped X error from the property change is reported as failure.
        if (gdk_x11_display_error_trap_pop(display) != 0) return std::unexpected("the window opacity could not be set");
        return {};
    }

    void emit(std::string_view event, std::string payload_json) override {
        // Events reach only the own page; the optional call leaves a page without __PNJ_DELIVER__
        // untouched.
        if (!view_ || !is_own_page(view_)) return;
        // event and payload are passed as the function's named string arguments, the payload as
        // JSON text.
        GVariantDict arguments;
        g_variant_dict_init(&arguments, nullptr);
        g_variant_dict_insert(&arguments, "event", "s", std::string(event).c_str());
        g_variant_dict_insert(&arguments, "payload", "s", payload_json.c_str());
        webkit_web_view_call_async_javascript_function(view_, "window.__PNJ_DELIVER__?.(event, payload);", -1,
                                                       g_variant_dict_end(&arguments), nullptr, nullptr, nullptr, nullptr,
                                                       nullptr);
    }

private:
    // Converts to the error side of any of the expected results below.
    static std::unexpected<std::string> closed() { return std::unexpected(std::string("main window is closed")); }

    // At least 1, so the divisions below never divide by zero; 1 when there is no window.
    int scale_factor() const { return window_ ? std::max(1, gtk_widget_get_scale_factor(window_)) : 1; }

    // A position the program chose (logical pixels). Marked as the user's own, because window
    // managers keep a program's position on screen, while this one's reachability was decided here.
    void place_at(Point corner) {
        gtk_window_set_geometry_hints(GTK_WINDOW(window_), nullptr, &size_hints_,
                                      static_cast<GdkWindowHints>(GDK_HINT_MIN_SIZE | GDK_HINT_USER_POS));
        gtk_window_move(GTK_WINDOW(window_), corner.x, corner.y);
    }

    // The window is first shown once its page has loaded. Drawn earlier, while the web process is
    // still setting the page up, the web view can hold this main loop for half a second waiting for
    // a first frame; and this loop is the one that serves the page its scripts and catalog.
    void wait_for_first_show(guint at_most_ms) {
        // Re-arming replaces the pending deadline, so at most one is ever scheduled.
        if (first_show_deadline_) g_source_remove(first_show_deadline_);
        first_show_deadline_ = g_timeout_add(at_most_ms, &LinuxShell::on_first_show_deadline, this);
    }
    void release_first_show() {
        if (first_show_deadline_) g_source_remove(first_show_deadline_);
        first_show_deadline_ = 0;
        first_show_released_ = true;
        // The wish is cleared before show runs; with first_show_released_ already set, show maps
        // the window now.
        if (std::exchange(show_when_released_, false)) (void)show();
    }
    static void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
        auto* self = static_cast<LinuxShell*>(data);
        // Only the first load matters; later loads change nothing here.
        if (self->first_show_released_) return;
        // A failed load ends with "finished" too.
        if (event == WEBKIT_LOAD_FINISHED) self->release_first_show();
        else if (event == WEBKIT_LOAD_COMMITTED) self->wait_for_first_show(first_show_wait_after_commit_ms);
    }
    static gboolean on_first_show_deadline(gpointer data) {
        auto* self = static_cast<LinuxShell*>(data);
        // Zeroed first, so release_first_show does not remove the source now firing, which
        // G_SOURCE_REMOVE ends anyway.
        self->first_show_deadline_ = 0;
        self->release_first_show();
        return G_SOURCE_REMOVE;
    }

    static gboolean on_session_signal(gpointer data) {
        auto* self = static_cast<LinuxShell*>(data);
        // With the window gone only the loop is ended; a second signal while waiting, or no view,
        // closes at once; otherwise the page is asked, with a deadline.
        if (!self->window_) {
            self->quit();
        } else if (self->page_close_deadline_ || !self->view_) {
            self->close_now();  // a second signal does not wait for the page
        } else {
            self->page_close_deadline_ = g_timeout_add(page_close_wait_ms, &LinuxShell::on_page_close_deadline, self);
            // Fires the page's beforeunload. The view's own "close" is no sign the page is done: WebKit
            // reports it after a few tens of milliseconds whether or not the page has answered. A script
            // sent after the request runs only once the page has; and whatever the page sent before
            // (its last settings save) has reached this loop by the time the script's answer does.
            webkit_web_view_try_close(self->view_);
            webkit_web_view_evaluate_javascript(self->view_, "0", -1, nullptr, nullptr, self->page_leaving_,
                                                &LinuxShell::on_page_left, self);
        }
        // Each signal source stays installed, so a later signal reaches the close-at-once branch.
        return G_SOURCE_CONTINUE;
    }
    static void on_page_left(GObject* view, GAsyncResult* result, gpointer data) {
        GError* error = nullptr;
        // Only the completion matters; the script's value is dropped.
        if (JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, &error)) g_object_unref(value);
        const bool cancelled = error && g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
        if (error) g_error_free(error);
        // Cancelled only from the destructor, when the shell must not be touched.
        if (!cancelled) static_cast<LinuxShell*>(data)->close_now();
    }
    static gboolean on_page_close_deadline(gpointer data) {
        auto* self = static_cast<LinuxShell*>(data);
        // Zeroed so close_now does not remove the source now firing.
        self->page_close_deadline_ = 0;
        g_printerr("%s: the page did not answer the close within %u ms; closing without it\n", g_get_prgname(), page_close_wait_ms);
        self->close_now();
        return G_SOURCE_REMOVE;
    }
    // As the window manager's close button: the close events write the geometry, then the loop ends.
    void close_now() {
        if (page_close_deadline_) g_source_remove(page_close_deadline_);
        page_close_deadline_ = 0;
        // gtk_window_close goes through delete-event, so the close is reported as if from the
        // close button.
        if (window_) gtk_window_close(GTK_WINDOW(window_));
    }

    // The X server gone (the session ended under the overlay): the toolkit ends the process from
    // inside its error handler, so the geometry already known is written first. Files written
    // earlier stay whole, being renamed into place; a save the page still held is lost.
    static inline LinuxShell* display_watcher = nullptr;
    static inline XIOErrorHandler toolkit_io_error = nullptr;
    void watch_display() {
        // Only an X11 display has this handler to take over.
        if (!GDK_IS_X11_DISPLAY(gdk_display_get_default())) return;
        display_watcher = this;
        XIOErrorHandler previous = XSetIOErrorHandler(&LinuxShell::on_display_lost);
        // When this handler is already installed it is not recorded as the toolkit's, so
        // on_display_lost never calls itself.
        if (previous != &LinuxShell::on_display_lost) toolkit_io_error = previous;
    }
    static int on_display_lost(Display* display) {
        // The exchange makes the report happen at most once, even if the handler is entered again.
        if (auto* self = std::exchange(display_watcher, nullptr); self && self->config_.on_window_event) {
            self->config_.on_window_event(WindowEvent::destroyed);
        }
        // The toolkit's handler ends the process; 0 is returned only when there was none.
        return toolkit_io_error ? toolkit_io_error(display) : 0;
    }

    static void on_realize(GtkWidget* widget, gpointer) {
        // Everything but maximising: the overlay is a small panel beside the game.
        gdk_window_set_functions(gtk_widget_get_window(widget),
                                 static_cast<GdkWMFunction>(GDK_FUNC_RESIZE | GDK_FUNC_MOVE | GDK_FUNC_MINIMIZE | GDK_FUNC_CLOSE));
    }

    static gboolean on_configure(GtkWidget*, GdkEventConfigure*, gpointer data) {
        auto* self = static_cast<LinuxShell*>(data);
        // Every configure event, moves and resizes alike, is reported as moved.
        if (self->config_.on_window_event) self->config_.on_window_event(WindowEvent::moved);
        return FALSE;
    }

    static gboolean on_window_state(GtkWidget*, GdkEventWindowState* event, gpointer data) {
        auto* self = static_cast<LinuxShell*>(data);
        self->minimized_ = (event->new_window_state & GDK_WINDOW_STATE_ICONIFIED) != 0;
        return FALSE;
    }

    static gboolean on_delete(GtkWidget*, GdkEvent*, gpointer data) {
        auto* self = static_cast<LinuxShell*>(data);
        if (self->config_.on_window_event) self->config_.on_window_event(WindowEvent::close_requested);
        // FALSE lets GTK's default handling destroy the window.
        return FALSE;
    }

    static void on_destroy(GtkWidget*, gpointer data) {
        auto* self = static_cast<LinuxShell*>(data);
        if (self->config_.on_window_event) self->config_.on_window_event(WindowEvent::destroyed);
        // Cleared so every operation now answers closed(); then the loop ends.
        self->window_ = nullptr;
        self->view_ = nullptr;
        self->quit();
    }

    static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer) {
        if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
            webkit_policy_decision_ignore(decision);
            return TRUE;
        }
        if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
            // The view only ever shows the overlay's own page.
            WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
            const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
            if (!uri || !bridge_wire::is_own_page(uri)) {
                webkit_policy_decision_ignore(decision);
                return TRUE;
            }
        }
        // FALSE leaves every other decision to WebKit.
        return FALSE;
    }

    static void on_app_request(WebKitURISchemeRequest* request, gpointer data) {
        auto* self = static_cast<LinuxShell*>(data);
        // page_path maps "" and "/" to the page itself before the routes are looked up.
        const std::string path = bridge_wire::page_path(webkit_uri_scheme_request_get_path(request));
        if (const SchemeHandler* route = bridge_wire::find_page_route(self->config_, path)) {
            // The reference keeps the request alive until the asynchronous answer finishes it.
            g_object_ref(request);
            // As for the other schemes: answered on the main loop, once, whenever it comes.
            (*route)(path, [request, policy = self->config_.content_security_policy](SchemeResponse answer) {
                post_to_main_thread([request, policy, answer = std::move(answer)]() mutable {
                    finish_scheme_request(request, std::move(answer), policy);
                    g_object_unref(request);
                });
            });
            return;
        }
        // Without a route the answer comes from the page's assets at once.
        finish_scheme_request(request, bridge_wire::page_asset_response(self->config_, path), self->config_.content_security_policy);
    }

    static void on_custom_request(WebKitURISchemeRequest* request, gpointer data) {
        auto* binding = static_cast<SchemeBinding*>(data);
        // The reference keeps the request alive until the answer's posted work finishes and drops
        // it.
        g_object_ref(request);
        // The handler may answer from any thread, even after the shell is gone; the request is
        // finished on the main loop, once.
        binding->handler(webkit_uri_scheme_request_get_path(request), [request](SchemeResponse answer) {
            post_to_main_thread([request, answer = std::move(answer)]() mutable {
                // Custom schemes go out with no security policy.
                finish_scheme_request(request, std::move(answer), {});
                g_object_unref(request);
            });
        });
    }

    static gboolean on_command_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply, gpointer data) {
        auto* self = static_cast<LinuxShell*>(data);
        // Anything but a string from the own page is refused at once.
        if (!self->view_ || !is_own_page(self->view_) || !jsc_value_is_string(value)) {
            webkit_script_message_reply_return_error_message(reply, "commands are only answered for the overlay's own page");
            return TRUE;
        }
        char* text = jsc_value_to_string(value);
        std::string request = text ? text : "";
        g_free(text);
        JSCContext* context = jsc_value_get_context(value);
        // Context and reply are held so the answer can come later; deliver_command lets only the
        // first resolve or reject reach finish, which drops both.
        g_object_ref(context);
        webkit_script_message_reply_ref(reply);
        auto finish = [reply, context](const std::string& text, bool ok) {
            if (ok) {
                JSCValue* result = jsc_value_new_string(context, text.c_str());
                webkit_script_message_reply_return_value(reply, result);
                g_object_unref(result);
            } else {
                webkit_script_message_reply_return_error_message(reply, text.c_str());
            }
            webkit_script_message_reply_unref(reply);
            g_object_unref(context);
        };
        bridge_wire::deliver_command(request, self->config_.on_command, [finish](std::string json) { finish(json, true); },
                                     [finish](std::string message) { finish(message, false); });
        // TRUE tells WebKit the reply is given, now or later.
        return TRUE;
    }

    static void on_drag_message(WebKitUserContentManager*, gpointer, gpointer data) {
        auto* self = static_cast<LinuxShell*>(data);
        if (!self->window_ || !self->view_ || !is_own_page(self->view_)) return;
        GdkDisplay* display = gtk_widget_get_display(self->window_);
        GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(display));
        int x = 0, y = 0;
        // The pointer's position in root coordinates, where the move drag starts.
        gdk_device_get_position(pointer, nullptr, &x, &y);
        // Button 1 hands the move to the window manager as if the left button had pressed a title
        // bar.
        gtk_window_begin_move_drag(GTK_WINDOW(self->window_), 1, x, y, GDK_CURRENT_TIME);
    }

    ShellConfig config_;
    WebKitWebContext* context_ = nullptr;
    WebKitWebView* view_ = nullptr;
    GtkWidget* window_ = nullptr;
    bool minimized_ = false;
    GdkGeometry size_hints_{};
    // Logical position saved by hide, restored by the next show.
    std::optional<Point> hidden_at_;
    bool first_show_released_ = false;
    // Set by show before the first show is released, consumed by release_first_show.
    bool show_when_released_ = false;
    guint first_show_deadline_ = 0;
    guint page_close_deadline_ = 0;
    // Created with the shell and cancelled only by its destructor.
    GCancellable* page_leaving_ = g_cancellable_new();
    std::vector<guint> signal_sources_;
    // Owns the callback data of each custom scheme registered in build.
    std::vector<std::unique_ptr<SchemeBinding>> bindings_;
};

}  // namespace
}  // namespace pnj::platform

namespace pnj::platform {

// Queues work for the default main context; a heap copy carries it, and the destroy notify deletes
// it after the single run.
void post_to_main_thread(std::function<void()> work) {
    auto* job = new std::function<void()>(std::move(work));
    g_main_context_invoke_full(nullptr, G_PRIORITY_DEFAULT,
                               +[](gpointer data) -> gboolean {
                                   (*static_cast<std::function<void()>*>(data))();
                                   return G_SOURCE_REMOVE;
                               },
                               job, +[](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

// A copy of each argument as given.
std::vector<std::string> program_arguments(int argc, char** argv) { return std::vector<std::string>(argv, argv + argc); }

std::expected<std::unique_ptr<Shell>, std::string> Shell::create(ShellConfig config) {
    // Keeping above, placing the window and the global shortcut need X11: XWayland on a Wayland
    // desktop. A backend the user chose still wins.
    if (!std::getenv("GDK_BACKEND")) gdk_set_allowed_backends("x11");
    // Must run before gtk_init, which would otherwise name the program after its executable.
    name_program();
    GError* error = nullptr;
    // No argument vector is passed, so GTK reads no options from the command line.
    if (!gtk_init_with_args(nullptr, nullptr, nullptr, nullptr, nullptr, &error)) {
        return std::unexpected(error ? error_text(error) : std::string("cannot open display"));
    }
    // After GTK starts and before build creates any window.
    identify_windows();
    auto shell = std::make_unique<LinuxShell>(std::move(config));
    // A failed build's message is returned and the shell is destroyed.
    if (auto built = shell->build(); !built) return std::unexpected(built.error());
    return shell;
}

}  // namespace pnj::platform
