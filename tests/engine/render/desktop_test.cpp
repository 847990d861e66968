// The desktop game driven in-process through SDL's offscreen driver: F12 pictures, the store written
// on focus loss and on quit, the pause while minimised, and the mouse and touch screen as fingers.
#include <SDL.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <sstream>

#include "app/laptown/desktop.h"
#include "engine/input/input.h"
#include "engine/platform/sdl/sdl_window.h"
#include "engine/render/picture.h"
#include "engine/render/renderer.h"
#include "engine/render/still_layer.h"
#include "engine/store/sqlite_store.h"
#include "engine/store/store.h"
#include "engine/world/world.h"
#include "tests/engine/render/offscreen_fixture.h"
#include "tests/engine/store/store_test_files.h"

namespace lt::test {
namespace {

namespace fs = std::filesystem;

class DesktopTest : public testing::Test {
protected:
    void SetUp() override {
        use_software_gl();  // SDL's offscreen driver, asked for by name, on llvmpipe
        std::string pattern = (fs::path(testing::TempDir()) / "lt_desktop_XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        options_.data_dir = std::string(LT_SOURCE_DIR) + "/tests/engine/render/fixtures/panel";
        options_.store_path = dir_ + "/progress.sqlite";
        options_.screenshot_dir = dir_ + "/shots";
        options_.window = {90, 160};
        options_.vsync = false;
        int status = -1;
        game_ = DesktopGame::start(options_, err_, &status);
        ASSERT_NE(game_, nullptr) << "status " << status << ": " << err_.str();
    }
    void TearDown() override {
        game_.reset();
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    static void push_window_event(Uint8 what) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = what;
        SDL_PushEvent(&e);
    }
    // What the file holds for a key, read beside the running game as another tool would.
    std::optional<std::int32_t> on_disk(const std::string& key) { return store_test::peek_int(options_.store_path, key); }
    // The frame after next as F12 pictures it.
    std::optional<Picture> picture_of_next_frame() {
        SDL_Event key{};
        key.type = SDL_KEYDOWN;
        key.key.keysym.sym = SDLK_F12;
        SDL_PushEvent(&key);
        const std::string before = game_->last_screenshot();
        if (!game_->frame() || game_->last_screenshot() == before) return std::nullopt;
        return read_png(game_->last_screenshot());
    }

    std::string dir_;
    DesktopOptions options_;
    std::ostringstream err_;
    std::unique_ptr<DesktopGame> game_;
};

TEST_F(DesktopTest, F12WritesThePictureOfTheFrameOnScreen) {
    ASSERT_TRUE(game_->frame());
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_F12;
    SDL_PushEvent(&key);
    ASSERT_TRUE(game_->frame());
    ASSERT_FALSE(game_->last_screenshot().empty()) << err_.str();
    EXPECT_EQ(fs::path(game_->last_screenshot()).parent_path(), fs::path(options_.screenshot_dir));
    auto p = read_png(game_->last_screenshot());
    ASSERT_TRUE(p);
    const glm::ivec2 size = game_->window().drawable_size();
    EXPECT_EQ(p->width, size.x);
    EXPECT_EQ(p->height, size.y);
    EXPECT_GT(p->pixel(size.x / 2, size.y / 2)[0], 250) << "the red panel in the middle";
    EXPECT_GT(p->pixel(1, 1)[2], 250) << "the camera's blue around it";
    EXPECT_GT(game_->first_frame_ms(), 0.0);
}

TEST_F(DesktopTest, TheWindowShowsTheFrameAsItIsDrawnOffscreen) {
    // On the software renderer the window is drawn through a framebuffer of our own, so frames
    // start from the still layer once the scenery has settled; the window shows exactly that
    // frame, as the F12 picture of it is (the offscreen window keeps its pixels after a swap).
    for (int i = 0; i <= 2 * static_cast<int>(StillLayer::kSettleFrames); ++i) ASSERT_TRUE(game_->frame());
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_F12;
    SDL_PushEvent(&key);
    ASSERT_TRUE(game_->frame());
    EXPECT_GT(game_->renderer().stats().still, 0) << "the block should be drawn from the still layer";
    auto shot = read_png(game_->last_screenshot());
    ASSERT_TRUE(shot);
    const GlApi& gl = game_->window().gl();
    const glm::ivec2 size = game_->window().drawable_size();
    Picture window(size.x, size.y);
    std::vector<std::uint8_t> rows(window.rgba.size());
    gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
    gl.glPixelStorei(GL_PACK_ALIGNMENT, 1);
    gl.glReadPixels(0, 0, size.x, size.y, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
    const std::size_t stride = static_cast<std::size_t>(size.x) * 4;
    for (int y = 0; y < size.y; ++y)
        std::copy_n(rows.data() + static_cast<std::size_t>(size.y - 1 - y) * stride, stride,
                    window.rgba.data() + static_cast<std::size_t>(y) * stride);
    for (std::size_t i = 3; i < window.rgba.size(); i += 4) window.rgba[i] = 255;
    EXPECT_GT(window.pixel(size.x / 2, size.y * 3 / 4)[1], 100) << "the green block below the panel";
    const PictureDiff d = compare_pictures(*shot, window);
    EXPECT_EQ(d.differing_pixels, 0u) << "by up to " << d.max_channel_delta;
}

TEST_F(DesktopTest, StoreIsWrittenWhenFocusIsLostAndOnQuit) {
    ASSERT_TRUE(game_->frame());
    game_->store().set_int("Money", 520);
    push_window_event(SDL_WINDOWEVENT_FOCUS_LOST);
    ASSERT_TRUE(game_->frame());
    EXPECT_EQ(on_disk("Money"), 520);

    game_->store().set_int("Money", 640);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    EXPECT_FALSE(game_->frame()) << "quitting ends the loop";
    EXPECT_EQ(game_->finish(), 0);
    EXPECT_EQ(on_disk("Money"), 640);
}

// A store that cannot be written: the window says so over the game while the writes fail and are
// retried, and the notice goes once one goes through, with every change of the meantime on disk.
TEST_F(DesktopTest, FailingSavesShowANoticeUntilAWriteGoesThrough) {
    ASSERT_TRUE(game_->frame());
    const auto clear = picture_of_next_frame();
    ASSERT_TRUE(clear);
    {
        store_test::WriteLock lock(options_.store_path);
        game_->store().set_int("Money", 520);
        push_window_event(SDL_WINDOWEVENT_FOCUS_LOST);  // writes at once, and fails
        const auto failing = picture_of_next_frame();
        ASSERT_TRUE(failing);
        EXPECT_EQ(game_->world().notice(), kNotSavingNotice);
        // Drawn over the top of the game, and only there.
        int changed = 0, below = 0;
        for (int y = 0; y < failing->height; ++y)
            for (int x = 0; x < failing->width; ++x)
                if (std::memcmp(failing->pixel(x, y), clear->pixel(x, y), 3) != 0) {
                    ++changed;
                    below += y > failing->height / 4 ? 1 : 0;
                }
        EXPECT_GT(changed, 0) << "the notice is in the picture";
        EXPECT_EQ(below, 0) << "the notice stays at the top";

        game_->store().set_int("Money", 530);  // play goes on while saving fails
        push_window_event(SDL_WINDOWEVENT_FOCUS_LOST);
        ASSERT_TRUE(game_->frame());
        EXPECT_EQ(game_->world().notice(), kNotSavingNotice);
        EXPECT_EQ(on_disk("Money"), std::nullopt);
    }
    push_window_event(SDL_WINDOWEVENT_FOCUS_LOST);
    ASSERT_TRUE(game_->frame());
    EXPECT_EQ(game_->world().notice(), "") << "the notice goes with the first write that works";
    EXPECT_EQ(on_disk("Money"), 530) << "nothing of the meantime is lost";
    EXPECT_NE(err_.str().find("progress is not being saved to " + options_.store_path), std::string::npos) << err_.str();
    EXPECT_NE(err_.str().find("works again"), std::string::npos) << err_.str();
    EXPECT_EQ(game_->finish(), 0);
}

TEST_F(DesktopTest, MinimisedWindowPausesTheGame) {
    ASSERT_TRUE(game_->frame());
    const auto frame = game_->world().time().frame;
    push_window_event(SDL_WINDOWEVENT_MINIMIZED);
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(game_->frame());
    EXPECT_EQ(game_->world().time().frame, frame);
    push_window_event(SDL_WINDOWEVENT_RESTORED);
    // SDL hands over what arrived while it waited at the poll after next at the latest.
    ASSERT_TRUE(game_->frame());
    ASSERT_TRUE(game_->frame());
    EXPECT_GT(game_->world().time().frame, frame);
    EXPECT_LE(game_->world().time().delta, 0.1f) << "the time away is not played";
}

TEST_F(DesktopTest, MouseAndTouchScreenAreFingers) {
    SdlWindow& w = game_->window();
    Input input;
    WindowEvents events;
    auto mouse = [&](Uint32 type, int x, int y, Uint32 which = 0) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.x = x;
            e.motion.y = y;
            e.motion.which = which;
        } else {
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = x;
            e.button.y = y;
            e.button.which = which;
        }
        w.handle(e, input, events);
    };
    auto finger = [&](Uint32 type, SDL_TouchID touch, SDL_FingerID id, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.touchId = touch;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        w.handle(e, input, events);
    };
    const vec2 size(w.drawable_size());

    mouse(SDL_MOUSEBUTTONDOWN, 10, 20);
    mouse(SDL_MOUSEMOTION, 30, 40, SDL_TOUCH_MOUSEID);  // made from a touch: ignored
    finger(SDL_FINGERDOWN, SDL_MOUSE_TOUCHID, 1, 0.9f, 0.9f);  // made from the mouse: ignored
    finger(SDL_FINGERDOWN, 7, 42, 0.5f, 0.25f);
    input.begin_frame();
    ASSERT_EQ(input.touch_count(), 2u);
    const Touch* m = input.find(SdlWindow::kMouseFinger);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->phase, TouchPhase::began);
    EXPECT_EQ(m->position, vec2(10, 20) * size / vec2(90, 160)) << "window points to drawable pixels";
    const Touch& t = input.touches()[0].finger == SdlWindow::kMouseFinger ? input.touches()[1] : input.touches()[0];
    EXPECT_EQ(t.position, vec2(0.5f, 0.25f) * size);

    mouse(SDL_MOUSEMOTION, 15, 20);
    finger(SDL_FINGERUP, 7, 42, 0.5f, 0.3f);
    input.begin_frame();
    EXPECT_EQ(input.find(SdlWindow::kMouseFinger)->phase, TouchPhase::moved);
    EXPECT_EQ(input.find(t.finger)->phase, TouchPhase::ended);
    // Losing focus with the button held cancels that finger: its lift will never come.
    SDL_Event lost{};
    lost.type = SDL_WINDOWEVENT;
    lost.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    w.handle(lost, input, events);
    EXPECT_TRUE(events.focus_lost);
    input.begin_frame();
    EXPECT_EQ(input.find(SdlWindow::kMouseFinger)->phase, TouchPhase::cancelled);
}

// A build list that cannot be read, or a build index it does not have, stops the start before the
// store and the window; a scene that does not load on the worker stops it once the window is up. Each
// with its status and the reason.
TEST(DesktopStart, SceneDataErrorsStopTheStart) {
    use_software_gl();
    struct Case {
        const char* name;
        std::string data_dir;
        int scene;
        int status;
    };
    const std::string fixtures = std::string(LT_SOURCE_DIR) + "/tests/engine/render/fixtures";
    const std::string cli_fixtures = std::string(LT_SOURCE_DIR) + "/tests/fixtures/cli";
    const Case cases[] = {
        {"a build index past the list", fixtures + "/panel", 7, kDesktopBadArguments},
        {"a data folder without a build list", fixtures, 0, kDesktopSceneData},
        {"a scene file the list names but the folder lacks", cli_fixtures + "/bad_data", 2, kDesktopSceneData},
    };
    for (const Case& c : cases) {
        DesktopOptions o;
        o.data_dir = c.data_dir;
        o.scene = c.scene;
        o.store_path = ":memory:";
        o.window = {90, 160};
        o.vsync = false;
        std::ostringstream err;
        int status = -1;
        EXPECT_EQ(DesktopGame::start(o, err, &status), nullptr) << c.name;
        EXPECT_EQ(status, c.status) << c.name;
        EXPECT_FALSE(err.str().empty()) << c.name;
    }
}

// A second copy on a store in play says so in one line and stops with the store status, before it
// opens a window or reads a key; another file plays.
TEST(DesktopStart, SecondCopyOnAStoreInUseStops) {
    use_software_gl();
    store_test::TempFolder folder;
    const std::string path = folder.file("progress.sqlite");
    Store held;
    Log log;
    auto first = SqliteStore::open(path, held, log, nullptr);
    ASSERT_TRUE(first);

    DesktopOptions o;
    o.data_dir = std::string(LT_SOURCE_DIR) + "/tests/engine/render/fixtures/panel";
    o.store_path = path;
    o.window = {90, 160};
    o.vsync = false;
    std::ostringstream err;
    int status = -1;
    EXPECT_EQ(DesktopGame::start(o, err, &status), nullptr);
    EXPECT_EQ(status, kDesktopStore);
    EXPECT_EQ(err.str(), "laptown: store: the store '" + path + "' is in use by another copy of laptown (process " +
                             std::to_string(getpid()) +
                             "): only one copy may play on a store at a time; close the other, or pass --store with "
                             "another file\n");

    o.store_path = folder.file("other.sqlite");
    auto game = DesktopGame::start(o, err, &status);
    EXPECT_NE(game, nullptr) << err.str();
}

}  // namespace
}  // namespace lt::test
