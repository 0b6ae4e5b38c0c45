// A process saving a document is killed at random moments. After each kill the target must be
// absent (nothing was ever saved there) or hold one whole document: the last one saved, or the
// one whose save was cut short. Whatever the kill left behind, the next save must work.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <thread>

#include "base/storage.hpp"

namespace fs = std::filesystem;
using pnj::storage::temporary_path_for;
using pnj::storage::write_json_atomic;

namespace {

// A document that names itself at both ends, with a body that differs at every byte between
// neighbouring sequence numbers: a torn or mixed write cannot pass for either document.
// Written into `out` to reuse its memory: fresh megabytes cost more than the saves themselves.
void fill_document(std::string& out, const std::string& kind, std::uint64_t sequence, std::size_t size) {
    const auto number = std::to_string(sequence);
    const auto tail = "\",\"sequence_end\":" + number + "}";
    out.reserve(size + tail.size());
    out.clear();
    out.append("{\"kind\":\"").append(kind).append("\",\"sequence\":").append(number).append(",\"body\":\"");
    const auto body_start = out.size();
    out.resize(std::max(size, body_start + 2));
    out[body_start] = sequence % 2 == 0 ? 'a' : 'b';
    out[body_start + 1] = sequence % 2 == 0 ? 'b' : 'a';
    // The two-byte pattern doubled in place: a loop over each byte of megabytes shows in the time.
    for (std::size_t filled = 2; body_start + filled < out.size(); filled *= 2) {
        std::memcpy(out.data() + body_start + filled, out.data() + body_start,
                    std::min(filled, out.size() - body_start - filled));
    }
    out += tail;
}

// The file's bytes into `out`; false when there is no file.
bool read_file(const fs::path& path, std::string& out) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return false;
    out.resize(static_cast<std::size_t>(in.tellg()));
    in.seekg(0).read(out.data(), static_cast<std::streamsize>(out.size()));
    return true;
}

// The kills test the process dying, not the machine: a memory-backed folder, where there is
// one, keeps the disk's flushes out of the test's time without changing what a kill leaves.
fs::path scratch_root() {
    std::error_code error;
    if (fs::is_directory("/dev/shm", error) && ::access("/dev/shm", W_OK) == 0) return "/dev/shm";
    return fs::temp_directory_path();
}

// What the saving child reports through its pipe, before and after each save.
struct Report {
    enum Kind : std::uint8_t { starting, saved } kind;
    std::uint64_t sequence;
};

void send(int fd, Report report) {
    if (::write(fd, &report, sizeof report) != sizeof report) ::_exit(3);
}

// The child's whole life: save `first` (made by the parent, so the child need not copy its pages),
// then the documents that follow it, until killed.
[[noreturn]] void save_forever(const fs::path& target, const std::string& kind, std::size_t size,
                               std::uint64_t first_sequence, const std::string& first, int report_fd) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    std::string later;
    for (std::uint64_t sequence = first_sequence;; ++sequence) {
        if (sequence != first_sequence) fill_document(later, kind, sequence, size);
        send(report_fd, {Report::starting, sequence});
        if (!write_json_atomic(target, sequence == first_sequence ? first : later)) ::_exit(2);
        send(report_fd, {Report::saved, sequence});
    }
}

struct Outcomes {
    int kills = 0;
    int absent = 0;
    int last_saved = 0;
    int cut_short = 0;
    int temporary_left = 0;
};

struct DocumentSize {
    const char* kind;
    std::size_t bytes;
    friend void PrintTo(const DocumentSize& size, std::ostream* out) { *out << size.kind << " of " << size.bytes << " bytes"; }
};

class StorageCrashTest : public ::testing::TestWithParam<DocumentSize> {
protected:
    void SetUp() override {
        folder_ = scratch_root() / ("pnj-storage-crash-" + std::to_string(::getpid()));
        fs::remove_all(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    bool holds(const std::string& content, std::uint64_t sequence) {
        fill_document(expected_, GetParam().kind, sequence, GetParam().bytes);
        return content == expected_;
    }

    fs::path folder_;
    std::string expected_;
};

constexpr int kills_per_size = 300;

TEST_P(StorageCrashTest, KilledSaveLeavesNoFileOrOneWholeDocumentAndTheNextSaveWorks) {
    const std::string kind = GetParam().kind;
    const auto size = GetParam().bytes;
    const auto target = folder_ / "documents" / (kind + ".json");
    const auto temporary = temporary_path_for(target);
    std::string document;
    std::string content;

    // Kill moments spread over about two saves' time on this machine, once the child is saving.
    fill_document(document, kind, 0, size);
    ASSERT_TRUE(write_json_atomic(target, document));
    const auto calibration_start = std::chrono::steady_clock::now();
    for (std::uint64_t sequence = 1; sequence <= 3; ++sequence) {
        fill_document(document, kind, sequence, size);
        ASSERT_TRUE(write_json_atomic(target, document));
    }
    const auto save_time = (std::chrono::steady_clock::now() - calibration_start) / 3;
    std::mt19937_64 random(20240501);
    std::uniform_int_distribution<std::int64_t> delay_us(
        0, 2 * std::chrono::duration_cast<std::chrono::microseconds>(save_time).count() + 1);

    std::optional<std::uint64_t> stored = 3;  // the document the target holds before the next child
    std::uint64_t next_sequence = 4;
    Outcomes seen;
    for (int round = 0; round < kills_per_size && !HasFailure(); ++round) {
        // Every fifth child starts with no target, so that "absent" is a possible outcome.
        if (round % 5 == 0) {
            fs::remove(target);
            stored.reset();
        }
        fill_document(document, kind, next_sequence, size);
        int pipe_fds[2];
        ASSERT_EQ(::pipe(pipe_fds), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(pipe_fds[0]);
            save_forever(target, kind, size, next_sequence, document, pipe_fds[1]);
        }
        ::close(pipe_fds[1]);
        Report first{};
        ASSERT_EQ(::read(pipe_fds[0], &first, sizeof first), static_cast<ssize_t>(sizeof first));
        std::this_thread::sleep_for(std::chrono::microseconds(delay_us(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "the saving child ended by itself (status " << status << "): a save failed";
        ++seen.kills;

        std::optional<std::uint64_t> last_saved = stored;
        std::uint64_t last_started = first.sequence;
        for (Report report{}; ::read(pipe_fds[0], &report, sizeof report) == sizeof report;) {
            if (report.kind == Report::saved) last_saved = report.sequence;
            else last_started = report.sequence;
        }
        ::close(pipe_fds[0]);
        const bool save_cut_short = !last_saved || last_started > *last_saved;

        if (!read_file(target, content)) {
            EXPECT_FALSE(last_saved.has_value()) << "round " << round << ": a saved document disappeared";
            ++seen.absent;
        } else if (last_saved && holds(content, *last_saved)) {
            ++seen.last_saved;
        } else if (save_cut_short && holds(content, last_started)) {
            ++seen.cut_short;
        } else {
            ADD_FAILURE() << "round " << round << ": the target holds " << content.size()
                          << " bytes that are neither the last saved document nor the one being saved";
        }
        if (fs::exists(temporary)) ++seen.temporary_left;

        const auto sequence = last_started + 1;
        fill_document(document, kind, sequence, size);
        ASSERT_TRUE(write_json_atomic(target, document)) << "round " << round << ": saving after the kill failed";
        ASSERT_TRUE(read_file(target, content) && content == document);
        ASSERT_FALSE(fs::exists(temporary));
        stored = sequence;
        next_sequence = sequence + 1;
    }
    std::printf("%s (%zu bytes): %d kills; target absent %d, last saved document %d, document being saved %d; "
                "temporary file left %d times\n",
                kind.c_str(), size, seen.kills, seen.absent, seen.last_saved, seen.cut_short, seen.temporary_left);
}

INSTANTIATE_TEST_SUITE_P(DocumentSizes, StorageCrashTest,
                         ::testing::Values(DocumentSize{"settings", 5 * 1024}, DocumentSize{"catalog", 3 * 1024 * 1024}),
                         [](const auto& info) { return std::string(info.param.kind); });

}  // namespace
