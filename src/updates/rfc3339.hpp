#pragma once
#include <expected>
#include <string>
#include <string_view>

namespace pnj::updates {

// Checks an RFC 3339 date-time such as "2024-05-01T12:30:00Z" or
// "2024-05-01T14:30:00.5+02:00"; the error says what is wrong.
std::expected<void, std::string> validate_rfc3339_date_time(std::string_view text);

}  // namespace pnj::updates
