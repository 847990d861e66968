// The fleet frame: N vehicles of level 2 running laps past seven money gates, with the fleet manager,
// the wallet and the physics, stepped through the game's own frame.
//
// BM_FleetFrame/vehicles:N/road:peer lays the road out as the Godot peer in shared/peers/godot-idle
// does (a rounded rectangle 60 x 30 with corners of radius 3, 174.8 units, gates at 14.5 + k L / 7);
// road:stretched is that loop scaled by N / 1000, so the vehicles stand as far apart at every N as
// the peer's 1000 do (what the cost per vehicle should stay at); road:shipped takes road 0, its gates
// and its spawn zone from scenes/level2.json as they ship (a fixed length, ever more crowded).
// Vehicle i starts at i L / N with tier i % 5 + 1, all seven gates open. One iteration is one frame
// (frames 2..F; F is LT_FLEET_FRAMES, 600 unless set). Counters:
//   pairs           trigger pairs touching after the last physics step
//   tested          shape tests the last physics step made
//   first_step_ms   frame 2, the one that runs the first physics step
//   rss_mib         the process's peak resident set so far
//   money           what the gates paid
//   expected_money  what the gates should have paid, from each vehicle's travel between the first
//                   and the last physics step and the gate windows found on the road by geometry
//                   alone (a box test of our own, not the physics); `money` must equal it.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/assets.h"
#include "engine/host/host.h"
#include "engine/path/bezier_path.h"
#include "engine/path/path_creator.h"
#include "engine/physics/physics.h"
#include "engine/world/scene_loader.h"
#include "engine/world/scene_manager.h"
#include "game/flow/game_manager.h"
#include "game/flow/load_scene.h"
#include "game/flow/score_manager.h"
#include "game/flow/sound_manager.h"
#include "game/paths/path_follower.h"
#include "game/register_game.h"
#include "game/vehicles/car_manager.h"

namespace {

using json = nlohmann::json;
using lt::vec3;

constexpr float kDt = 1.0f / 60.0f;
constexpr int kGates = 7;
constexpr std::array<int, 5> kPay = {1, 5, 25, 125, 625};

enum class Road { peer, stretched, shipped };

const char* road_name(Road road) {
    switch (road) {
        case Road::peer: return "peer";
        case Road::stretched: return "stretched";
        case Road::shipped: return "shipped";
    }
    return "?";
}

int frames_to_run() {
    if (const char* f = std::getenv("LT_FLEET_FRAMES")) return std::max(3, std::atoi(f));
    return 600;
}

json vec_json(vec3 v) { return json::array({v.x, v.y, v.z}); }

// The peer's loop: four straights with their handles at a third and two thirds, joined by the usual
// cubic quarter circles; `scale` stretches all of it.
lt::BezierPath peer_loop(float scale, std::vector<vec3>& anchors, std::vector<vec3>& controls) {
    const float kHalfX = 30.0f * scale, kHalfZ = 15.0f * scale, kRadius = 3.0f * scale;
    const float k = 0.5522847498f * kRadius;
    const vec3 dirs[4] = {{1, 0, 0}, {0, 0, 1}, {-1, 0, 0}, {0, 0, -1}};
    const float straight[4] = {2 * kHalfX - 2 * kRadius, 2 * kHalfZ - 2 * kRadius, 2 * kHalfX - 2 * kRadius,
                               2 * kHalfZ - 2 * kRadius};
    vec3 p(-kHalfX + kRadius, 0, -kHalfZ);
    anchors.clear();
    controls.clear();
    for (int i = 0; i < 4; ++i) {
        const vec3 d = dirs[i], dn = dirs[(i + 1) % 4];
        const vec3 end = p + d * straight[i];
        anchors.push_back(p);
        controls.push_back(p + d * (straight[i] / 3.0f));
        controls.push_back(end - d * (straight[i] / 3.0f));
        anchors.push_back(end);
        const vec3 next = end + d * kRadius + dn * kRadius;
        controls.push_back(end + d * k);
        controls.push_back(next - dn * k);
        p = next;
    }
    return lt::BezierPath(anchors, controls, true);
}

json read_json(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    std::stringstream text;
    text << in.rdbuf();
    return json::parse(text.str());
}

const json& child_named(const json& list, const std::string& name, const std::string& where) {
    for (const json& o : list)
        if (o.value("name", "") == name) return o;
    throw std::runtime_error(where + ": no object " + name);
}

// The scene: the fleet manager wired to the road and the gates, the wallet with its labels, the star
// icon the gates pulse, the avatar record the manager reads its stage from, and the parent of the
// vehicles. Everything the manager's menu would point at is left out (null).
std::string fleet_scene(Road road, int vehicles) {
    json objects = json::array();
    json manager = {
        {"type", "CarManager"},
        {"Menus", json::array({nullptr, nullptr, nullptr, nullptr, nullptr})},
        {"MainMenu2Elements", json::array({nullptr, nullptr, nullptr})},
        {"Menus2", json::array({nullptr, nullptr, nullptr})},
        {"CarsParent", "Cars"},
        {"CarPrefab", json::array({"Level2CarTier1", "Level2CarTier2", "Level2CarTier3", "CarTier4", "CarTier5"})},
        {"CarObjs", json::array({"Level2CarBody2", "Level2CarBody3"})},
        {"Paths", json::array({"Road", "Road", "Road"})},
        {"Levels", json::array({nullptr, nullptr, nullptr})},
        {"MoneyPoints", json::array({"Gates/Gate1", "Gates/Gate2", "Gates/Gate3", "Gates/Gate4", "Gates/Gate5",
                                     "Gates/Gate6", "Gates/Gate7"})},
        {"Queues", json::array({nullptr, nullptr, nullptr})},
    };
    objects.push_back({{"name", "CarManager"}, {"components", json::array({manager})}});
    objects.push_back({{"name", "Player"}, {"tag", "Player"}, {"components", json::array({{{"type", "PlayerController"}}})}});
    objects.push_back({{"name", "Wallet"},
                       {"components", json::array({{{"type", "ScoreManager"},
                                                    {"scoreText", "Canvas/ScoreText"},
                                                    {"moneyinSecText", "Canvas/MoneyRate"}}})}});
    objects.push_back(
        {{"name", "Canvas"},
         {"children",
          json::array({{{"name", "StarCoin"},
                        {"components", json::array({{{"type", "Animator"}},
                                                    {{"type", "StarCoinManager"}, {"StarImgAnim", "Canvas/StarCoin"}}})}},
                       {{"name", "ScoreText"}, {"components", json::array({{{"type", "Text"}}})}},
                       {{"name", "MoneyRate"}, {"components", json::array({{{"type", "Text"}}})}}})}});

    if (road != Road::shipped) {
        const float scale = road == Road::peer ? 1.0f : static_cast<float>(vehicles) / 1000.0f;
        std::vector<vec3> anchors, controls;
        const lt::BezierPath path = peer_loop(scale, anchors, controls);
        json a = json::array(), c = json::array();
        for (vec3 v : anchors) a.push_back(vec_json(v));
        for (vec3 v : controls) c.push_back(vec_json(v));
        objects.push_back({{"name", "Road"},
                           {"components", json::array({{{"type", "PathCreator"},
                                                        {"anchors", a},
                                                        {"controls", c},
                                                        {"auto_controls", false},
                                                        {"closed", true}}})}});
        // Each gate stands across the road, its thin side along it, as level 2's gates do.
        json gates = json::array();
        const float length = path.length();
        for (int g = 0; g < kGates; ++g) {
            const float at = std::fmod(14.5f * scale + static_cast<float>(g) * length / kGates, length);
            vec3 point, direction;
            path.sample_at_distance(at, lt::EndOfPath::loop, point, direction);
            const float yaw = std::atan2(-direction.z, direction.x) * 57.29577951f;
            gates.push_back({{"template", "GateMoney"},
                             {"name", "Gate" + std::to_string(g + 1)},
                             {"position", vec_json(point)},
                             {"rotation", json::array({0, yaw, 0})},
                             {"overrides", json::array({{{"type", "MoneyCol"}, {"starManager", "Canvas/StarCoin"}}})}});
        }
        objects.push_back({{"name", "Gates"}, {"children", gates}});
    } else {
        const json level = read_json(std::string(LT_SOURCE_DIR) + "/scenes/level2.json");
        const json& roots = level.at("objects");
        json road0 = child_named(child_named(roots, "Roads", "level2.json").at("children"), "Road0", "level2.json/Roads");
        road0["name"] = "Road";
        objects.push_back(road0);
        objects.push_back(child_named(roots, "Gates", "level2.json"));
        objects.push_back(child_named(roots, "SpawnZone", "level2.json"));
    }
    objects.push_back({{"name", "Cars"}});
    return json({{"scene", "fleet"}, {"objects", objects}}).dump();
}

// --- Geometry of our own for the expected money ---------------------------------------------------

struct Box {
    vec3 centre;
    glm::mat3 axes;  // unit columns
    vec3 half;
};

// Separating axes of two boxes: their faces and the cross products of their edges.
bool boxes_overlap(const Box& a, const Box& b) {
    const vec3 d = b.centre - a.centre;
    auto separated = [&](vec3 axis) {
        const float len2 = glm::dot(axis, axis);
        if (len2 < 1e-10f) return false;
        float ra = 0.0f, rb = 0.0f;
        for (int i = 0; i < 3; ++i) {
            ra += a.half[i] * std::fabs(glm::dot(a.axes[i], axis));
            rb += b.half[i] * std::fabs(glm::dot(b.axes[i], axis));
        }
        return std::fabs(glm::dot(d, axis)) > ra + rb;
    };
    for (int i = 0; i < 3; ++i)
        if (separated(a.axes[i]) || separated(b.axes[i])) return false;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            if (separated(glm::cross(a.axes[i], b.axes[j]))) return false;
    return true;
}

Box box_of(const lt::BoxCollider& c, vec3 position, lt::quat rotation) {
    const glm::mat3 axes = glm::mat3_cast(rotation);
    return {position + axes * c.center, axes, glm::abs(c.size) * 0.5f};
}

// Where along the road a vehicle's box touches a gate's: [begin, begin + width), begin in [0, length).
struct Window {
    double begin;
    double width;
};

std::vector<Window> gate_windows(const lt::PathCreator& road, const lt::BoxCollider& vehicle, const Box& gate) {
    const float length = road.length();
    auto inside = [&](double s) {
        const auto f = static_cast<float>(s);
        return boxes_overlap(box_of(vehicle, road.point_at_distance(f), road.rotation_at_distance(f)), gate);
    };
    auto edge = [&](double out, double in) {
        for (int i = 0; i < 50; ++i) {
            const double mid = 0.5 * (out + in);
            (inside(mid) ? in : out) = mid;
        }
        return in;
    };
    constexpr double kScan = 0.01;
    const int samples = static_cast<int>(std::ceil(length / kScan));
    std::vector<char> in(static_cast<std::size_t>(samples));
    for (int i = 0; i < samples; ++i) in[static_cast<std::size_t>(i)] = inside(i * kScan);
    std::vector<Window> windows;
    for (int i = 0; i < samples; ++i) {
        const int prev = (i + samples - 1) % samples;
        if (!in[static_cast<std::size_t>(i)] || in[static_cast<std::size_t>(prev)]) continue;
        const double begin = edge(i == 0 ? -kScan : (i - 1) * kScan, i * kScan);
        int j = i;
        while (in[static_cast<std::size_t>(j % samples)] && j < i + samples) ++j;
        const double end = edge(j * kScan, (j - 1) * kScan);
        double b = std::fmod(begin, static_cast<double>(length));
        if (b < 0) b += length;
        windows.push_back({b, end - begin});
    }
    return windows;
}

// Entries of one vehicle into one window between the distances seen by the first and the last
// physics step: one when it already stood inside at the first, one for every start of the window it
// passed after that.
int entries(double first, double last, const Window& w, double length) {
    const double inside_at_first = std::fmod(std::fmod(first - w.begin, length) + length, length);
    int n = inside_at_first > 0.0 && inside_at_first < w.width ? 1 : 0;
    n += static_cast<int>(std::floor((last - w.begin) / length) - std::floor((first - w.begin) / length));
    return n;
}

double peak_rss_mib() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_maxrss) / 1024.0;
}

// --- The run --------------------------------------------------------------------------------------

struct Fleet {
    lt::Store store;
    std::unique_ptr<lt::World> world;
    lt::Physics* physics = nullptr;
    lt::PathCreator* road = nullptr;
    std::vector<game::PathFollowerBase*> followers;
    std::vector<int> tiers;
    std::vector<double> first;  // distance of each vehicle at the first physics step

    Fleet(int vehicles, Road which) : world(std::make_unique<lt::World>(store)) {
        game::ScoreManager::intance = nullptr;
        game::SoundManager::instance = nullptr;
        game::GameManager::intance = nullptr;
        game::LoadScene::intance = nullptr;
        lt::install_game(*world, lt::GameModule{&game::register_game_types});
        // A game that has run before: no seeding, nothing in the stored fleet to release, every gate open.
        store.set_int("FirstTime", 1);
        store.set_int("Level", 1);
        store.set_int("CurrentIncome", 6);
        store.set_int("Money", 0);

        // The project's layer rules come with the build list, as in the game.
        auto assets = std::make_shared<lt::Assets>(LT_SOURCE_DIR);
        world->scenes().set_assets(assets);
        std::string why;
        if (!world->scenes().read_build_list(&why)) throw std::runtime_error(why);
        lt::SceneLoad load = lt::parse_scene_text(*assets, "fleet.json", fleet_scene(which, vehicles), world->types(), world->layers());
        if (!load.data) throw std::runtime_error(load.errors.empty() ? "fleet scene" : load.errors.front());
        world->set_active_scene(lt::instantiate_scene(*world, *load.data, 1));
        lt::go_live(*world, *world->active_scene());
        physics = lt::physics(*world);

        auto* manager = world->find_first<game::CarManager>();
        road = world->find("Road")->get_component<lt::PathCreator>();
        lt::Object* cars = world->find("Cars");
        const float length = road->length();
        followers.reserve(static_cast<std::size_t>(vehicles));
        for (int i = 0; i < vehicles; ++i) {
            const int tier = i % 5 + 1;
            const float at = static_cast<float>(i) * length / static_cast<float>(vehicles);
            lt::Object* car = world->spawn(manager->CarPrefab[static_cast<std::size_t>(tier - 1)].get(),
                                           road->point_at_distance(at), road->rotation_at_distance(at), cars);
            auto* follower = car->get_component<game::PathFollowerBase>();
            follower->followedPath = road;
            follower->set_distance_travelled(at);
            followers.push_back(follower);
            tiers.push_back(tier);
        }
        // Frame 1 starts everything; the physics steps first in frame 2.
        world->step(kDt);
        for (const auto* f : followers) first.push_back(f->distance_travelled());
    }

    bool next_frame_steps_physics() const {
        return world->time().fixed_accumulator + static_cast<double>(kDt) >= static_cast<double>(lt::Time::kFixedStep);
    }

    // Runs on to the next frame that steps the physics and through it, so the last step's view of
    // every vehicle is known; returns the money expected by then.
    std::int64_t finish_and_expect() {
        while (!next_frame_steps_physics()) world->step(kDt);
        std::vector<double> last;
        for (const auto* f : followers) last.push_back(f->distance_travelled());
        world->step(kDt);

        const double length = road->length();
        std::array<std::vector<Window>, 5> windows;  // by tier, over every gate
        std::array<const lt::BoxCollider*, 5> shapes{};
        for (std::size_t i = 0; i < followers.size() && i < 5; ++i)
            for (lt::Component* c : followers[i]->object().components())
                if (auto* box = dynamic_cast<lt::BoxCollider*>(c); box && !box->is_trigger) shapes[i] = box;
        for (lt::Object* gate : world->find_with_tag("Income")) {
            const auto* gate_box = gate->get_component<lt::BoxCollider>();
            const Box g = box_of(*gate_box, gate->transform().position(), gate->transform().rotation());
            for (std::size_t t = 0; t < 5; ++t)
                if (shapes[t])
                    for (const Window& w : gate_windows(*road, *shapes[t], g)) windows[t].push_back(w);
        }
        std::int64_t money = 0;
        for (std::size_t v = 0; v < followers.size(); ++v) {
            const auto t = static_cast<std::size_t>(tiers[v] - 1);
            for (const Window& w : windows[t]) money += kPay[t] * entries(first[v], last[v], w, length);
        }
        return money;
    }
};

void BM_FleetFrame(benchmark::State& state, int vehicles, Road road) {
    Fleet fleet(vehicles, road);
    double first_step_ms = 0.0;
    bool first = true;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        fleet.world->step(kDt);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - t0;
        state.SetIterationTime(took.count());
        if (first) first_step_ms = took.count() * 1e3;
        first = false;
    }
    state.counters["pairs"] = static_cast<double>(fleet.physics->pair_count());
    state.counters["tested"] = static_cast<double>(fleet.physics->pairs_tested());
    state.counters["first_step_ms"] = first_step_ms;
    state.counters["rss_mib"] = peak_rss_mib();
    const std::int64_t expected = fleet.finish_and_expect();
    state.counters["money"] = static_cast<double>(fleet.store.get_int("Money"));
    state.counters["expected_money"] = static_cast<double>(expected);
    if (fleet.store.get_int("Money") != expected) state.SkipWithError("the gates paid other than the vehicles' travel says");
}

// The peer's three sizes; doublings at the peer's spacing of 1000; the shipped road from light to
// jammed, with one doubling at the top.
const int kRegistered = [] {
    const int frames = frames_to_run();
    const std::pair<Road, std::vector<int>> rows[] = {
        {Road::peer, {100, 1000, 10000}},
        {Road::stretched, {1000, 2000, 4000, 8000, 16000}},
        {Road::shipped, {100, 1000, 10000, 20000}},
    };
    for (const auto& [road, sizes] : rows)
        for (int n : sizes) {
            const std::string name = "BM_FleetFrame/vehicles:" + std::to_string(n) + "/road:" + road_name(road);
            benchmark::RegisterBenchmark(name.c_str(), BM_FleetFrame, n, road)
                ->Iterations(frames - 1)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond);
        }
    return 0;
}();

}  // namespace
