/*
 * Gives the process its application user model id, the build's app identifier converted to wide
 * text, and turns a failing HRESULT into an error message.
 */
#include "platform/windows/app_identity_windows.hpp"

#include <windows.h>
#include <shobjidl.h>

#include <pnj/build_config.hpp>

#include "platform/windows/wide_text.hpp"

namespace pnj::platform {

std::expected<void, std::string> name_program() {
    const HRESULT result = ::SetCurrentProcessExplicitAppUserModelID(to_wide(build_config::app_identifier).c_str());
    if (FAILED(result)) {
        return std::unexpected("the application id cannot be set: " + win32_error_text(static_cast<DWORD>(result)));
    }
    return {};
}

}  // namespace pnj::platform
