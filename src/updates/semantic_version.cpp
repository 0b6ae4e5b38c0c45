/*
 * Parses and orders semantic versions. parse_semantic_version peels the text from the right: build
 * metadata after the first '+', then pre-release identifiers after the first '-' of what remains,
 * then exactly three dot-separated numbers. compare_versions orders by the numeric core, then by
 * whether there is a pre-release, then by pre-release identifiers one by one through
 * compare_identifiers. Build metadata plays no part in ordering.
 */
#include "updates/semantic_version.hpp"

#include <algorithm>
#include <charconv>
#include <tuple>

namespace pnj::updates {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool is_identifier_char(char c) {
    return is_digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
}

bool is_numeric(std::string_view text) {
    return !text.empty() && std::ranges::all_of(text, is_digit);
}

// Keeps empty parts: "1..2" gives "1", "" and "2", and empty text gives one empty part, which the
// callers reject.
std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        const auto end = text.find(separator, start);
        parts.push_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos) {
            return parts;
        }
        start = end + 1;
    }
}

std::expected<std::uint64_t, std::string> parse_number(std::string_view text, std::string_view what) {
    if (!is_numeric(text)) {
        return std::unexpected(std::string(what) + " is not a number");
    }
    // Zero itself is allowed; "01" is not.
    if (text.size() > 1 && text.front() == '0') {
        return std::unexpected(std::string(what) + " has a leading zero");
    }
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars reports values beyond 64 bits as out of range, for example
    // "18446744073709551616".
    if (error != std::errc{} || end != text.data() + text.size()) {
        return std::unexpected(std::string(what) + " is too large");
    }
    return value;
}

std::expected<std::vector<std::string>, std::string> parse_identifiers(std::string_view text, std::string_view what,
                                                                       bool numeric_without_leading_zero) {
    std::vector<std::string> identifiers;
    for (const auto part : split(text, '.')) {
        if (part.empty() || !std::ranges::all_of(part, is_identifier_char)) {
            return std::unexpected(std::string(what) + " has an empty or invalid identifier");
        }
        // Only pre-release identifiers get this check. An alphanumeric identifier such as "01a"
        // may still start with zero, and build metadata is exempt.
        if (numeric_without_leading_zero && is_numeric(part) && part.size() > 1 && part.front() == '0') {
            return std::unexpected(std::string(what) + " has a numeric identifier with a leading zero");
        }
        identifiers.emplace_back(part);
    }
    return identifiers;
}

// Numeric identifiers compare as numbers and sort before alphanumeric ones.
std::strong_ordering compare_identifiers(const std::string& left, const std::string& right) {
    const bool left_numeric = is_numeric(left);
    const bool right_numeric = is_numeric(right);
    if (left_numeric && right_numeric) {
        // Pre-release numbers never have leading zeros, so the longer digit run is the larger
        // number, and no conversion is needed even for very long runs. "9" against "10": length 1
        // < 2, so less.
        if (left.size() != right.size()) {
            return left.size() <=> right.size();
        }
        return left.compare(right) <=> 0;
    }
    if (left_numeric != right_numeric) {
        return left_numeric ? std::strong_ordering::less : std::strong_ordering::greater;
    }
    // Alphanumeric identifiers compare bytewise in ASCII order, so "beta" < "rc" and "RC" < "rc".
    return left.compare(right) <=> 0;
}

}  // namespace

std::expected<SemanticVersion, std::string> parse_semantic_version(std::string_view text) {
    SemanticVersion version;
    const auto plus = text.find('+');
    if (plus != std::string_view::npos) {
        const auto build = text.substr(plus + 1);
        if (auto checked = parse_identifiers(build, "build metadata", false); !checked) {
            return std::unexpected(checked.error());
        }
        version.build = std::string(build);
        text = text.substr(0, plus);
    }
    // The build is cut off first, so a '-' inside build metadata is never taken as a pre-release;
    // "1.0.0-rc-1" keeps "rc-1" whole.
    const auto dash = text.find('-');
    if (dash != std::string_view::npos) {
        auto prerelease = parse_identifiers(text.substr(dash + 1), "pre-release", true);
        if (!prerelease) {
            return std::unexpected(prerelease.error());
        }
        version.prerelease = std::move(*prerelease);
        text = text.substr(0, dash);
    }
    const auto core = split(text, '.');
    if (core.size() != 3) {
        return std::unexpected(std::string("expected MAJOR.MINOR.PATCH"));
    }
    auto major = parse_number(core[0], "major version");
    auto minor = parse_number(core[1], "minor version");
    auto patch = parse_number(core[2], "patch version");
    // All three parts are parsed before any error is returned; the first failure in major, minor,
    // patch order is reported.
    for (const auto* part : {&major, &minor, &patch}) {
        if (!*part) {
            return std::unexpected(part->error());
        }
    }
    version.major = *major;
    version.minor = *minor;
    version.patch = *patch;
    return version;
}

std::strong_ordering compare_versions(const SemanticVersion& left, const SemanticVersion& right) {
    if (const auto order = std::tie(left.major, left.minor, left.patch) <=> std::tie(right.major, right.minor, right.patch);
        order != 0) {
        return order;
    }
    // true > false, so the side with an empty list ranks higher and 1.0.0-rc.1 < 1.0.0; when both
    // lists are empty the result is equal.
    if (left.prerelease.empty() || right.prerelease.empty()) {
        // A release outranks any of its pre-releases.
        return left.prerelease.empty() <=> right.prerelease.empty();
    }
    const auto common = std::min(left.prerelease.size(), right.prerelease.size());
    for (std::size_t i = 0; i < common; ++i) {
        if (const auto order = compare_identifiers(left.prerelease[i], right.prerelease[i]); order != 0) {
            return order;
        }
    }
    // When the shared identifiers are equal, the longer list is greater: 1.0.0-alpha <
    // 1.0.0-alpha.1.
    return left.prerelease.size() <=> right.prerelease.size();
}

}  // namespace pnj::updates
