// Replays in-process: the store hash, the file read back as it was written, the messages for files
// that are no whole replay, and a recording played back on a second world.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/replay/replay.h"
#include "engine/store/store.h"
#include "engine/world/device.h"
#include "engine/world/world.h"

namespace lt::replay_test {
namespace {

using json = nlohmann::json;

// --- The hash ---------------------------------------------------------------------------------------

struct HashCase {
    // Names the rule a row checks; it is printed when the row fails.
    const char* name;
    // Each row fills two fresh stores through these. They are plain function pointers, so the
    // lambdas in the table cannot capture anything.
    void (*a)(Store&);
    void (*b)(Store&);
    // Whether the two hashes must be equal. The rows compare hashes with each other, not with
    // fixed numbers; the next test pins the numbers.
    bool same;
};

TEST(StoreHash, SeesEveryBitAndNothingElse) {
    // In the int and float row, 0x3f800000 is the bit pattern of 1.0f, so the two stores differ in
    // nothing but the value's type. The type must therefore go into the hash along with the bits.
    // The NaN row holds because the hash works on bits and does not use float comparison, under
    // which NaN differs from itself.
    const std::vector<HashCase> cases = {
        {"insertion order does not count",
         [](Store& s) { s.set_int("a", 1), s.set_int("b", 2); }, [](Store& s) { s.set_int("b", 2), s.set_int("a", 1); },
         true},
        {"a value", [](Store& s) { s.set_int("Money", 500); }, [](Store& s) { s.set_int("Money", 501); }, false},
        {"minus zero is not zero", [](Store& s) { s.set_float("f", 0.0f); }, [](Store& s) { s.set_float("f", -0.0f); },
         false},
        {"an int and a float of the same bits",
         [](Store& s) { s.set_int("k", 0x3f800000); }, [](Store& s) { s.set_float("k", 1.0f); }, false},
        {"where a key ends", [](Store& s) { s.set_int("ab", 1); }, [](Store& s) { s.set_int("a", 1); }, false},
        {"a key more", [](Store& s) { s.set_int("a", 0); }, [](Store& s) { s.set_int("a", 0), s.set_int("b", 0); },
         false},
        {"the same NaN", [](Store& s) { s.set_float("n", std::numeric_limits<float>::quiet_NaN()); },
         [](Store& s) { s.set_float("n", std::numeric_limits<float>::quiet_NaN()); }, true},
    };
    for (const auto& c : cases) {
        Store a, b;
        c.a(a);
        c.b(b);
        EXPECT_EQ(store_hash(a) == store_hash(b), c.same) << c.name;
    }
}

TEST(StoreHash, IsFnv1a64OfTheSortedKeys) {
    // Fixed values: a hash that changed between builds would fail every replay ever recorded.
    Store empty;
    // This is the FNV-1a 64-bit offset basis, the state before any byte is mixed in, so an empty
    // store must add nothing, not even a count of its keys.
    EXPECT_EQ(store_hash(empty), 0xcbf29ce484222325ull);
    Store s;
    s.set_int("Money", 500);
    s.set_float("speedC01", 0.5f);
    EXPECT_EQ(store_hash(s), 0xeede0fc89cdd6325ull) << std::hex << store_hash(s);
}

// --- The file ---------------------------------------------------------------------------------------

Replay sample() {
    // Builds a replay by hand that is valid as it stands, with values that a careless trip through
    // text would damage. The fault cases below start from it too, so a change here can shift the
    // indexes and ranges they expect.
    Replay r;
    r.scene = 2;
    // The largest 64-bit unsigned value: it fits neither a signed 64-bit integer nor, exactly, a
    // double.
    r.seed = 18446744073709551615ull;
    r.screen = {540.0f, 960.0f};
    r.insets = {0.0f, 44.5f, 0.0f, 34.0f};
    r.device = {"vibrate", "replay"};
    // The lowest 32-bit integer, written as a subtraction because 2147483648 alone does not fit an
    // int. The keys stand in sorted order, and the read-back test compares them place by place.
    r.store = {{"Money", StoreValue::of_int(-2147483647 - 1)},
               {"nan", StoreValue::of_float(std::numeric_limits<float>::quiet_NaN())},
               {"speed", StoreValue::of_float(0.1f)},
               {"zero", StoreValue::of_float(-0.0f)}};
    r.frames = 5;
    // Steps are kept as runs of (count, seconds). The counts must add up to the frames: 3 + 2 = 5.
    r.dt = {{3, 1.0f / 60.0f}, {2, 0.0333333f}};
    // Event frames run from 0 to frames - 1 and may repeat but not go back: here 0, 1, 2, 4, 4,
    // with 4 the last one allowed for 5 frames.
    ReplayEvent down{0, ReplayEvent::Kind::down, 3, {1.1f, 2.2f}, {}};
    ReplayEvent move{1, ReplayEvent::Kind::move, 3, {0.30000001f, 1e-7f}, {}};
    ReplayEvent cancel{2, ReplayEvent::Kind::cancel, 3, {}, {}};
    // A screen event carries its new size in the position field, while an insets event has a field
    // of its own.
    ReplayEvent screen{4, ReplayEvent::Kind::screen, 0, {720.0f, 1280.0f}, {}};
    ReplayEvent insets{4, ReplayEvent::Kind::insets, 0, {}, {1.0f, 2.0f, 3.0f, 4.0f}};
    r.events = {down, move, cancel, screen, insets};
    // Each hash is {frame, second, hash}. Its frame may equal the frame count, since it describes
    // the store after that many steps: 5 here, where an event at 5 would be refused.
    r.hashes = {{0, 0, 0x0123456789abcdefull}, {5, 1, 0xffffffffffffffffull}};
    return r;
}

// Gives a float's bits for comparing. With these, NaN equals the same NaN and -0 differs from 0,
// the reverse of what == on floats says. The copy through memcpy is the defined way to read them.
std::uint32_t bits(float f) {
    std::uint32_t b;
    std::memcpy(&b, &f, sizeof b);
    return b;
}

TEST(ReplayFile, ReadsBackExactlyWhatWasWritten) {
    const Replay r = sample();
    std::string why;
    auto back = Replay::parse("a.replay", r.to_json(), &why);
    // Stops the test here on failure, since the lines below dereference the result. The size
    // checks further down are ASSERTs for the same reason: the loops index both lists.
    ASSERT_TRUE(back) << why;
    EXPECT_EQ(back->scene, r.scene);
    EXPECT_EQ(back->seed, r.seed);
    EXPECT_EQ(back->screen, r.screen);
    EXPECT_TRUE(back->insets == r.insets);
    EXPECT_EQ(back->device, r.device);
    ASSERT_EQ(back->store.size(), r.store.size());
    for (std::size_t i = 0; i < r.store.size(); ++i) {
        EXPECT_EQ(back->store[i].first, r.store[i].first);
        // The sample holds a NaN, so this passes only if StoreValue compares floats by their bits.
        EXPECT_TRUE(back->store[i].second == r.store[i].second) << r.store[i].first;
    }
    EXPECT_EQ(back->frames, r.frames);
    ASSERT_EQ(back->dt.size(), r.dt.size());
    for (std::size_t i = 0; i < r.dt.size(); ++i) {
        EXPECT_EQ(back->dt[i].first, r.dt[i].first);
        EXPECT_EQ(bits(back->dt[i].second), bits(r.dt[i].second));
    }
    ASSERT_EQ(back->events.size(), r.events.size());
    for (std::size_t i = 0; i < r.events.size(); ++i) {
        const auto &a = back->events[i], &b = r.events[i];
        EXPECT_EQ(a.frame, b.frame) << i;
        EXPECT_EQ(a.kind, b.kind) << i;
        // Screen and insets events belong to no finger, so their finger is not compared.
        if (b.kind != ReplayEvent::Kind::screen && b.kind != ReplayEvent::Kind::insets) {
            EXPECT_EQ(a.finger, b.finger) << i;
        }
        EXPECT_EQ(bits(a.position.x), bits(b.position.x)) << i;
        EXPECT_EQ(bits(a.position.y), bits(b.position.y)) << i;
        EXPECT_TRUE(a.insets == b.insets) << i;
    }
    ASSERT_EQ(back->hashes.size(), r.hashes.size());
    for (std::size_t i = 0; i < r.hashes.size(); ++i) {
        EXPECT_EQ(back->hashes[i].frame, r.hashes[i].frame);
        EXPECT_EQ(back->hashes[i].second, r.hashes[i].second);
        EXPECT_EQ(back->hashes[i].hash, r.hashes[i].hash);
    }
}

// One faulty file: either an edit made to the good sample or a whole text of its own. When edit is
// set, text is not used.
struct BadFile {
    const char* name;
    void (*edit)(json&);  // null: the text below instead
    const char* text;
    std::vector<std::string> message;  // all of these in the message, after the file's name
};

TEST(ReplayFile, FaultsNameTheFileAndTheField) {
    // Most numbers follow from the sample's 5 frames. Events may lie at 0 to 4, so 5 is one too
    // many, and a single run of 4 steps is one short. Moving event 2 to frame 0 puts it behind
    // event 1 at frame 1. 6000001 is one past the limit, and 4294967296 is 2^32. 1e12 goes in as a
    // double, so it is refused for its type and not for its size.
    const std::vector<BadFile> cases = {
        {"not JSON", nullptr, "{\"format\": \"laptown-replay\", \"version\": 1, \"ev", {"cut short"}},
        {"not an object", nullptr, "[1, 2]", {"expects a JSON object"}},
        {"another format", [](json& o) { o["format"] = "laptown-save"; }, nullptr,
         {"\"format\"", "expects \"laptown-replay\"", "\"laptown-save\""}},
        {"no format", [](json& o) { o.erase("format"); }, nullptr, {"\"format\"", "missing"}},
        {"a later version", [](json& o) { o["version"] = 2; }, nullptr, {"\"version\"", "is 2", "plays version 1"}},
        {"too many frames", [](json& o) { o["frames"] = 1e12; }, nullptr, {"\"frames\"", "expects an integer"}},
        {"frames past the most", [](json& o) { o["frames"] = 6000001; }, nullptr, {"\"frames\"", "6000000"}},
        {"steps short of the frames", [](json& o) { o["dt"] = json::array({json::array({4, 0.0166})}); }, nullptr,
         {"\"dt\"", "holds 4 frames", "says 5"}},
        {"a step of no time", [](json& o) { o["dt"][0][1] = 0; }, nullptr, {"\"dt\"[0][1]", "(0, 1]"}},
        {"events out of order", [](json& o) { o["events"][2][0] = 0; }, nullptr,
         {"\"events\"[2][0]", "frame 0 comes before frame 1 of the event ahead of it"}},
        {"an event before the first frame", [](json& o) { o["events"][0][0] = -1; }, nullptr,
         {"\"events\"[0][0]", "from 0 to 4"}},
        {"an event past the end", [](json& o) { o["events"][4][0] = 5; }, nullptr, {"\"events\"[4][0]", "from 0 to 4, got 5"}},
        {"an unknown event", [](json& o) { o["events"][0][1] = "jump"; }, nullptr, {"\"events\"[0][1]", "\"jump\""}},
        {"a finger event short of its position", [](json& o) { o["events"][0].erase(4); }, nullptr,
         {"\"events\"[0]", "[frame, kind, finger, x, y]"}},
        {"a position that is no number", [](json& o) { o["events"][0][3] = "left"; }, nullptr,
         {"\"events\"[0][3]", "expects a number"}},
        {"an integer past 32 bits", [](json& o) { o["store"]["Money"]["int"] = 4294967296ll; }, nullptr,
         {"\"store\".\"Money\"", "does not fit 32 bits"}},
        {"a value of no type", [](json& o) { o["store"]["Money"] = 5; }, nullptr, {"\"store\".\"Money\"", "{\"int\": n}"}},
        {"a hash that is no hash", [](json& o) { o["hashes"][0][2] = "12345"; }, nullptr,
         {"\"hashes\"[0][2]", "16 lower-case hex digits"}},
        {"a negative seed", [](json& o) { o["seed"] = -1; }, nullptr, {"\"seed\"", "0 or more"}},
        {"a device feature no front end has", [](json& o) { o["device"][1] = "camera"; }, nullptr,
         {"\"device\"[1]", "\"vibrate\", \"transfer\" or \"replay\"", "\"camera\""}},
        {"a screen of no size", [](json& o) { o["screen"] = json::array({0, 960}); }, nullptr, {"\"screen\"", "1 to 16384"}},
    };
    const json good = json::parse(sample().to_json());
    for (const auto& c : cases) {
        std::string text = c.text ? c.text : "";
        if (c.edit) {
            // Edits a copy, so that each case has just its own fault.
            json o = good;
            c.edit(o);
            text = o.dump();
        }
        std::string why;
        EXPECT_FALSE(Replay::parse("dir/bad.replay", text, &why)) << c.name;
        // Searching backwards from position 0 can match only at the very start, so this asks
        // whether the message begins with the file's name.
        EXPECT_EQ(why.rfind("dir/bad.replay: ", 0), 0u) << c.name << ": " << why;
        for (const auto& part : c.message) EXPECT_NE(why.find(part), std::string::npos) << c.name << ": " << why;
    }
}

// --- Recording and playback on worlds of their own ----------------------------------------------------

// A component that keeps, in the store, a count of the touches that began, a sum of their x
// positions and the frame of the last one, and draws on the random numbers every frame: a playback that lost an event, moved one,
// or was seeded otherwise ends on another store.
class TouchTally final : public Component {
public:
    void on_update() override {
        // A component has no world passed to it here; it takes the one that is current while it is
        // being updated.
        World& w = *World::current();
        Store& s = w.store();
        for (const Touch& t : w.input().touches())
            if (t.phase == TouchPhase::began) {
                s.set_int("began", s.get_int("began") + 1);
                s.set_float("x", s.get_float("x") + t.position.x);
                // Ties the store to the frame a touch began in: a touch that comes one frame late
                // leaves the same count and sum but another number here.
                s.set_int("lastBegan", static_cast<std::int32_t>(w.time().frame));
            }
        // The mask drops the top bit, so the value fits a non-negative 32-bit integer. One draw
        // per frame makes a different seed show from the first step on.
        s.set_int("draw", static_cast<std::int32_t>(w.random().next_u32() & 0x7fffffff));
        // Puts the screen width into the store, so that a lost or changed screen event alters the
        // hash.
        s.set_float("screen", w.input().screen_size().x);
    }
};

struct Played {
    Replay replay;
    // Hashed straight from the recorded world's store after the last step, to be held against the
    // last hash in the replay.
    std::uint64_t end_hash = 0;
};

// A world holding one TouchTally, stepped with the given steps and fed the given events (by the
// frame they come before).
struct TallyWorld {
    // Must stay declared before the world, which is built from a reference to it: members are made
    // in this order and destroyed in reverse.
    Store store;
    World world{store};
    explicit TallyWorld(std::uint64_t seed) {
        world.types().add<TouchTally>("TouchTally");
        world.random().reseed(seed);
    }
    // Kept apart from the constructor because the start store, the recorder and the screen size
    // have to be in place before the object exists.
    void build() {
        Object* o = world.create_object("Tally");
        world.add_component<TouchTally>(*o);
    }
};

TEST(ReplayPlayback, ReachesTheRecordedStoreAndNamesTheFirstFrameThatParts) {
    Played played;
    {
        TallyWorld w(7);
        // Set before the recorder is made, so it belongs to the recorded start store. A playback
        // that began from an empty store would part at once.
        w.store.set_int("began", 100);
        // The same 7 seeds the world and goes to the recorder, because playback seeds its world
        // from the replay.
        ReplayRecorder recorder(w.world, 0, 7);
        w.build();
        for (int f = 0; f < 200; ++f) {
            Input& in = w.world.input();
            // Input given when f is 10 comes before that step, so the touch begins in the world's
            // frame 11.
            if (f == 10) in.finger_down(0, {10.0f, 20.0f});
            if (f == 12) in.finger_move(0, {15.0f, 20.0f});
            if (f == 13) in.finger_up(0, {15.0f, 20.0f});
            if (f == 70) in.finger_move(4, {1.0f, 1.0f});  // no such finger: not kept
            if (f == 90) in.set_screen_size({720.0f, 1280.0f});
            // A whole tap between two steps: it must still count as a touch that began.
            if (f == 130) {
                in.finger_down(1, {300.0f, 5.0f});
                in.finger_up(1, {300.0f, 5.0f});
            }
            const float dt = f < 100 ? 1.0f / 60.0f : 1.0f / 30.0f;
            // The order matters: input first, then before_step, the step itself with the same dt,
            // and after_step once the store has changed.
            recorder.before_step(dt);
            w.world.step(dt);
            recorder.after_step();
        }
        played.replay = recorder.finish();
        played.end_hash = store_hash(w.store);
        // 100 from the start store plus the touches at 10 and 130.
        EXPECT_EQ(w.store.get_int("began"), 102);
    }
    const Replay& r = played.replay;
    EXPECT_EQ(r.frames, 200);
    ASSERT_EQ(r.dt.size(), 2u) << "two runs of steps";
    EXPECT_EQ(r.dt[0].first, 100);
    EXPECT_EQ(r.events.size(), 6u) << "down, move, up, the screen, and the tap's down and up";
    // The first hash is of the store before any step, which lets playback check its start.
    EXPECT_EQ(r.hashes.front().frame, 0);
    EXPECT_EQ(r.hashes.back().frame, 200);
    EXPECT_EQ(r.hashes.back().hash, played.end_hash);

    // Played back from the file's text, as the tool does: every hash matches.
    auto play = [](const Replay& replay) -> std::optional<ReplayPlayer::Mismatch> {
        TallyWorld w(replay.seed);
        load_replay_store(replay, w.store);
        w.world.input().set_screen_size(replay.screen);
        w.build();
        ReplayPlayer player(replay, w.world);
        if (auto m = player.check_start()) return m;
        while (!player.done()) {
            // before_step hands over the dt recorded for this frame, so the playback does not
            // depend on real time.
            w.world.step(player.before_step());
            if (auto m = player.after_step()) return m;
        }
        return std::nullopt;
    };
    std::string why;
    auto text = Replay::parse("t", r.to_json(), &why);
    ASSERT_TRUE(text) << why;
    EXPECT_FALSE(play(*text));

    struct Tamper {
        const char* name;
        void (*edit)(Replay&);
        // Where the mismatch must be reported: at the first hash after the change shows in the
        // store, which is usually later than the change itself.
        long long frame, second;
    };
    // The second starts at 60 steps of 1/60 s. Another 40 reach 1.667 s at frame 100, and 10 of
    // 1/30 s complete 2 s at 110; from there a second takes 30 frames. The screen event comes
    // before frame 90, so the hash at 60 still matches and 110 is the first to differ. A wrong
    // seed passes the start check, because nothing has been drawn yet, and shows at 60.
    const std::vector<Tamper> tampers = {
        {"the start store", [](Replay& t) { t.store[0].second.i = 99; }, 0, 0},
        // 100 steps of 1/60 s and then of 1/30 s: the seconds begin at frames 60, 110, 140, 170 and
        // 200. The tap that came before frame 130 begins in the frame that ends at 131.
        {"a tap moved a frame", [](Replay& t) { t.events[4].frame = t.events[5].frame = 131; }, 140, 3},
        {"a tap moved past a second", [](Replay& t) { t.events[4].frame = t.events[5].frame = 181; }, 140, 3},
        {"a tap lost", [](Replay& t) { t.events.resize(4); }, 140, 3},
        {"a drag moved a frame", [](Replay& t) { t.events[0].frame = 11; }, 60, 1},
        {"another screen", [](Replay& t) { t.events[3].position.x = 721.0f; }, 110, 2},
        {"another seed", [](Replay& t) { t.seed = 8; }, 60, 1},
    };
    for (const auto& t : tampers) {
        Replay changed = r;
        t.edit(changed);
        auto m = play(changed);
        ASSERT_TRUE(m) << t.name;
        EXPECT_EQ(m->frame, t.frame) << t.name;
        EXPECT_EQ(m->second, t.second) << t.name;
    }
}

}  // namespace
}  // namespace lt::replay_test

namespace lt::replay_test {
namespace {

// The page's settings panel has a row for each feature of its device; a playback elsewhere offers the
// same ones (doing nothing), so that the recorded taps land on the same rows.
TEST(ReplayDevice, APlaybackOffersWhatTheRecordingDeviceOffered) {
    Replay recorded;
    {
        TallyWorld w(1);
        install_device(w.world);
        Device& d = *w.world.system<Device>();
        // An output that is set is what makes the feature count as offered; an empty function is
        // enough. The transfer outputs stay unset.
        d.vibrate_output = [](int) {};
        d.replay_output = [] {};
        ReplayRecorder recorder(w.world, 0, 1);
        w.world.step(1.0f / 60.0f);
        recorded = recorder.finish();
    }
    EXPECT_EQ(recorded.device, (std::vector<std::string>{"vibrate", "replay"}));

    TallyWorld playback(1);
    install_device(playback.world);
    // Needs the device installed first. It offers the recorded features on a world where no output
    // was set by hand.
    offer_recorded_device(recorded, playback.world);
    const Device& d = *playback.world.system<Device>();
    EXPECT_TRUE(d.can_vibrate());
    EXPECT_TRUE(d.can_save_replay());
    EXPECT_FALSE(d.can_transfer_progress()) << "the recording device had no progress transfer";

    TallyWorld plain(1);
    ReplayRecorder none(plain.world, 0, 1);
    EXPECT_TRUE(none.finish().device.empty()) << "a world without a device records none";
}

}  // namespace
}  // namespace lt::replay_test
