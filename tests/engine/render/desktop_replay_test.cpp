// The desktop game's recordings, played back by laptown-headless: frames stepped with measured
// times and the mouse as a finger come out of the replay exactly, from the start (--record) and
// from the middle of a session (F9).
#include <SDL.h>
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "app/laptown/desktop.h"
#include "engine/world/dump.h"
#include "tests/engine/render/offscreen_fixture.h"
#include "tests/support/tool_run.h"

namespace lt::test {
namespace {

class DesktopReplay : public ToolTest {
protected:
    DesktopReplay() { use_software_gl(); }

    // The vehicle town of level 2, small and unpaced, on a store of its own.
    DesktopOptions options() const {
        DesktopOptions o;
        o.data_dir = LT_SOURCE_DIR;
        o.scene = 2;
        o.store_path = scratch("progress.sqlite");
        o.window = {90, 160};
        o.vsync = false;
        return o;
    }
    static void push_mouse(Uint32 type, int x, int y) {
        SDL_Event e{};
        e.type = type;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x;
        e.button.y = y;
        SDL_PushEvent(&e);
    }
    static void push_key(SDL_Keycode key) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = key;
        SDL_PushEvent(&e);
    }
    // Frames with a click on the town every 20 (each speeds the fleet up, so money comes sooner).
    static void play(DesktopGame& game, int frames) {
        for (int f = 0; f < frames; ++f) {
            if (f % 20 == 5) push_mouse(SDL_MOUSEBUTTONDOWN, 45, 50);
            if (f % 20 == 7) push_mouse(SDL_MOUSEBUTTONUP, 45, 50);
            ASSERT_TRUE(game.frame());
        }
    }
    // The playback passes every hash and ends on the store the game has now.
    void expect_plays_back(const std::string& replay, long long frames, DesktopGame& game) const {
        const nlohmann::json file = nlohmann::json::parse(read_file(replay));
        EXPECT_EQ(file["frames"], frames);
        EXPECT_GE(file["events"].size(), 2u * static_cast<std::size_t>(frames / 20)) << "every click kept";
        const ToolRun r = run({"--replay", replay, "--dump-store"});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.out, dump_store(game.store()).dump() + "\n");
    }
};

TEST_F(DesktopReplay, RecordFromTheStartPlaysBack) {
    DesktopOptions o = options();
    o.record = scratch("session.replay");
    std::ostringstream err;
    int status = -1;
    auto game = DesktopGame::start(o, err, &status);
    ASSERT_NE(game, nullptr) << err.str();
    play(*game, 240);
    EXPECT_EQ(game->finish(), kDesktopOk) << err.str();
    EXPECT_EQ(game->last_replay(), o.record);
    expect_plays_back(o.record, 240, *game);
}

TEST_F(DesktopReplay, F9RecordsFromTheMiddleOfASession) {
    std::ostringstream err;
    int status = -1;
    auto game = DesktopGame::start(options(), err, &status);
    ASSERT_NE(game, nullptr) << err.str();
    play(*game, 90);
    // The key is read in the first frame played; the recording begins with the next one, before
    // that frame's events are read, and ends when the key comes again, before the frame's step.
    push_key(SDLK_F9);
    play(*game, 60);
    push_key(SDLK_F9);
    ASSERT_TRUE(game->frame());
    const std::string first = game->last_replay();
    ASSERT_FALSE(first.empty()) << err.str();
    EXPECT_EQ(std::filesystem::path(first).parent_path(), std::filesystem::path(scratch("replays")));
    EXPECT_NE(err.str().find("laptown: replay " + first + " (59 frames)"), std::string::npos) << err.str();
    const ToolRun r = run({"--replay", first});
    EXPECT_EQ(r.status, 0) << r.err;

    // A second one, ended by the quit: the store the game ends on is the one its playback reaches.
    push_key(SDLK_F9);
    play(*game, 200);
    EXPECT_EQ(game->finish(), kDesktopOk);
    ASSERT_NE(game->last_replay(), first);
    expect_plays_back(game->last_replay(), 199, *game);
}

}  // namespace
}  // namespace lt::test
