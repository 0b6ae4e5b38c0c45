#pragma once
#include <expected>
#include <string>
#include <string_view>

#include "updates/semantic_version.hpp"

namespace pnj::updates {

// The version a signature's trusted comment names. The comment holds whitespace-separated
// `name:value` fields, as minisign's own default comment does; releases are signed with
// `minisign -S -s KEY -m FILE -t "version:2.9.1 file:pnj-veltra"`. Exactly one `version:`
// field, holding a semantic version, is accepted; fields without a colon are left alone.
std::expected<SemanticVersion, std::string> signed_version(std::string_view trusted_comment);

// The signed file must be the version the feed announces and newer than the running one, so
// that whoever serves the feed cannot replay an older signed build as a newer one. Only
// meaningful once the signature, trusted comment included, has been verified.
std::expected<void, std::string> check_signed_version(std::string_view trusted_comment, std::string_view announced,
                                                      std::string_view running);

}  // namespace pnj::updates
