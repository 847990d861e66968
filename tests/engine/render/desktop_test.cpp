// The desktop game driven in-process through SDL's offscreen driver: F12 pictures, the store written
// on focus loss and on quit, the pause while minimised, and the mouse and touch screen as fingers.
#include <SDL.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "app/laptown/desktop.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/platform/sdl/sdl_window.h"
#include "engine/render/picture.h"
#include "engine/render/renderer.h"
#include "engine/render/still_layer.h"
#include "engine/store/sqlite_store.h"
#include "engine/store/store.h"
#include "tests/engine/render/offscreen_fixture.h"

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
    // The store as a fresh start would read it from the file.
    std::optional<std::int32_t> on_disk(const std::string& key) {
        Store store;
        Log log;
        auto backend = SqliteStore::open(options_.store_path, store, log, nullptr);
        if (!backend || !store.find(key)) return std::nullopt;
        return store.get_int(key);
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

// The first scene is loaded on a worker while the window opens: what goes wrong there still stops
// the start with the scene-data status and the reason, once the window is up.
TEST(DesktopStart, SceneDataErrorsFromTheLoadingWorkerStopTheStart) {
    use_software_gl();
    struct Case {
        const char* name;
        std::string data_dir;
        int scene;
    };
    const std::string fixtures = std::string(LT_SOURCE_DIR) + "/tests/engine/render/fixtures";
    const Case cases[] = {
        {"a build index past the list", fixtures + "/panel", 7},
        {"a data folder without a build list", fixtures, 0},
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
        EXPECT_EQ(status, kDesktopSceneData) << c.name;
        EXPECT_FALSE(err.str().empty()) << c.name;
    }
}

}  // namespace
}  // namespace lt::test
