// A system-wide Ctrl+Alt+<key> through a passive key grab on the X root window.
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <X11/XKBlib.h>
#include <X11/Xlib.h>

#include <array>
#include <cctype>

#include "platform/services.hpp"

namespace pnj::platform {
namespace {

// Caps Lock and Num Lock must not change what the shortcut is.
constexpr std::array<unsigned, 4> lock_variants{0, LockMask, Mod2Mask, LockMask | Mod2Mask};
// Exact match: the filter requires Control and Alt with Shift and Super both absent.
constexpr unsigned wanted_modifiers = ControlMask | Mod1Mask;

// Owns one grabbed key. register_ctrl_alt grabs it in four lock variants and installs filter,
// which sees every X event GDK receives and calls on_press_ once per physical press; destruction
// removes the filter before releasing the grabs.
class X11Shortcut final : public GlobalShortcut {
public:
    X11Shortcut(Display* display, Window root, int keycode, std::function<void()> on_press)
        : display_(display), root_(root), keycode_(keycode), on_press_(std::move(on_press)) {}

    ~X11Shortcut() override {
        gdk_window_remove_filter(nullptr, &X11Shortcut::filter, this);
        // Released in the same four lock combinations used to grab, so no grab outlives the
        // object.
        for (unsigned extra : lock_variants) XUngrabKey(display_, keycode_, wanted_modifiers | extra, root_);
        XFlush(display_);
    }

    static GdkFilterReturn filter(GdkXEvent* native, GdkEvent*, gpointer data) {
        auto* self = static_cast<X11Shortcut*>(data);
        auto* event = static_cast<XEvent*>(native);
        if (event->type != KeyPress && event->type != KeyRelease) return GDK_FILTER_CONTINUE;
        if (static_cast<int>(event->xkey.keycode) != self->keycode_) return GDK_FILTER_CONTINUE;
        // Caps Lock and Num Lock bits are cleared, so a state of Control|Mod1|Lock still counts as
        // Ctrl+Alt.
        const unsigned modifiers = event->xkey.state & ~(LockMask | Mod2Mask);
        // Any release of the key ends the press, whatever modifiers are still held, and is
        // swallowed.
        if (event->type == KeyRelease) {
            self->down_ = false;
            return GDK_FILTER_REMOVE;
        }
        // Presses with other modifiers pass through to the rest of GDK untouched.
        if ((modifiers & (ControlMask | Mod1Mask | ShiftMask | Mod4Mask)) != wanted_modifiers) return GDK_FILTER_CONTINUE;
        // With detectable auto-repeat a held key sends presses without releases: act on the first only.
        if (self->down_) return GDK_FILTER_REMOVE;
        self->down_ = true;
        self->on_press_();
        return GDK_FILTER_REMOVE;
    }

private:
    Display* display_;
    Window root_;
    int keycode_;
    std::function<void()> on_press_;
    bool down_ = false;
};

}  // namespace

std::expected<std::unique_ptr<GlobalShortcut>, std::string> GlobalShortcut::register_ctrl_alt(char key, std::function<void()> on_press) {
    GdkDisplay* gdk_display = gdk_display_get_default();
    if (!gdk_display || !GDK_IS_X11_DISPLAY(gdk_display)) return std::unexpected(std::string("global shortcuts need an X11 display"));
    Display* display = GDK_DISPLAY_XDISPLAY(gdk_display);
    // The key's lower-case letter as a one-character keysym name.
    const char name[2] = {static_cast<char>(std::tolower(static_cast<unsigned char>(key))), '\0'};
    const int keycode = XKeysymToKeycode(display, XStringToKeysym(name));
    if (keycode == 0) return std::unexpected(std::string("the shortcut key has no key code"));
    Window root = DefaultRootWindow(display);
    Bool detectable = False;
    // Asks the server to send a held key as repeated presses without releases, which down_ then
    // collapses to one action; whether the server agreed is not checked.
    XkbSetDetectableAutoRepeat(display, True, &detectable);

    // Grab errors arrive asynchronously; XSync inside the trap waits for them, so a grab another
    // client already holds shows up as a trapped error.
    gdk_x11_display_error_trap_push(gdk_display);
    for (unsigned extra : lock_variants) XGrabKey(display, keycode, wanted_modifiers | extra, root, False, GrabModeAsync, GrabModeAsync);
    XSync(display, False);
    if (gdk_x11_display_error_trap_pop(gdk_display) != 0) {
        // Some of the four grabs may have succeeded; all are undone so none is left behind.
        for (unsigned extra : lock_variants) XUngrabKey(display, keycode, wanted_modifiers | extra, root);
        return std::unexpected(std::string("Ctrl+Alt+P is already taken by another program"));
    }
    auto shortcut = std::make_unique<X11Shortcut>(display, root, keycode, std::move(on_press));
    // A null window filters events for every window, the root included; the shortcut itself is the
    // filter's data, removed in its destructor.
    gdk_window_add_filter(nullptr, &X11Shortcut::filter, shortcut.get());
    return shortcut;
}

}  // namespace pnj::platform
