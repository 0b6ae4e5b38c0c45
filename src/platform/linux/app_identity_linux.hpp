#pragma once
// The overlay's identity on the Linux desktop. A desktop matches a window to its entry by
// WM_CLASS (the entry's StartupWMClass) and shows the window's own icon where it has no entry.

namespace pnj::platform {

// Before GTK starts, which would otherwise name the program after its executable: the program
// name (WM_CLASS's instance part) becomes the application identifier.
void name_program();

// Once GTK has started, before any window exists: WM_CLASS's class part becomes the application
// identifier too, and every window carries the application's icon (_NET_WM_ICON), drawn from the
// same SVG as the installed icons.
void identify_windows();

}  // namespace pnj::platform
