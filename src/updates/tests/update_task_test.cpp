/*
 * Drives run_update_task and start_update_task end to end: a fake feed serves a JSON manifest and
 * a download, minisign signatures are made once per suite, and each test checks the outcome, the
 * announcements received and the files left beside a real executable in a temporary folder. The
 * UpdateTask fixture builds the config and the injected effects (fetch, file operations, sleep,
 * uninstall entry), so single effects can be wrapped to fail, throw or record. Cases cover version
 * comparison, signature and trusted-comment checks, the swap with its old and new files, cleanup
 * of leftovers, threading and, on Linux, real HTTP over a loopback server.
 */
#include <future>
#include <map>
#include <thread>

#include <gtest/gtest.h>

#include "fake_feed.hpp"
#ifndef _WIN32
#include "net/tests/loopback_server.hpp"
#endif
#include "test_support.hpp"
#include "updates/http_fetch.hpp"
#include "updates/update_task.hpp"

namespace pnj::updates {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testing::FakeFeed;
using testing::MinisignKeyPair;
using testing::read_file;
using testing::SignatureKind;
using testing::TempFolder;
using testing::write_file;

constexpr const char* feed_url = "https://feed.test/pnj/latest.json";
// The manifest's executable URL; tests assert whether this exact URL was requested.
constexpr const char* download_url = "https://feed.test/files/pnj-veltra-3.0.0";
// The explicit length 18 (15 characters plus NUL, 0x01 and 0x02) keeps the embedded NUL, so the
// bytes must pass through as binary data, not as C text.
const std::string new_build = std::string("new build 3.0.0\0\x01\x02", 18);
// How the release tooling signs 3.0.0.
constexpr const char* release_comment = "version:3.0.0 file:pnj-veltra";
// Trusted comments that do not bind the file to the announced 3.0.0.
const std::vector<std::string> refused_comments = {
    "version:2.8.0 file:pnj-veltra",  // an older signed build replayed as 3.0.0
    "version:3.1.0 file:pnj-veltra",
    "timestamp:1714564800\tfile:pnj-veltra",
    "version:3.0.0 version:3.0.0",
    "version: file:pnj-veltra",
    "version:3.0 file:pnj-veltra",
};

// Collects each UpdateReady the task announces, in order; the callback captures this, so the
// collector must outlive the run, as a fixture member does.
struct Announcements {
    std::vector<UpdateReady> received;
    std::function<void(UpdateReady)> callback() {
        return [this](UpdateReady update) { received.push_back(std::move(update)); };
    }
};

// The task against a fake feed, with a real executable file in a temporary folder.
class UpdateTask : public ::testing::Test {
protected:
    // Keys and signatures are made once and shared by every test of the suite; without minisign
    // nothing is made and keys_folder stays null, which SetUp turns into a skip.
    static void SetUpTestSuite() {
        if (!testing::minisign_available()) {
            return;
        }
        keys_folder = new TempFolder();
        // The signed file holds exactly new_build, so these signatures match only those 18 bytes.
        const auto file = keys_folder->path() / "pnj-veltra-3.0.0";
        write_file(file, new_build);
        trusted = *testing::generate_key_pair(keys_folder->path(), "trusted");
        other = *testing::generate_key_pair(keys_folder->path(), "other");
        // Both keys sign the same file with the same release comment, so other_signature differs
        // only in its key.
        trusted_signature = *testing::sign_file(trusted, file, SignatureKind::prehashed, release_comment);
        other_signature = *testing::sign_file(other, file, SignatureKind::prehashed, release_comment);
        // One trusted signature per refused comment, found later by the comment's text.
        for (const auto& comment : refused_comments) {
            signed_with_comment[comment] = *testing::sign_file(trusted, file, SignatureKind::prehashed, comment);
        }
    }
    static void TearDownTestSuite() {
        // Deleting the folder removes the key files and the signed file with it.
        delete keys_folder;
        keys_folder = nullptr;
    }

    void SetUp() override {
        if (keys_folder == nullptr) {
            GTEST_SKIP() << "the minisign tool is not installed";
        }
        // The executable sits in bin and the task's temporary folder is tmp, both inside this
        // test's own folder.
        fs::create_directories(folder.path() / "bin");
        fs::create_directories(folder.path() / "tmp");
        executable = folder.path() / "bin" / "pnj-veltra";
        write_file(executable, "old build");
        // Running version 2.9.0 makes 3.0.0 newer and 2.9.0 or 2.1.0 not; the platform key
        // linux-x86_64 selects the executables entry that manifest() writes.
        config = UpdateTaskConfig{
            .feed_url = feed_url,
            .public_key = trusted.public_key,
            .user_agent = "PNJVeltra/2.9.0 (maker.test)",
            .current_version = "2.9.0",
            .platform_key = "linux-x86_64",
            .executable = executable,
            .cache_folder = folder.path() / "cache",
            .temp_folder = folder.path() / "tmp",
            .product_name = "PNJ Veltra",
        };
        // Sleeps are counted, never waited, so a test can check the task did not pause.
        effects.sleep = [this](std::chrono::milliseconds) { ++sleeps; };
        // No uninstall entry is ever opened, so the registry is not touched.
        effects.open_entry = [](std::string_view) { return nullptr; };
    }

    // manifest() always lists a Windows installer under platforms; the linux-x86_64 executables
    // entry appears only when a signature is given, which is how Signer::none yields a manifest
    // without executables.
    static json manifest(const std::string& version, std::optional<std::string> signature) {
        json value = {{"version", version},
                      {"notes", "Faster search"},
                      {"pub_date", "2024-05-01T12:00:00Z"},
                      {"platforms", {{"windows-x86_64", {{"url", "https://feed.test/files/a.msi"}, {"signature", "c2ln"}}}}}};
        if (signature) {
            value["executables"] = {{"linux-x86_64", {{"url", download_url}, {"signature", *signature}}}};
        }
        return value;
    }

    // The fetch is replaced on each call, so one fixture can run the task several times against
    // different feeds.
    UpdateOutcome run(const FakeFeed& feed) {
        effects.fetch = feed.fetch();
        return run_update_task(config, effects, announcements.callback());
    }

    // Static so SetUpTestSuite can fill them before any fixture instance exists.
    static inline TempFolder* keys_folder = nullptr;
    static inline MinisignKeyPair trusted;
    static inline MinisignKeyPair other;
    static inline std::string trusted_signature;
    static inline std::string other_signature;
    static inline std::map<std::string, std::string> signed_with_comment;

    // A fresh temporary folder per test, removed with the executable and everything the task wrote
    // there.
    TempFolder folder;
    fs::path executable;
    UpdateTaskConfig config;
    UpdateTaskEffects effects;
    Announcements announcements;
    int sleeps = 0;
};

enum class Signer { trusted, other, none };

struct TaskCase {
    std::string name;
    std::string offered_version;
    Signer signer;               // none: the manifest has no `executables`
    long download_status;
    std::string served_bytes;
    std::optional<bool> announced_installed;  // nothing: no announcement
    UpdateOutcome outcome;
};

void PrintTo(const TaskCase& c, std::ostream* out) { *out << c.name; }

class UpdateTaskRun : public UpdateTask, public ::testing::WithParamInterface<TaskCase> {};

TEST_P(UpdateTaskRun, AnnouncesOnlyAHandledNewerVersionAndReplacesOnlyWithVerifiedBytes) {
    const auto& c = GetParam();
    FakeFeed feed;
    // Picks the signature text for the case; none leaves the manifest without executables.
    const auto signature = c.signer == Signer::none    ? std::nullopt
                           : c.signer == Signer::trusted ? std::optional(trusted_signature)
                                                         : std::optional(other_signature);
    feed.serve(feed_url, 200, manifest(c.offered_version, signature).dump());
    // The download is served in every case, so feed.requested shows whether the task asked for it
    // at all.
    feed.serve(download_url, c.download_status, c.served_bytes);

    EXPECT_EQ(run(feed), c.outcome);

    if (c.announced_installed) {
        ASSERT_EQ(announcements.received.size(), 1u);
        EXPECT_EQ(announcements.received[0].version, c.offered_version);
        EXPECT_EQ(announcements.received[0].installed, *c.announced_installed);
    } else {
        EXPECT_TRUE(announcements.received.empty());
    }
    // Only an installed outcome changes the executable, and then the previous build is kept at
    // old_executable_path; the new file never remains.
    const bool replaced = c.outcome == UpdateOutcome::installed;
    EXPECT_EQ(read_file(executable), replaced ? new_build : "old build");
    EXPECT_EQ(fs::exists(old_executable_path(executable)), replaced);
    EXPECT_FALSE(fs::exists(new_executable_path(executable)));
    // The download is fetched only with an executables entry and a newer version:
    // SameVersionIsNoUpdate has a trusted signature yet no request, while a rejected download was
    // still requested.
    EXPECT_EQ(feed.requested(download_url), c.signer != Signer::none && c.outcome != UpdateOutcome::no_update);
}

// A foreign key, tampered bytes and a 404 all end in download_rejected with no announcement; a
// manifest without executables is announced with installed false.
INSTANTIATE_TEST_SUITE_P(
    UpdateTask, UpdateTaskRun,
    ::testing::Values(
        TaskCase{"NewerSignedExecutableIsInstalled", "3.0.0", Signer::trusted, 200, new_build, true, UpdateOutcome::installed},
        TaskCase{"ManifestWithoutExecutablesPointsToTheDownloadPage", "3.0.0", Signer::none, 200, new_build, false,
                 UpdateOutcome::not_installable},
        TaskCase{"SignatureByAnotherKeyIsSilentlyRejected", "3.0.0", Signer::other, 200, new_build, std::nullopt,
                 UpdateOutcome::download_rejected},
        TaskCase{"TamperedDownloadIsSilentlyRejected", "3.0.0", Signer::trusted, 200, "new build 3.0.0 + malware",
                 std::nullopt, UpdateOutcome::download_rejected},
        TaskCase{"FailedDownloadIsSilent", "3.0.0", Signer::trusted, 404, "not here", std::nullopt,
                 UpdateOutcome::download_rejected},
        TaskCase{"SameVersionIsNoUpdate", "2.9.0", Signer::trusted, 200, new_build, std::nullopt, UpdateOutcome::no_update},
        TaskCase{"OlderVersionIsNoUpdate", "2.1.0", Signer::none, 200, new_build, std::nullopt, UpdateOutcome::no_update}),
    [](const auto& info) { return info.param.name; });

// A validly signed file whose trusted comment does not name the announced version is
// refused like any other signature failure: silently, nothing announced, E unchanged.
TEST_F(UpdateTask, SignedFileNotBoundToTheAnnouncedVersionIsSilentlyRejected) {
    // The loop shares one fixture and never clears announcements, so one wrong announcement would
    // also fail every later comment; the checks hold only because a refusal changes nothing.
    for (const auto& comment : refused_comments) {
        SCOPED_TRACE(comment);
        FakeFeed feed;
        feed.serve(feed_url, 200, manifest("3.0.0", signed_with_comment.at(comment)).dump());
        feed.serve(download_url, 200, new_build);
        EXPECT_EQ(run(feed), UpdateOutcome::download_rejected);
        EXPECT_TRUE(announcements.received.empty());
        EXPECT_EQ(read_file(executable), "old build");
        EXPECT_FALSE(fs::exists(old_executable_path(executable)));
        EXPECT_FALSE(fs::exists(new_executable_path(executable)));
    }
}

// Calls download_verified directly so the error text can be checked: the trusted comment says
// 2.8.0 while 3.0.0 is announced.
TEST_F(UpdateTask, ReplayRefusalNamesBothVersions) {
    FakeFeed feed;
    feed.serve(download_url, 200, new_build);
    UpdateClientSettings settings{feed_url, trusted.public_key, "PNJVeltra/2.9.0 (maker.test)", "2.9.0", "linux-x86_64"};
    const auto bytes = download_verified(
        settings, DownloadSource{download_url, signed_with_comment.at("version:2.8.0 file:pnj-veltra")}, "3.0.0",
        feed.fetch());
    ASSERT_FALSE(bytes);
    EXPECT_EQ(bytes.error(), "the file is signed as version 2.8.0, not the announced 3.0.0");
}

TEST_F(UpdateTask, ExecutableForAnotherPlatformOnlyIsNotInstallable) {
    FakeFeed feed;
    auto value = manifest("3.0.0", trusted_signature);
    // Moves the linux entry under the Windows key; with platform key linux-x86_64 no entry
    // applies, so the update is announced as not installed and nothing is downloaded.
    value["executables"] = {{"windows-x86_64", value["executables"]["linux-x86_64"]}};
    feed.serve(feed_url, 200, value.dump());
    feed.serve(download_url, 200, new_build);
    EXPECT_EQ(run(feed), UpdateOutcome::not_installable);
    ASSERT_EQ(announcements.received.size(), 1u);
    EXPECT_FALSE(announcements.received[0].installed);
    EXPECT_FALSE(feed.requested(download_url));
}

// On Windows the feed's platform entry is the installer (run quietly by whoever runs it); the
// update itself never downloads or starts it: it swaps in the bare executable of `executables`.
TEST_F(UpdateTask, OnWindowsOnlyTheBareExecutableIsInstalledNeverTheInstaller) {
    constexpr const char* installer_url = "https://feed.test/files/pnj-veltra-3.0.0-setup.exe";
    struct Case {
        std::string name;
        bool executable_entry;
        UpdateOutcome outcome;
    };
    // Both cases share one fixture, so the executable, the old file an install leaves and the
    // announcements are reset each time.
    for (const auto& c : {Case{"WithExecutableEntry", true, UpdateOutcome::installed},
                          Case{"InstallerEntryOnly", false, UpdateOutcome::not_installable}}) {
        SCOPED_TRACE(c.name);
        write_file(executable, "old build");
        fs::remove(old_executable_path(executable));
        announcements.received.clear();
        config.platform_key = "windows-x86_64";
        auto value = manifest("3.0.0", std::nullopt);
        // The installer entry carries a valid trusted signature and serves the same bytes, so only
        // the entry it comes from decides what is downloaded.
        value["platforms"]["windows-x86_64"] = {{"url", installer_url}, {"signature", trusted_signature}};
        if (c.executable_entry) {
            value["executables"] = {{"windows-x86_64", {{"url", download_url}, {"signature", trusted_signature}}}};
        }
        FakeFeed feed;
        feed.serve(feed_url, 200, value.dump());
        feed.serve(download_url, 200, new_build);
        feed.serve(installer_url, 200, new_build);

        EXPECT_EQ(run(feed), c.outcome);

        ASSERT_EQ(announcements.received.size(), 1u);
        EXPECT_EQ(announcements.received[0].installed, c.executable_entry);
        // The installer is never requested, even when it is the only entry.
        EXPECT_FALSE(feed.requested(installer_url));
        EXPECT_EQ(feed.requested(download_url), c.executable_entry);
        EXPECT_EQ(read_file(executable), c.executable_entry ? new_build : "old build");
    }
}

TEST_F(UpdateTask, FeedFailuresAreSilent) {
    // A 503, a body that is not JSON, and JSON without the manifest's expected shape all end as
    // no_update with nothing announced.
    for (const auto& [status, body] : std::vector<std::pair<long, std::string>>{
             {503, "busy"}, {200, "not json"}, {200, R"({"version": "3.0.0", "pub_date": "soon", "url": "u", "signature": "s"})"}}) {
        FakeFeed feed;
        feed.serve(feed_url, status, body);
        EXPECT_EQ(run(feed), UpdateOutcome::no_update) << body;
    }
    EXPECT_EQ(run(FakeFeed{}), UpdateOutcome::no_update);  // unreachable
    EXPECT_TRUE(announcements.received.empty());
    EXPECT_EQ(read_file(executable), "old build");
}

TEST_F(UpdateTask, UnknownExecutablePathIsAnnouncedAsNotInstalled) {
    // An empty path leaves nothing to replace; the update is still announced, with installed
    // false.
    config.executable.clear();
    FakeFeed feed;
    feed.serve(feed_url, 200, manifest("3.0.0", trusted_signature).dump());
    feed.serve(download_url, 200, new_build);
    EXPECT_EQ(run(feed), UpdateOutcome::not_installable);
    ASSERT_EQ(announcements.received.size(), 1u);
    EXPECT_FALSE(announcements.received[0].installed);
    EXPECT_EQ(read_file(executable), "old build");
}

TEST_F(UpdateTask, FailedSwapIsAnnouncedAsNotInstalledAndKeepsTheExecutable) {
    const auto real_rename = effects.files.rename;
    // Fails only the last rename, the new file onto the executable; every other rename goes
    // through the real one.
    effects.files.rename = [&](const fs::path& from, const fs::path& to) -> std::expected<void, std::string> {
        if (to == executable && from == new_executable_path(executable)) {
            return std::unexpected(std::string("Permission denied"));
        }
        return real_rename(from, to);
    };
    FakeFeed feed;
    feed.serve(feed_url, 200, manifest("3.0.0", trusted_signature).dump());
    feed.serve(download_url, 200, new_build);
    // The failed swap is announced as not installed, the executable path still reads old build,
    // and no new file is left.
    EXPECT_EQ(run(feed), UpdateOutcome::install_failed);
    ASSERT_EQ(announcements.received.size(), 1u);
    EXPECT_EQ(announcements.received[0].version, "3.0.0");
    EXPECT_FALSE(announcements.received[0].installed);
    EXPECT_EQ(read_file(executable), "old build");
    EXPECT_FALSE(fs::exists(new_executable_path(executable)));
}

// The executable may be hundreds of megabytes: the bytes checked and written are the
// response body itself, never a second copy of it.
TEST_F(UpdateTask, WritesTheDownloadedBodyItselfNotACopyOfIt) {
    FakeFeed feed;
    feed.serve(feed_url, 200, manifest("3.0.0", trusted_signature).dump());
    const Fetch feed_fetch = feed.fetch();
    const char* body_bytes = nullptr;
    // Records where the response body's bytes live; every other URL goes to the fake feed.
    effects.fetch = [&](const FetchRequest& request) -> std::expected<FetchResponse, std::string> {
        if (request.url != download_url) {
            return feed_fetch(request);
        }
        std::expected<FetchResponse, std::string> answer = FetchResponse{200, new_build};
        body_bytes = answer->body.data();
        return answer;
    };
    const auto real_write = effects.files.write_file;
    const void* written_bytes = nullptr;
    // Records the address handed to write_file; equal addresses show the same buffer went from the
    // fetch to the file.
    effects.files.write_file = [&](const fs::path& path, std::span<const std::uint8_t> bytes, fs::perms perms) {
        written_bytes = bytes.data();
        return real_write(path, bytes, perms);
    };

    EXPECT_EQ(run_update_task(config, effects, announcements.callback()), UpdateOutcome::installed);

    EXPECT_EQ(written_bytes, static_cast<const void*>(body_bytes));
    EXPECT_EQ(read_file(executable), new_build);
}

TEST_F(UpdateTask, InstallJobThatDiesAnnouncesNothing) {
    // A throw inside the install ends as install_crashed: nothing announced, executable untouched.
    effects.files.write_file = [](const fs::path&, std::span<const std::uint8_t>, fs::perms) -> std::expected<void, std::string> {
        throw std::bad_alloc();
    };
    FakeFeed feed;
    feed.serve(feed_url, 200, manifest("3.0.0", trusted_signature).dump());
    feed.serve(download_url, 200, new_build);
    EXPECT_EQ(run(feed), UpdateOutcome::install_crashed);
    EXPECT_TRUE(announcements.received.empty());
    EXPECT_EQ(read_file(executable), "old build");
}

TEST_F(UpdateTask, CleansUpBeforeCheckingEvenWhenTheFeedIsDown) {
    // Leftovers of an earlier run: the old and new executables, the cache's update folder and
    // installation file, and two temporary updater folders.
    write_file(old_executable_path(executable), "previous build");
    write_file(new_executable_path(executable), "half a download");
    fs::create_directories(*config.cache_folder / "update");
    write_file(*config.cache_folder / "update.installation.json", "{}");
    fs::create_directories(config.temp_folder / "PNJ Veltra-2.8.0-updater-q1");
    fs::create_directories(config.temp_folder / "PNJ Veltra-3.1.0-updater-q2");

    // The empty feed answers nothing, yet every leftover is handled before the check.
    EXPECT_EQ(run(FakeFeed{}), UpdateOutcome::no_update);

    EXPECT_FALSE(fs::exists(old_executable_path(executable)));
    EXPECT_FALSE(fs::exists(new_executable_path(executable)));
    EXPECT_FALSE(fs::exists(*config.cache_folder / "update"));
    EXPECT_FALSE(fs::exists(*config.cache_folder / "update.installation.json"));
    // The 2.8.0 folder, older than the running 2.9.0, is removed while the 3.1.0 one is kept.
    EXPECT_FALSE(fs::exists(config.temp_folder / "PNJ Veltra-2.8.0-updater-q1"));
    EXPECT_TRUE(fs::exists(config.temp_folder / "PNJ Veltra-3.1.0-updater-q2"));
    // No sleep happens before the cleanup and the check.
    EXPECT_EQ(sleeps, 0);
}

TEST_F(UpdateTask, SecondLaunchAfterAnInstallDeletesTheOldExecutable) {
    FakeFeed feed;
    feed.serve(feed_url, 200, manifest("3.0.0", trusted_signature).dump());
    feed.serve(download_url, 200, new_build);
    // The first run installs and keeps the previous build at old_executable_path.
    ASSERT_EQ(run(feed), UpdateOutcome::installed);
    ASSERT_TRUE(fs::exists(old_executable_path(executable)));

    // Running as 3.0.0, the same feed offers nothing newer, and the run still removes the old
    // file.
    config.current_version = "3.0.0";
    FakeFeed same_feed;
    same_feed.serve(feed_url, 200, manifest("3.0.0", trusted_signature).dump());
    EXPECT_EQ(run(same_feed), UpdateOutcome::no_update);
    EXPECT_FALSE(fs::exists(old_executable_path(executable)));
    EXPECT_EQ(read_file(executable), new_build);
    // Still one announcement: the second run adds none.
    EXPECT_EQ(announcements.received.size(), 1u);
}

TEST_F(UpdateTask, StartedTaskAnnouncesOnceFromItsOwnThread) {
    FakeFeed feed;
    // Without executables the task announces 3.0.0 as not installable and downloads nothing.
    feed.serve(feed_url, 200, manifest("3.0.0", std::nullopt).dump());
    effects.fetch = feed.fetch();
    // Shared pointers keep the promise and counter alive for the task's thread even after the test
    // returns; the counter sets the promise only once, since a second set_value would throw.
    auto announced = std::make_shared<std::promise<std::thread::id>>();
    auto calls = std::make_shared<std::atomic<int>>(0);
    auto result = announced->get_future();
    start_update_task(config, effects, [announced, calls](UpdateReady update) {
        if (calls->fetch_add(1) == 0) {
            EXPECT_EQ(update.version, "3.0.0");
            announced->set_value(std::this_thread::get_id());
        }
    });
    // Waits at most 30 seconds for the announcement before failing.
    ASSERT_EQ(result.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    // The callback ran on a thread other than the test's.
    EXPECT_NE(result.get(), std::this_thread::get_id());
    EXPECT_EQ(calls->load(), 1);
}

// The cases over a loopback feed sign with the minisign tool, a program of the build machine:
// under Windows the fixture skips them all, so they are built for Linux only.
#ifndef _WIN32
// The same task over the process's HTTP client against a loopback feed.
TEST_F(UpdateTask, InstallsOverHttpSendingItsUserAgentAndAcceptedTypes) {
    pnj::testing::LoopbackServer server;
    std::mutex seen_mutex;
    std::vector<std::string> seen;
    // Handlers run on the server's threads, so seen is guarded by a mutex.
    server.http.Get("/pnj/latest.json", [&](const httplib::Request& request, httplib::Response& response) {
        std::lock_guard lock(seen_mutex);
        seen.push_back("feed " + request.get_header_value("User-Agent") + " | " + request.get_header_value("Accept"));
        auto value = manifest("3.0.0", trusted_signature);
        // Points the download at the same loopback server.
        value["executables"]["linux-x86_64"]["url"] = server.url("/files/pnj-veltra");
        response.set_content(value.dump(), "application/json");
    });
    server.http.Get("/files/pnj-veltra", [&](const httplib::Request& request, httplib::Response& response) {
        std::lock_guard lock(seen_mutex);
        seen.push_back("file " + request.get_header_value("User-Agent") + " | " + request.get_header_value("Accept"));
        response.set_content(new_build, "application/octet-stream");
    });
    server.start();
    config.feed_url = server.url("/pnj/latest.json");
    // The real client, turned by http_fetch into the fetch effect.
    net::HttpClient client(net::default_client_options());
    effects.fetch = http_fetch(client);

    EXPECT_EQ(run_update_task(config, effects, announcements.callback()), UpdateOutcome::installed);

    EXPECT_EQ(read_file(executable), new_build);
    std::lock_guard lock(seen_mutex);
    // One request each, feed then file, both with the configured user agent and an Accept matching
    // what is asked for.
    EXPECT_EQ(seen, (std::vector<std::string>{"feed PNJVeltra/2.9.0 (maker.test) | application/json",
                                              "file PNJVeltra/2.9.0 (maker.test) | application/octet-stream"}));
}

// Release hosts answer with redirects: the feed and the download follow up to five.
TEST_F(UpdateTask, FollowsAFewRedirectsOfTheFeedAndTheDownload) {
    struct Case {
        int download_hops;
        UpdateOutcome outcome;
    };
    // Each case gets a fresh server and resets the executable, since the first case installs.
    for (const auto& c : {Case{5, UpdateOutcome::installed}, Case{6, UpdateOutcome::download_rejected}}) {
        SCOPED_TRACE(c.download_hops);
        write_file(executable, "old build");
        pnj::testing::LoopbackServer server;
        server.http.Get("/pnj/latest.json", [](const httplib::Request&, httplib::Response& response) {
            response.set_redirect("/mirror/latest.json");
        });
        server.http.Get("/mirror/latest.json", [&](const httplib::Request&, httplib::Response& response) {
            auto value = manifest("3.0.0", trusted_signature);
            value["executables"]["linux-x86_64"]["url"] = server.url("/files/" + std::to_string(c.download_hops));
            response.set_content(value.dump(), "application/json");
        });
        // /files/N redirects to /files/N-1 until 0 serves the build: /files/5 takes five redirects
        // and installs, /files/6 takes six and the download is rejected; the feed adds one
        // redirect of its own.
        server.http.Get(R"(/files/(\d+))", [](const httplib::Request& request, httplib::Response& response) {
            const int left = std::stoi(request.matches[1].str());
            if (left == 0) {
                response.set_content(new_build, "application/octet-stream");
            } else {
                response.set_redirect("/files/" + std::to_string(left - 1));
            }
        });
        server.start();
        config.feed_url = server.url("/pnj/latest.json");
        net::HttpClient client(net::default_client_options());
        effects.fetch = http_fetch(client);

        EXPECT_EQ(run_update_task(config, effects, announcements.callback()), c.outcome);
        EXPECT_EQ(read_file(executable), c.outcome == UpdateOutcome::installed ? new_build : "old build");
    }
}

#endif

TEST(UpdateTaskConfig, DefaultsComeFromTheBuildAndThisSystem) {
    // The feed host and the user agent's version come from the build, so only their fixed ends are
    // checked; the executable path is kept as given.
    const auto config = default_update_config("/opt/pnj/pnj-veltra", std::nullopt);
    EXPECT_TRUE(config.feed_url.ends_with("/pnj/latest.json"));
    EXPECT_TRUE(config.user_agent.starts_with("PNJVeltra/"));
    EXPECT_EQ(config.product_name, "PNJ Veltra");
    EXPECT_EQ(config.executable, "/opt/pnj/pnj-veltra");
#ifdef _WIN32
    EXPECT_TRUE(config.platform_key.starts_with("windows-"));
#else
    EXPECT_TRUE(config.platform_key.starts_with("linux-"));
#endif
#if defined(__x86_64__) && defined(_WIN32)
    EXPECT_EQ(config.platform_key, "windows-x86_64");
#elif defined(__x86_64__)
    EXPECT_EQ(config.platform_key, "linux-x86_64");
#endif
}

TEST(UpdateTaskConfig, CurrentExecutableIsThisTestProgram) {
    // The path of the running process, which here is the test program itself.
    const auto path = current_executable_path();
    EXPECT_TRUE(path.is_absolute());
#ifdef _WIN32
    EXPECT_EQ(path.filename(), "pnj_updates_tests.exe");
#else
    EXPECT_EQ(path.filename(), "pnj_updates_tests");
#endif
}

}  // namespace
}  // namespace pnj::updates
