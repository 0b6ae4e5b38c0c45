/*
 * Tests manifest reading and the update client. read_update_manifest cases check which versions
 * count as newer than the running 2.9.0 and the exact start of each field error.
 * replacement_executable cases check that the per-platform executables entry is used only when
 * complete, and is_valid_url cases check the scheme and host rules. The UpdateClient fixture runs
 * check_for_update and download_verified through a FakeFeed. It checks headers, status handling,
 * the allowed schemes, the size and time limits of each request, and that a download is refused
 * when its body does not match the signature.
 */
#include <optional>

#include <gtest/gtest.h>

#include "fake_feed.hpp"
#include "updates/manifest.hpp"
#include "updates/update_client.hpp"

namespace pnj::updates {
namespace {

using nlohmann::json;
using testing::FakeFeed;

// The platform key looked up in each manifest.
constexpr const char* platform = "linux-x86_64";

// The running version every manifest is compared with; parsing this literal is taken to succeed.
SemanticVersion running() { return *parse_semantic_version("2.9.0"); }

struct ManifestCase {
    std::string name;
    std::string manifest;
    std::optional<std::string> newer_version;  // the update found, when the check succeeds with one
    std::string error;                          // the error's beginning, when the check fails
};

void PrintTo(const ManifestCase& c, std::ostream* out) { *out << c.name; }

class ManifestReading : public ::testing::TestWithParam<ManifestCase> {};

// A non-empty error selects a failure case. The result is an expected holding an optional: the
// error for a failure, and an empty optional when there is no newer version.
TEST_P(ManifestReading, FindsTheUpdateOrFailsWithTheFieldsMessage) {
    const auto& c = GetParam();
    const auto result = read_update_manifest(json::parse(c.manifest), running(), platform);
    if (!c.error.empty()) {
        ASSERT_FALSE(result) << "expected an error starting with " << c.error;
        EXPECT_TRUE(result.error().starts_with(c.error)) << result.error();
        return;
    }
    ASSERT_TRUE(result) << result.error();
    // Whether an update was found must match whether the case names a version.
    ASSERT_EQ(result->has_value(), c.newer_version.has_value());
    if (c.newer_version) {
        EXPECT_EQ((*result)->version, *c.newer_version);
    }
}

// Lists only windows-x86_64, not the test's platform, yet the cases using it still find the newer
// version, so a platforms object without this platform does not fail the check.
const std::string platforms = R"("platforms": {"windows-x86_64": {"url": "https://f/app.exe", "signature": "c2ln"}})";

// 2.9.0-rc.1 ranks below 2.9.0 in semantic version order, so it is no update. pub_date is checked
// even on an older version, and as a calendar date: 2024-02-30 fails. Without platforms, a
// top-level url and signature are both required. A platform entry missing its signature fails, and
// a platforms array is rejected.
INSTANTIATE_TEST_SUITE_P(
    Manifest, ManifestReading,
    ::testing::Values(
        ManifestCase{"NewerVersion", R"({"version": "2.10.0", "notes": "n", "pub_date": "2024-05-01T12:00:00Z", )" + platforms + "}",
                     "2.10.0", ""},
        ManifestCase{"SameVersion", R"({"version": "2.9.0", )" + platforms + "}", std::nullopt, ""},
        ManifestCase{"OlderVersion", R"({"version": "2.8.7", )" + platforms + "}", std::nullopt, ""},
        ManifestCase{"PreReleaseOfTheRunningVersion", R"({"version": "2.9.0-rc.1", )" + platforms + "}", std::nullopt, ""},
        ManifestCase{"WithoutPublicationDate", R"({"version": "3.0.0", )" + platforms + "}", "3.0.0", ""},
        ManifestCase{"NullPublicationDate", R"({"version": "3.0.0", "pub_date": null, )" + platforms + "}", "3.0.0", ""},
        ManifestCase{"PlatformsWithoutThisPlatform", R"({"version": "3.0.0", )" + platforms + "}", "3.0.0", ""},
        ManifestCase{"TopLevelUrlAndSignature", R"({"version": "3.0.0", "url": "https://f/a", "signature": "c2ln"})", "3.0.0", ""},
        ManifestCase{"InvalidPublicationDate", R"({"version": "3.0.0", "pub_date": "1 May 2024", )" + platforms + "}",
                     std::nullopt, "invalid value for `pub_date`:"},
        ManifestCase{"InvalidPublicationDateOnAnOlderVersion", R"({"version": "1.0.0", "pub_date": "2024-02-30T00:00:00Z", )" + platforms + "}",
                     std::nullopt, "invalid value for `pub_date`:"},
        ManifestCase{"PublicationDateNotText", R"({"version": "3.0.0", "pub_date": 1714564800, )" + platforms + "}",
                     std::nullopt, "invalid value for `pub_date`:"},
        ManifestCase{"NoPlatformsAndNoUrl", R"({"version": "3.0.0", "signature": "c2ln"})", std::nullopt,
                     "the `url` field was not set on the updater response"},
        ManifestCase{"NoPlatformsAndNoSignature", R"({"version": "3.0.0", "url": "https://f/a"})", std::nullopt,
                     "the `signature` field was not set on the updater response"},
        ManifestCase{"PlatformEntryWithoutSignature", R"({"version": "3.0.0", "platforms": {"linux-x86_64": {"url": "https://f/a"}}})",
                     std::nullopt, "the `signature` field was not set on the updater response"},
        ManifestCase{"PlatformsNotAnObject", R"({"version": "3.0.0", "platforms": []})", std::nullopt,
                     "invalid value for `platforms`:"},
        ManifestCase{"NoVersion", "{" + platforms + "}", std::nullopt, "the `version` field was not set on the updater response"},
        ManifestCase{"VersionNotSemantic", R"({"version": "3.0", )" + platforms + "}", std::nullopt, "invalid value for `version`:"},
        ManifestCase{"VersionNotText", R"({"version": 3, )" + platforms + "}", std::nullopt, "invalid value for `version`:"},
        ManifestCase{"NotAnObject", R"(["3.0.0"])", std::nullopt, "the updater response is not a JSON object"}),
    [](const auto& info) { return info.param.name; });

struct ExecutableCase {
    std::string name;
    std::string manifest;
    bool found;
};

void PrintTo(const ExecutableCase& c, std::ostream* out) { *out << c.name; }

class ExecutableEntry : public ::testing::TestWithParam<ExecutableCase> {};

TEST_P(ExecutableEntry, IsFoundOnlyWhenComplete) {
    // Gives an empty optional instead of an error, so any incomplete entry just counts as not
    // found.
    const auto source = replacement_executable(json::parse(GetParam().manifest), platform);
    EXPECT_EQ(source.has_value(), GetParam().found);
}

// Only a complete object for this platform, with url and signature as text and a url that passes
// is_valid_url, is found.
INSTANTIATE_TEST_SUITE_P(
    Manifest, ExecutableEntry,
    ::testing::Values(
        ExecutableCase{"Complete", R"({"executables": {"linux-x86_64": {"url": "https://f/pnj", "signature": "c2ln"}}})", true},
        ExecutableCase{"NoExecutables", R"({"version": "3.0.0"})", false},
        ExecutableCase{"ExecutablesNotAnObject", R"({"executables": "https://f/pnj"})", false},
        ExecutableCase{"OnlyAnotherPlatform", R"({"executables": {"windows-x86_64": {"url": "https://f/a.exe", "signature": "c2ln"}}})", false},
        ExecutableCase{"EntryNotAnObject", R"({"executables": {"linux-x86_64": "https://f/pnj"}})", false},
        ExecutableCase{"NoUrl", R"({"executables": {"linux-x86_64": {"signature": "c2ln"}}})", false},
        ExecutableCase{"NoSignature", R"({"executables": {"linux-x86_64": {"url": "https://f/pnj"}}})", false},
        ExecutableCase{"UrlNotText", R"({"executables": {"linux-x86_64": {"url": 7, "signature": "c2ln"}}})", false},
        ExecutableCase{"SignatureNotText", R"({"executables": {"linux-x86_64": {"url": "https://f/pnj", "signature": ["c2ln"]}}})", false},
        ExecutableCase{"UrlNotAUrl", R"({"executables": {"linux-x86_64": {"url": "pnj-veltra", "signature": "c2ln"}}})", false}),
    [](const auto& info) { return info.param.name; });

TEST(Manifest, ExecutableEntryGivesItsUrlAndSignature) {
    const auto source = replacement_executable(
        json::parse(R"({"executables": {"linux-x86_64": {"url": "https://f/pnj", "signature": "c2ln"}}})"), platform);
    ASSERT_TRUE(source);
    EXPECT_EQ(source->url, "https://f/pnj");
    EXPECT_EQ(source->signature, "c2ln");
}

struct UrlCase {
    std::string text;
    bool valid;
};

// The text is printed in quotes so the empty case shows.
void PrintTo(const UrlCase& c, std::ostream* out) { *out << '"' << c.text << '"'; }

class UrlValidity : public ::testing::TestWithParam<UrlCase> {};

TEST_P(UrlValidity, NeedsASchemeAndAHost) { EXPECT_EQ(is_valid_url(GetParam().text), GetParam().valid); }

INSTANTIATE_TEST_SUITE_P(Manifest, UrlValidity,
                         ::testing::Values(UrlCase{"https://updates.example/pnj/3.0.0/pnj-veltra", true},
                                           UrlCase{"http://127.0.0.1:47801/files/pnj", true},
                                           UrlCase{"HTTPS://user@host", true}, UrlCase{"file:///tmp/x", true},
                                           UrlCase{"", false}, UrlCase{"/files/pnj", false},
                                           UrlCase{"files/pnj", false}, UrlCase{"https:/host/x", false},
                                           UrlCase{"https:///x", false}, UrlCase{"https://:80/x", false},
                                           UrlCase{"https://host/a b", false}, UrlCase{"1http://host", false},
                                           UrlCase{"://host", false}));

// The check and the download through an injected fetch.
class UpdateClient : public ::testing::Test {
protected:
    // The feed URL, user agent and platform are what the tests below check against.
    UpdateClientSettings settings{"https://feed/pnj/latest.json", "", "PNJVeltra/2.9.0 (maker.test)", "2.9.0", platform};
    FakeFeed feed;
};

TEST_F(UpdateClient, AsksTheFeedWithItsUserAgent) {
    feed.serve(settings.feed_url, 200, R"({"version": "3.0.0", "url": "https://f/a", "signature": "c2ln"})");
    const auto update = check_for_update(settings, feed.fetch());
    ASSERT_TRUE(update && *update);
    EXPECT_EQ((*update)->version, "3.0.0");
    // The check makes exactly one request.
    ASSERT_EQ(feed.requests->size(), 1u);
    EXPECT_EQ(testing::header_value(feed.requests->front(), "User-Agent"), "PNJVeltra/2.9.0 (maker.test)");
}

// fails means the check itself errors; otherwise it must report no update.
struct FeedAnswer {
    std::string name;
    std::optional<long> status;  // nothing: the connection fails
    std::string body;
    bool fails;
};

void PrintTo(const FeedAnswer& c, std::ostream* out) { *out << c.name; }

class FeedAnswers : public UpdateClient, public ::testing::WithParamInterface<FeedAnswer> {};

TEST_P(FeedAnswers, FailOrFindNothingWithoutAnUpdate) {
    // Without a status the URL is not served, so the fake answers with "connection refused".
    if (GetParam().status) {
        feed.serve(settings.feed_url, *GetParam().status, GetParam().body);
    }
    const auto update = check_for_update(settings, feed.fetch());
    EXPECT_EQ(!update.has_value(), GetParam().fails);
    if (update) {
        EXPECT_FALSE(update->has_value());
    }
}

// 204 counts as no update rather than a failure, while 500 fails even with a readable body.
INSTANTIATE_TEST_SUITE_P(UpdateClient, FeedAnswers,
                         ::testing::Values(FeedAnswer{"ConnectionRefused", std::nullopt, "", true},
                                           FeedAnswer{"ServerError", 500, R"({"version": "3.0.0"})", true},
                                           FeedAnswer{"NotFound", 404, "", true},
                                           FeedAnswer{"NoContent", 204, "", false},
                                           FeedAnswer{"NotJson", 200, "<html>", true},
                                           FeedAnswer{"TruncatedJson", 200, R"({"version": "3.0.)", true},
                                           // A newer version beside a member nested 150 000 levels deep,
                                           // well under the size cap.
                                           FeedAnswer{"NestedTooDeep", 200,
                                                      R"({"version": "3.0.0", "url": "https://f/a", "signature": "c2ln", "extra": )" +
                                                          std::string(150'000, '[') + std::string(150'000, ']') + "}",
                                                      true}),
                         [](const auto& info) { return info.param.name; });

TEST_F(UpdateClient, DownloadOutsideTheSuccessRangeFailsWithItsStatus) {
    // 199 and 300 sit just outside 2xx on each side, and 304 fails too.
    for (const long status : {199L, 300L, 304L, 404L, 503L}) {
        feed.serve("https://f/pnj", status, "bytes");
        const auto bytes = download_verified(settings, DownloadSource{"https://f/pnj", "c2ln"}, "3.0.0", feed.fetch());
        ASSERT_FALSE(bytes);
        EXPECT_EQ(bytes.error(), "Download request failed with status: " + std::to_string(status));
    }
}

TEST_F(UpdateClient, DownloadAsksForAnOctetStream) {
    feed.serve("https://f/pnj", 200, "bytes");
    (void)download_verified(settings, DownloadSource{"https://f/pnj", "c2ln"}, "3.0.0", feed.fetch());
    ASSERT_EQ(feed.requests->size(), 1u);
    EXPECT_EQ(testing::header_value(feed.requests->front(), "Accept"), "application/octet-stream");
    EXPECT_EQ(testing::header_value(feed.requests->front(), "User-Agent"), settings.user_agent);
}

TEST_F(UpdateClient, DownloadRefusesUrlsThatAreNotWebDownloads) {
    // The scheme is rejected before any request is made, as the empty log below shows.
    for (const auto* url : {"file:///usr/bin/sh", "ftp://host/pnj", "data:,x"}) {
        const auto bytes = download_verified(settings, DownloadSource{url, "c2ln"}, "3.0.0", feed.fetch());
        EXPECT_FALSE(bytes) << url;
    }
    EXPECT_TRUE(feed.requests->empty());
}

TEST_F(UpdateClient, DownloadTakesAWebSchemeInAnyCase) {
    // The scheme is compared regardless of case, so the upper-case URL is still requested.
    feed.serve("HTTPS://f/pnj", 200, "bytes");
    (void)download_verified(settings, DownloadSource{"HTTPS://f/pnj", "c2ln"}, "3.0.0", feed.fetch());
    EXPECT_TRUE(feed.requested("HTTPS://f/pnj"));
}

TEST_F(UpdateClient, ManifestAndExecutableEachHaveTheirOwnSizeAndTimeLimit) {
    using namespace std::chrono_literals;
    // 204 makes the check end without an update, so the download below is the second request.
    feed.serve(settings.feed_url, 204, "");
    feed.serve("https://f/pnj", 200, "bytes");
    (void)check_for_update(settings, feed.fetch());
    (void)download_verified(settings, DownloadSource{"https://f/pnj", "c2ln"}, "3.0.0", feed.fetch());
    ASSERT_EQ(feed.requests->size(), 2u);
    const auto& manifest = (*feed.requests)[0];
    const auto& executable = (*feed.requests)[1];
    EXPECT_EQ(testing::header_value(manifest, "Accept"), "application/json");
    // 1 << 20 is 1 048 576 bytes for the manifest; 512 << 20 is 512 MiB for the executable.
    EXPECT_EQ(manifest.max_body_bytes, std::size_t{1} << 20);
    EXPECT_EQ(manifest.timeout, 30s);
    EXPECT_EQ(executable.max_body_bytes, std::size_t{512} << 20);
    EXPECT_EQ(executable.timeout, 15min);
}

TEST_F(UpdateClient, UnsignedDownloadIsRejected) {
    feed.serve("https://f/pnj", 200, "bytes");
    // The body "bytes" does not match the given signature, so the download is refused even though
    // the status is 200.
    EXPECT_FALSE(download_verified(settings, DownloadSource{"https://f/pnj", "c2ln"}, "3.0.0", feed.fetch()));
}

}  // namespace
}  // namespace pnj::updates
