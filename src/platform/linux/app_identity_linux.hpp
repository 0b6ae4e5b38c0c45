#pragma once
// The overlay's identity on the Linux desktop. A desktop matches a window to its entry by
// WM_CLASS (the entry's StartupWMClass) and shows the window's own icon where it has no entry.

namespace pnj::platform {

// Before GTK starts: WM_CLASS, both parts, and the program name become the application
// identifier.
void identify_program();

// Once GTK has started, before any window exists: the icon every window carries
// (_NET_WM_ICON), drawn from the same SVG as the installed icons.
void set_default_window_icon();

}  // namespace pnj::platform
