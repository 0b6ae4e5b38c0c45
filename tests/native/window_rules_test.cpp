/*
 * Tests the overlay window rules and window control. Plain helpers are checked first: opacity to
 * alpha byte, whether a saved top-left corner leaves a grabbable strip on a work area, whether a
 * size suits the window system, and which monitor a corner belongs to. The fixture then points
 * XDG_CONFIG_HOME at a throwaway folder, so read_saved_bounds, restore_window and
 * handle_window_event read and write window.json there. FakeShell records every call in order, and
 * the expected lists fix the restore order: resize before move or center, then on_top and show.
 */
#include <gtest/gtest.h>
#ifndef _WIN32
#include <unistd.h>
#endif

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "fake_shell.hpp"
#include "base/storage.hpp"
#include "overlay/window_control.hpp"
#include "overlay/window_rules.hpp"

namespace fs = std::filesystem;
using namespace pnj::overlay;
using pnj::platform::WindowEvent;
using pnj::platform::WorkArea;
using pnj::testing::FakeShell;

namespace {

TEST(OpacityToAlpha, ClampsRoundsAndTreatsNonFiniteAsOpaque) {
    // Opacity is clamped to 0.3..1.0 and scaled by 255 with rounding: 0.5 gives 127.5, so 128; 0.7
    // gives 178.5, so 179; 0.3 and anything below give 76.5, so 77. NaN and both infinities give
    // 255.
    const std::pair<double, int> cases[] = {
        {0.0, 77}, {0.3, 77}, {0.29, 77}, {-4.0, 77}, {0.5, 128}, {0.7, 179}, {1.0, 255}, {2.0, 255},
        {std::nan(""), 255}, {std::numeric_limits<double>::infinity(), 255}, {-std::numeric_limits<double>::infinity(), 255},
    };
    for (auto [opacity, alpha] : cases) EXPECT_EQ(opacity_to_alpha(opacity), alpha) << opacity;
}

TEST(CornerReachable, NeedsA60By30StripInsideTheWorkArea) {
    // The window is always 300x220 here, so only the corner moves. A corner counts when a 60x30
    // strip from it overlaps the area by at least one pixel. For this screen that means x strictly
    // between -60 and 1860 and y strictly between -30 and 1010. The extreme int32 values must be
    // refused even where adding the strip would overflow.
    const WorkArea screen{0, 0, 1920, 1040};
    struct Case {
        std::int32_t x, y;
        bool reachable;
    };
    const Case cases[] = {
        {100, 100, true},
        {-50, 100, true},    // 50 px off the left edge: still 10 px to grab
        {-60, 100, false},   // exactly the allowance: nothing left to grab
        {-70, 100, false},
        {100, -29, true},
        {100, -30, false},
        {1859, 100, true},
        {1860, 100, false},  // the strip would start 60 px before the right edge
        {100, 1009, true},
        {100, 1010, false},
        {std::numeric_limits<std::int32_t>::max(), 0, false},
        {std::numeric_limits<std::int32_t>::min(), 0, false},
    };
    for (const auto& c : cases) EXPECT_EQ(corner_reachable({c.x, c.y, 300, 220}, screen), c.reachable) << c.x << "," << c.y;
}

TEST(SizeFitsWindow, RefusesEmptySidesAndSidesBeyondTheWindowSystem) {
    struct Case {
        std::uint32_t width, height;
        bool fits;
    };
    // Each side must be between 1 and 32767. Sides below the minimum are accepted because the
    // window grows to fit them.
    const Case cases[] = {
        {300, 220, true},
        {1, 1, true},        // under the minimum size: the window grows to it
        {0, 220, false},
        {300, 0, false},
        {0, 0, false},
        {32767, 32767, true},
        {32768, 220, false},
        {300, 32768, false},
        {4294967295u, 220, false},  // would wrap to a negative size on the way to the toolkit
    };
    for (const auto& c : cases) EXPECT_EQ(size_fits_window({10, 10, c.width, c.height}), c.fits) << c.width << "x" << c.height;
}

TEST(AreaForCorner, TakesTheFirstQualifyingMonitorInSystemOrder) {
    // The second monitor spans x 1920 to 3200. A corner at 2000 resolves to it and a corner at 10
    // to the first. A corner at 4000 lies on neither, so nothing is returned.
    const std::vector<WorkArea> areas{{0, 0, 1920, 1040}, {1920, 0, 1280, 1024}};
    EXPECT_EQ(area_for_corner({2000, 50, 300, 220}, areas)->x, 1920);
    EXPECT_EQ(area_for_corner({10, 50, 300, 220}, areas)->x, 0);
    EXPECT_FALSE(area_for_corner({4000, 50, 300, 220}, areas));
}

class WindowControl : public ::testing::Test {
protected:
    void SetUp() override {
#ifdef _WIN32
        // GTEST_SKIP returns from SetUp, so on Windows the config folder lookup below is never
        // reached.
        GTEST_SKIP() << "the roaming application data folder cannot be redirected for one test";
#else
        // The process id keeps parallel test processes apart. Removing the folder first clears
        // leftovers from a crashed earlier run.
        config_ = fs::temp_directory_path() / ("pnj-window-" + std::to_string(::getpid()));
        fs::remove_all(config_);
        ::setenv("XDG_CONFIG_HOME", config_.c_str(), 1);
#endif
        // This runs after setenv, so the folder resolves inside config_. It is dereferenced
        // without a check.
        folder_ = *pnj::storage::config_folder();
    }
    void TearDown() override { fs::remove_all(config_); }
    void save_window_file(const std::string& text) {
        // The folder may not exist yet, because nothing creates it before a test saves a file.
        fs::create_directories(folder_);
        // The temporary stream closes at the end of the statement, so the file is complete before
        // restore reads it.
        std::ofstream(folder_ / "window.json") << text;
    }
    // Start-up's road: the saved geometry read, then the window restored from it.
    static std::expected<void, std::string> restore_window(FakeShell& shell) {
        return pnj::overlay::restore_window(shell, read_saved_bounds().bounds);
    }
    // Used to prove that a damaged file is renamed rather than copied: exactly one entry must
    // remain.
    std::vector<std::string> folder_names() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder_)) names.push_back(entry.path().filename().string());
        return names;
    }
    fs::path config_, folder_;
    FakeShell shell_;
};

TEST_F(WindowControl, WithoutWindowFileKeepsTheConfiguredSizeAndShowsOnTop) {
    // With no saved file there is no resize or move.
    ASSERT_TRUE(restore_window(shell_));
    EXPECT_EQ(shell_.calls, (std::vector<std::string>{"on_top", "show"}));
}

TEST_F(WindowControl, ReachableCornerIsRestoredSizeFirst) {
    // x = -50 is still reachable under the strip rule, so the corner is used as saved.
    save_window_file(R"({"x":-50,"y":40,"width":320,"height":400})");
    ASSERT_TRUE(restore_window(shell_));
    EXPECT_EQ(shell_.calls, (std::vector<std::string>{"resize 320x400", "move -50,40", "on_top", "show"}));
}

TEST_F(WindowControl, CornerOffEveryMonitorKeepsTheSizeAndCentres) {
    // The array form [x, y, w, h] is accepted too. x = 3000 lies off the only 1920-wide area, so
    // the size is kept and the window centred.
    save_window_file("[3000, 40, 320, 400]");
    shell_.areas = {{0, 0, 1920, 1040}};
    ASSERT_TRUE(restore_window(shell_));
    EXPECT_EQ(shell_.calls, (std::vector<std::string>{"resize 320x400", "center", "on_top", "show"}));
}

TEST_F(WindowControl, SizeIsAskedOnceMoreWhenTheSystemGaveAnother) {
    save_window_file(R"({"x":10,"y":10,"width":320,"height":400})");
    // The fake grants 300x220, then 310x390. Restore repeats the resize only once, and the second
    // mismatch is left as it is.
    shell_.granted_sizes = {{300, 220}, {310, 390}};
    ASSERT_TRUE(restore_window(shell_));
    EXPECT_EQ(shell_.calls, (std::vector<std::string>{"resize 320x400", "resize 320x400", "move 10,10", "on_top", "show"}));
}

TEST_F(WindowControl, InvalidWindowFileIsIgnoredAndSetAsideUnlessItOnlyHoldsAnUnusableSize) {
    struct Case {
        std::string text;
        bool set_aside;
    };
    // Malformed JSON, missing fields, a trailing comma, a short array or a file padded with 70 KiB
    // of spaces are renamed aside. A zero side or a side beyond 32767 is ignored but left in place
    // as window.json.
    const Case cases[] = {
        {R"({"x":10,"y":10,"width":-5,"height":400})", true},
        {R"({"x":10,"y":10,"width":320})", true},
        {R"({"x":10,"y":10,"width":320,"height":400,})", true},
        {"[10, 10, 320]", true},
        {"{\"x\":1,\"y\":2,\"width\":320,\"height\":400" + std::string(70 * 1024, ' ') + "}", true},
        {R"({"x":10,"y":10,"width":0,"height":400})", false},
        {R"({"x":10,"y":10,"width":320,"height":0})", false},
        {"[10, 10, 4294967295, 400]", false},
    };
    for (const auto& c : cases) {
        // Each case starts from an empty folder, so the single-entry check below only sees this
        // case's file.
        fs::remove_all(folder_);
        FakeShell shell;
        save_window_file(c.text);
        const auto saved = read_saved_bounds();
        ASSERT_TRUE(pnj::overlay::restore_window(shell, saved.bounds)) << c.text;
        EXPECT_EQ(shell.calls, (std::vector<std::string>{"on_top", "show"})) << c.text;
        ASSERT_EQ(saved.set_aside.has_value(), c.set_aside) << c.text;
        const auto names = folder_names();
        ASSERT_EQ(names.size(), 1u) << c.text;
        if (c.set_aside) {
            EXPECT_EQ(saved.set_aside->parent_path(), folder_);
            EXPECT_EQ(names[0], saved.set_aside->filename().string());
            EXPECT_TRUE(names[0].starts_with("window.damaged-")) << names[0];
            // Binary mode compares the renamed file byte for byte with what was written.
            std::ifstream in(*saved.set_aside, std::ios::binary);
            EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), c.text);
        } else {
            EXPECT_EQ(names[0], "window.json");
        }
    }
}

TEST_F(WindowControl, GeometryIsRecordedOnlyWhileNotMinimisedAndWrittenOnClose) {
    shell_.position = {40, 50};
    shell_.size = {320, 240};
    OverlayState state;
    // The move records position 40,50 and size 320x240 from the shell.
    handle_window_event(shell_, state, WindowEvent::moved);
    shell_.minimized = true;
    shell_.position = {-32000, -32000};
    // While minimised, the -32000 position must not replace the recorded geometry.
    handle_window_event(shell_, state, WindowEvent::resized);
    handle_window_event(shell_, state, WindowEvent::close_requested);
    std::ifstream in(folder_ / "window.json");
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    // The file uses two-space indentation and has no trailing newline.
    EXPECT_EQ(text, "{\n  \"x\": 40,\n  \"y\": 50,\n  \"width\": 320,\n  \"height\": 240\n}");
}

TEST_F(WindowControl, NothingRecordedMeansTheWindowFileIsLeftAlone) {
    save_window_file("[1, 2, 3, 4]");
    OverlayState state;
    // With nothing recorded, even a destroy event must not overwrite the file.
    handle_window_event(shell_, state, WindowEvent::destroyed);
    std::ifstream in(folder_ / "window.json");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "[1, 2, 3, 4]");
}

TEST_F(WindowControl, CommandsRejectOnceTheWindowIsGone) {
    shell_.window = false;
    // All three commands fail with the same message once the shell reports no window.
    for (auto result : {set_opacity(shell_, 0.5), minimize(shell_), close(shell_)}) {
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error(), "main window is closed");
    }
}

TEST_F(WindowControl, OpacityGoesToTheWindowAsAlpha) {
    ASSERT_TRUE(set_opacity(shell_, 0.0));
    // 0.0 is clamped to 0.3 before scaling, hence 77.
    EXPECT_EQ(shell_.alpha, 77);
}

TEST(ToggleOverlay, HidesAVisibleWindowAndRevealsAHiddenOrMinimisedOne) {
    struct Case {
        const char* name;
        bool visible, minimized, query_fails;
        std::vector<std::string> calls;
    };
    // Reveal shows, unminimises, raises and focuses, in that order.
    const std::vector<std::string> reveal{"show", "unminimize", "on_top", "focus"};
    const Case cases[] = {
        {"visible", true, false, false, {"hide"}},
        {"hidden", false, false, false, reveal},
        {"minimised", true, true, false, reveal},
        {"visibility unknown", true, false, true, reveal},
    };
    for (const auto& c : cases) {
        FakeShell shell;
        shell.visible = c.visible;
        shell.minimized = c.minimized;
        shell.fail_visibility_query = c.query_fails;
        toggle_overlay(shell);
        EXPECT_EQ(shell.calls, c.calls) << c.name;
    }
    FakeShell gone;
    gone.window = false;
    // With no window, the toggle makes no shell calls at all.
    toggle_overlay(gone);
    EXPECT_TRUE(gone.calls.empty());
}

}  // namespace
