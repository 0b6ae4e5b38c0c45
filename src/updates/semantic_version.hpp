#pragma once
#include <compare>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace pnj::updates {

// A version number in the MAJOR.MINOR.PATCH[-PRERELEASE][+BUILD] form.
struct SemanticVersion {
    std::uint64_t major = 0;
    std::uint64_t minor = 0;
    std::uint64_t patch = 0;
    std::vector<std::string> prerelease;  // dot-separated identifiers; empty for a release
    std::string build;                    // ignored when ordering
};

std::expected<SemanticVersion, std::string> parse_semantic_version(std::string_view text);

// Precedence order: build metadata is ignored and a pre-release sorts before its release.
std::strong_ordering compare_versions(const SemanticVersion& left, const SemanticVersion& right);

inline bool is_newer(const SemanticVersion& candidate, const SemanticVersion& current) {
    return compare_versions(candidate, current) == std::strong_ordering::greater;
}

}  // namespace pnj::updates
