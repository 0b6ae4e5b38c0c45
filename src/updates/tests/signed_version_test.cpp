/*
 * Tests how the version named in a signature's trusted comment is bound to the announced version
 * and to the running version 2.9.0. check_signed_version must accept a comment with exactly one
 * version field, equal as a semantic version to the announced one and newer than the running one.
 * In every other case it must return the exact refusal text listed for that case. signed_version
 * is checked separately for extracting and parsing that field.
 */
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "updates/signed_version.hpp"

namespace pnj::updates {
namespace {

struct CommentCase {
    std::string name;
    std::string trusted_comment;
    std::string announced;
    // An empty optional means the case must be accepted; otherwise it holds the exact error
    // expected.
    std::optional<std::string> refusal;  // nothing: accepted
};

void PrintTo(const CommentCase& c, std::ostream* out) { *out << c.name; }

class SignedVersionBinding : public ::testing::TestWithParam<CommentCase> {};

// The running version is 2.9.0 throughout.
TEST_P(SignedVersionBinding, AcceptsOnlyTheAnnouncedNewerVersionNamedOnce) {
    const auto& c = GetParam();
    // The running version is fixed, so "newer" here always means above 2.9.0.
    const auto bound = check_signed_version(c.trusted_comment, c.announced, "2.9.0");
    if (!c.refusal) {
        EXPECT_TRUE(bound) << bound.error();
        return;
    }
    ASSERT_FALSE(bound);
    EXPECT_EQ(bound.error(), *c.refusal);
}

// Shared refusal for every comment without a usable version field, quoting the -t form that would
// produce one.
const std::string no_version =
    "the signature's trusted comment names no version (sign with -t \"version:<version> file:<name>\")";

// The cases expect fields split on spaces and tabs, each starting with lower-case "version:". So
// "version: 3.0.0" has an empty version, "file:version:3.0.0" names none, and a file name with a
// space only adds another field. An older build signed and announced as newer fails because the
// signed version must equal the announced one, while build metadata does not break that equality.
INSTANTIATE_TEST_SUITE_P(
    SignedVersion, SignedVersionBinding,
    ::testing::Values(
        CommentCase{"TheReleaseToolingsComment", "version:3.0.0 file:pnj-veltra", "3.0.0", std::nullopt},
        CommentCase{"FieldsInAnyOrderSeparatedByTabs", "timestamp:1714564800\tfile:pnj-veltra\tversion:3.0.0", "3.0.0",
                    std::nullopt},
        CommentCase{"PreReleaseNamedExactly", "version:3.0.0-rc.2", "3.0.0-rc.2", std::nullopt},
        // Equal as semantic versions: build metadata does not make another version.
        CommentCase{"BuildMetadataIsNotAnotherVersion", "version:3.0.0+linux.7 file:pnj-veltra", "3.0.0", std::nullopt},
        CommentCase{"AFileNameWithASpaceLeavesTheVersionAlone", "version:3.0.0 file:pnj veltra", "3.0.0", std::nullopt},
        CommentCase{"OlderSignedBuildReplayedAsNewer", "version:2.8.0 file:pnj-veltra", "99.0.0",
                    "the file is signed as version 2.8.0, not the announced 99.0.0"},
        CommentCase{"NewerThanAnnounced", "version:3.1.0 file:pnj-veltra", "3.0.0",
                    "the file is signed as version 3.1.0, not the announced 3.0.0"},
        CommentCase{"PreReleaseOfTheAnnouncedVersion", "version:3.0.0-rc.1", "3.0.0",
                    "the file is signed as version 3.0.0-rc.1, not the announced 3.0.0"},
        CommentCase{"TheRunningVersionItself", "version:2.9.0", "2.9.0",
                    "the file is signed as version 2.9.0, not newer than the running 2.9.0"},
        CommentCase{"MinisignsDefaultComment", "timestamp:1714564800\tfile:pnj-veltra\thashed", "3.0.0", no_version},
        CommentCase{"EmptyComment", "", "3.0.0", no_version},
        CommentCase{"OnlyWhitespace", " \t ", "3.0.0", no_version},
        CommentCase{"VersionWithoutItsColon", "version 3.0.0", "3.0.0", no_version},
        CommentCase{"VersionInAnotherCase", "Version:3.0.0", "3.0.0", no_version},
        CommentCase{"VersionInsideAnotherField", "file:version:3.0.0", "3.0.0", no_version},
        CommentCase{"TwoVersionFields", "version:3.0.0 version:3.0.0", "3.0.0",
                    "the signature's trusted comment names more than one version"},
        CommentCase{"TwoDifferentVersionFields", "version:2.8.0 file:pnj-veltra version:3.0.0", "3.0.0",
                    "the signature's trusted comment names more than one version"},
        CommentCase{"EmptyVersion", "version: 3.0.0", "3.0.0", "the signature's trusted comment has an empty version"},
        CommentCase{"EmptyVersionAtTheEnd", "file:pnj-veltra version:", "3.0.0",
                    "the signature's trusted comment has an empty version"},
        CommentCase{"NotASemanticVersion", "version:3.0", "3.0.0",
                    "the signature's trusted comment names the invalid version \"3.0\": expected MAJOR.MINOR.PATCH"},
        CommentCase{"LeadingV", "version:v3.0.0", "3.0.0",
                    "the signature's trusted comment names the invalid version \"v3.0.0\": major version is not a number"}),
    [](const auto& info) { return info.param.name; });

// Other fields around the version are ignored, and the result keeps both pre-release identifiers
// and the build metadata.
TEST(SignedVersion, ReadsTheOneVersionField) {
    const auto version = signed_version("timestamp:1714564800 version:3.0.0-rc.2+linux file:pnj-veltra");
    ASSERT_TRUE(version) << version.error();
    EXPECT_EQ(version->major, 3u);
    EXPECT_EQ(version->prerelease, (std::vector<std::string>{"rc", "2"}));
    EXPECT_EQ(version->build, "linux");
}

}  // namespace
}  // namespace pnj::updates
