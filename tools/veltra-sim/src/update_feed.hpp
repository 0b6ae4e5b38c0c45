#pragma once

#include "dataset.hpp"

#include <string>
#include <string_view>

namespace sim {

inline constexpr std::string_view kCurrentAppVersion = "2.9.0";

// The manifest served until a test sets another: the version already
// running, so no update is offered.
Json defaultManifest(std::string_view baseUrl);

std::string downloadPageHtml(std::string_view baseUrl);

// Names of uploaded files: letters, digits, '.', '-' and '_', not
// starting with a dot, so a name can never leave the file table's flat space.
bool isSafeFileName(std::string_view name);

} // namespace sim
