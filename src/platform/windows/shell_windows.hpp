#pragma once
// The Windows shell, made with the web view of one's choice: WebView2 in the product, the fake in
// tests and in development runs under Wine.
#include <expected>
#include <memory>
#include <string>

#include "platform/shell.hpp"
#include "platform/windows/web_view.hpp"

namespace pnj::platform {

// Builds the window hidden and waits for its web view. A missing WebView2 runtime is told to the
// player in a dialog before the error comes back.
std::expected<std::unique_ptr<Shell>, std::string> create_windows_shell(ShellConfig config, WebViewFactory make_view);

// WebView2 (webview2_host_windows.cpp).
WebViewFactory webview2_web_view();

}  // namespace pnj::platform
