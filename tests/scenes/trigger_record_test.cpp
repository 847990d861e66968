// Each shipped level played for a minute or more by a scripted player, recorded frame by frame: every
// trigger enter and leave a component that implements it hears (with both objects and their layers)
// and every change of the progress store. The record must equal the one kept in
// tests/golden/data/triggers/, so a change to the physics (its broad phase, its layers, the
// components it calls) that moves a single trigger by a single frame shows here.
//
// Pairs that the project's layer rules (scenes/physics.json) do not test are dropped from the kept
// record before comparing: leaving them out must change nothing else, which the rest of the record
// (the store, every other trigger) shows. The kept records are made with no rules file (every layer
// tests every layer): LT_UPDATE_TRIGGERS=1 with scenes/physics.json moved aside writes them again; do
// it only after a change that is meant to change play (a longer road, a new gate), and read the diff.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/physics/physics.h"
#include "engine/ui/controls.h"
#include "engine/ui/press.h"
#include "engine/core/text.h"
#include "tests/scenes/shipped_level.h"

namespace game {
namespace {

constexpr float kDt = 1.0f / 60.0f;

std::string value_text(const lt::StoreValue& v) {
    return v.type == lt::StoreType::integer ? std::to_string(v.i) : lt::shortest_float(v.f) + "f";
}

struct Recording : ShippedLevel {
    std::vector<std::string> lines;

    template <class Prepare>
    Recording(int build_index, Prepare prepare) : ShippedLevel(build_index, prepare) {
        store.take_changes();
        lt::physics(*world)->set_trigger_trace([this](lt::TriggerCallbacks callback, lt::Component& receiver,
                                                      lt::Collider& other) {
            if (callback == lt::kTriggerStay) return;
            const lt::Object& a = receiver.object();
            const lt::Object& b = other.object();
            std::ostringstream line;
            line << world->time().frame << (callback == lt::kTriggerEnter ? " enter " : " leave ") << a.path() << "#"
                 << number_of(a) << " " << receiver.type().name << " <- " << b.path() << "#" << number_of(b) << " "
                 << layer_name(a.layer()) << "/" << layer_name(b.layer());
            lines.push_back(line.str());
        });
    }

    // An object by its path and, among the objects that have had that path, the order in which the
    // record first met it: spawned copies share a path, and they come in the same order every run,
    // while an object added elsewhere in the scene leaves every other number as it was.
    std::size_t number_of(const lt::Object& o) {
        std::vector<std::uint64_t>& seen = met_[o.path()];
        for (std::size_t i = 0; i < seen.size(); ++i)
            if (seen[i] == o.serial()) return i + 1;
        seen.push_back(o.serial());
        return seen.size();
    }
    std::map<std::string, std::vector<std::uint64_t>> met_;

    std::string layer_name(int layer) const {
        const std::string& n = world->layers().name(layer);
        return n.empty() ? std::to_string(layer) : n;
    }

    // One frame, then the store's changes of that frame.
    void frame() {
        world->step(kDt);
        for (const auto& [key, value] : store.take_changes().written)
            lines.push_back(std::to_string(world->time().frame) + " store " + key + "=" + value_text(value));
    }
    void frames(float seconds) {
        for (int f = 0; f < static_cast<int>(seconds / kDt + 0.5f); ++f) frame();
    }
    double now() const { return world->time().now; }

    bool usable(const std::string& path) {
        const lt::Object* o = world->find_path(path);
        const lt::Button* b = o ? o->get_component<lt::Button>() : nullptr;
        return b && o->active_in_hierarchy() && b->interactable;
    }
    void press_now(const std::string& path) {
        std::string why;
        ASSERT_EQ(lt::press(*world, path, &why), lt::PressResult::tapped) << why;
    }
    void touch(lt::vec2 at) {
        world->input().finger_down(0, at);
        frame();
        world->input().finger_up(0, at);
    }
    // Holds the stick toward the ground point until the avatar has walked that far. The park's
    // cameras look along world -Z: screen right is world -X, screen up world -Z.
    void walk_to(lt::vec3 target) {
        constexpr lt::vec2 kStick{540.0f, 1300.0f};
        constexpr float kSpeed = 4.0f;
        const lt::vec3 from = world->find_path("Avatar")->transform().position();
        const lt::vec2 way{-(target.x - from.x), target.z - from.z};
        const float distance = std::sqrt(way.x * way.x + way.y * way.y);
        if (distance < 1e-3f) return;
        world->input().finger_down(0, kStick);
        frame();
        for (int i = 1; i <= 5; ++i) {
            world->input().finger_move(0, kStick + way / distance * (120.0f * static_cast<float>(i) / 5.0f));
            frame();
        }
        frames(distance / kSpeed);
        world->input().finger_up(0, kStick + way / distance * 120.0f);
        frame();
    }
    // Twice a second presses the first usable button of the list; taps the town once a second.
    void play_bar(const std::vector<std::string>& bar, float seconds, bool tap_town) {
        const double end = now() + seconds;
        double next_press = now() + 0.5, next_tap = now() + 0.25;
        while (now() < end) {
            if (now() >= next_press) {
                next_press += 0.5;
                for (const std::string& b : bar)
                    if (usable(b)) {
                        press_now(b);
                        break;
                    }
            }
            if (tap_town && now() >= next_tap) {
                next_tap += 1.0;
                touch({540.0f, 900.0f});
            }
            frame();
        }
    }
};

std::string record_path(const std::string& name) {
    return std::string(LT_SOURCE_DIR) + "/tests/golden/data/triggers/" + name + ".txt";
}

std::vector<std::string> read_lines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> out;
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// A kept trigger line whose two layers the matrix no longer pairs is one the physics now skips.
bool still_tested(lt::World& world, const std::string& line) {
    if (line.find(" store ") != std::string::npos) return true;
    const std::string layers = line.substr(line.rfind(' ') + 1);
    const std::size_t slash = layers.find('/');
    const auto a = world.layers().find(layers.substr(0, slash));
    const auto b = world.layers().find(layers.substr(slash + 1));
    return !a || !b || world.layers().tests(*a, *b);
}

void compare_with_kept(Recording& run, const std::string& name) {
    const std::string path = record_path(name);
    if (const char* update = std::getenv("LT_UPDATE_TRIGGERS"); update && std::string(update) == "1") {
        std::ofstream out(path);
        for (const std::string& l : run.lines) out << l << "\n";
        GTEST_SKIP() << "wrote " << path;
    }
    std::vector<std::string> kept = read_lines(path);
    ASSERT_FALSE(kept.empty()) << "no record at " << path << " (LT_UPDATE_TRIGGERS=1 writes it)";
    std::erase_if(kept, [&](const std::string& l) { return !still_tested(*run.world, l); });
    std::size_t i = 0;
    while (i < kept.size() && i < run.lines.size() && kept[i] == run.lines[i]) ++i;
    if (i == kept.size() && i == run.lines.size()) return;
    ADD_FAILURE() << name << ": the run departs from the kept record at line " << i + 1 << "\n  kept: "
                  << (i < kept.size() ? kept[i] : "(end)") << "\n  now:  " << (i < run.lines.size() ? run.lines[i] : "(end)")
                  << "\n(" << kept.size() << " kept lines, " << run.lines.size() << " now)";
}

TEST(TriggerRecord, TheParkWalkedToARideServedThenToTheSnackBar) {
    Recording t(1, [](lt::Store&) {});
    t.frames(0.5f);
    t.touch({540.0f, 700.0f});
    t.walk_to({2.6f, 0.0f, 0.8f});
    t.frames(1.5f);
    t.walk_to({3.2f, 0.0f, -1.0f});
    t.play_bar({"RideMenu/BottomBar/addClicker", "RideMenu/BottomBar/increasePrice"}, 45.0f, true);
    t.press_now("RideTop/Leave");
    t.frames(1.0f);
    t.walk_to({0.0f, 0.0f, 5.0f});
    t.walk_to({-3.0f, 0.0f, 5.0f});
    t.frames(5.0f);
    t.walk_to({-3.0f, 0.0f, 9.0f});
    t.frames(5.0f);
    compare_with_kept(t, "level1");
}

TEST(TriggerRecord, TheVehicleLevelBoughtAndMergedFromTheGrant) {
    Recording t(2, [](lt::Store& s) {
        s.set_int("Money", 1200);
        s.set_int("Level", 2);
        s.set_int("TimesLaunched", 1);
    });
    t.play_bar({"Canvas/BottomBar/mergeCars", "Canvas/BottomBar/addIncome", "Canvas/BottomBar/addCar"}, 90.0f, true);
    compare_with_kept(t, "level2");
}

TEST(TriggerRecord, TheTownBoughtAndMergedFromANewGame) {
    Recording t(3, [](lt::Store&) {});
    t.play_bar({"Canvas/BottomBar/mergeCars", "Canvas/BottomBar/addIncome", "Canvas/BottomBar/addCar"}, 90.0f, true);
    compare_with_kept(t, "level3");
}

// Relaunches with a stored fleet of every tier on the last road and every gate open: the release
// chain fills the spawn zone, and vehicles of all five tiers queue behind each other.
void stored_fleet(lt::Store& s, int path) {
    s.set_int("FirstTime", 1);
    s.set_int("Level", 2);
    const int counts[5] = {8, 4, 3, 2, 1};
    for (int tier = 0; tier < 5; ++tier) s.set_int(std::string(kTierTags[static_cast<std::size_t>(tier)]), counts[tier]);
    s.set_int("CurrentPath", path);
    s.set_int("CurrentIncome", 6);
    for (const char* key : {"Checkout01", "Checkout02", "Checkout03"}) s.set_float(key, 3.0f);
    for (const char* key : {"CurrentLevelF", "CurrentLevelH", "CurrentLevelP", "CustomerCapacity01",
                            "CustomerCapacity02", "CustomerCapacity03"})
        s.set_int(key, 2);
}

TEST(TriggerRecord, TheVehicleLevelRelaunchedWithAFleetOfEveryTier) {
    Recording t(2, [](lt::Store& s) { stored_fleet(s, 2); });
    t.play_bar({}, 30.0f, true);
    compare_with_kept(t, "level2-fleet");
}

TEST(TriggerRecord, TheTownRelaunchedWithAFleetOfEveryTier) {
    Recording t(3, [](lt::Store& s) { stored_fleet(s, 0); });
    t.play_bar({}, 30.0f, true);
    compare_with_kept(t, "level3-fleet");
}

}  // namespace
}  // namespace game
