/*
 * Reads the version named in a minisign trusted comment and checks it against the feed's announced
 * version and the running one. version_field_value scans the whitespace-separated tokens for a
 * single "version:" token. signed_version parses that token's value as a semantic version.
 * check_signed_version requires the result to equal the announced version and be greater than the
 * running one.
 */
#include "updates/signed_version.hpp"

#include <optional>

#include "base/ascii_text.hpp"

namespace pnj::updates {
namespace {

constexpr std::string_view version_field = "version:";

// The text of the one `version:` field.
std::expected<std::string_view, std::string> version_field_value(std::string_view trusted_comment) {
    std::optional<std::string_view> value;
    std::string_view rest = trusted_comment;
    while (!rest.empty()) {
        std::size_t end = 0;
        // Runs of whitespace produce empty tokens, which match nothing; tokens such as "file:x",
        // or "version" without a colon, are skipped.
        while (end < rest.size() && !is_ascii_whitespace(rest[end])) {
            ++end;
        }
        if (const auto field = rest.substr(0, end); field.starts_with(version_field)) {
            if (value) {
                return std::unexpected(std::string("the signature's trusted comment names more than one version"));
            }
            value = field.substr(version_field.size());
        }
        // Steps past the single whitespace character that ended the token, or consumes the last
        // token whole.
        rest.remove_prefix(end == rest.size() ? end : end + 1);
    }
    if (!value) {
        return std::unexpected(std::string(
            "the signature's trusted comment names no version (sign with -t \"version:<version> file:<name>\")"));
    }
    if (value->empty()) {
        return std::unexpected(std::string("the signature's trusted comment has an empty version"));
    }
    return *value;
}

}  // namespace

std::expected<SemanticVersion, std::string> signed_version(std::string_view trusted_comment) {
    const auto text = version_field_value(trusted_comment);
    if (!text) {
        return std::unexpected(text.error());
    }
    auto version = parse_semantic_version(*text);
    if (!version) {
        return std::unexpected("the signature's trusted comment names the invalid version \"" + std::string(*text) +
                               "\": " + version.error());
    }
    return version;
}

std::expected<void, std::string> check_signed_version(std::string_view trusted_comment, std::string_view announced,
                                                      std::string_view running) {
    const auto signed_as = signed_version(trusted_comment);
    if (!signed_as) {
        return std::unexpected(signed_as.error());
    }
    const auto announced_version = parse_semantic_version(announced);
    const auto running_version = parse_semantic_version(running);
    if (!announced_version || !running_version) {
        return std::unexpected(std::string("the announced or the running version is invalid"));
    }
    // signed_version has just found the field in this same comment, so this lookup has a value.
    const auto signed_text = std::string(*version_field_value(trusted_comment));
    // compare_versions ignores build metadata, so a file signed as "2.9.1+b7" matches an announced
    // "2.9.1".
    if (compare_versions(*signed_as, *announced_version) != 0) {
        return std::unexpected("the file is signed as version " + signed_text + ", not the announced " +
                               std::string(announced));
    }
    // A version equal to the running one also fails, since is_newer requires strictly greater.
    if (!is_newer(*signed_as, *running_version)) {
        return std::unexpected("the file is signed as version " + signed_text + ", not newer than the running " +
                               std::string(running));
    }
    return {};
}

}  // namespace pnj::updates
