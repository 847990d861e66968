// The bots and the world they play in: each run boots one level as the game does, steps it at a
// fixed frame time with no renderer and no sound device, and lets a bot act between the frames with
// fingers on the screen only (presses, taps, the stick).
#include <time.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/laptown-balance/balance.h"
#include "engine/core/assets.h"
#include "engine/host/host.h"
#include "engine/look/camera.h"
#include "engine/store/store.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphics.h"
#include "engine/ui/press.h"
#include "engine/world/scene_manager.h"
#include "engine/world/world.h"
#include "game/avatar/player_controller.h"
#include "game/base/manager_support.h"
#include "game/base/store_keys.h"
#include "game/register_game.h"

namespace balance {

namespace keys = game::keys;

const char* name_of(Strategy s) {
    switch (s) {
        case Strategy::greedy: return "greedy";
        case Strategy::saver: return "saver";
        case Strategy::tapper: return "tapper";
        case Strategy::casual: return "casual";
        case Strategy::walker: return "walker";
    }
    return "?";
}

std::vector<Strategy> all_strategies() {
    return {Strategy::greedy, Strategy::saver, Strategy::tapper, Strategy::casual, Strategy::walker};
}

bool strategy_named(const std::string& name, Strategy* out) {
    for (Strategy s : all_strategies())
        if (name == name_of(s)) {
            *out = s;
            return true;
        }
    return false;
}

std::vector<std::string> milestone_names(int level) {
    std::vector<std::string> m = {"first purchase", "first merge"};
    if (level == 1)
        for (const char* r : {"ride 1", "ride 2", "ride 3"}) m.emplace_back(r);
    if (level == 2)
        for (const char* r : {"road 2", "road 3"}) m.emplace_back(r);
    if (level == 3)
        for (const char* s : {"stage 2", "stage 3", "stage 4", "stage 5"}) m.emplace_back(s);
    if (level != 1) m.emplace_back("finish");  // the towns' truck ending; the park has none
    m.emplace_back("next map");
    return m;
}

namespace {

double cpu_seconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// A level as a new player finds it: the first launch's grant (money and the truck points' prices)
// and the stored level, as the boot scene leaves the store for the level it opens.
void new_player(lt::Store& store, int level) {
    keys::Level.set(store, level);
    keys::TimesLaunched.set(store, 1);
    keys::Money.set(store, 1200);
    for (const auto& k : keys::NewTruck) k.set(store, 1000);
}

struct Game {
    std::unique_ptr<lt::Host> host;
    lt::Store& store;
    lt::World* world;  // the host's
};

// Starts the game on one level through the host, as laptown-headless does (the engine's types and
// systems, the game's types, the build list, the seed, the screen), with no renderer and no sound
// device. The one place a run is booted.
std::unique_ptr<Game> boot(const RunPlan& plan, std::string* why) {
    if (plan.level < 1) {
        *why = "the build has no level " + std::to_string(plan.level);
        return nullptr;
    }
    lt::HostOptions o;
    o.data_dir = plan.data_dir;
    o.scene = plan.level;
    o.before_world = [&plan](lt::Store& store) { new_player(store, plan.level); };
    o.seed = plan.seed;
    o.screen = {1080.0f, 1920.0f};
    lt::Host::Failure failure = lt::Host::Failure::none;
    auto host = lt::Host::boot(lt::GameModule{&game::register_game_types}, std::move(o), &failure, why);
    if (!host) {
        if (failure == lt::Host::Failure::bad_scene) *why = "the build has no level " + std::to_string(plan.level);
        // A scene's messages, one per line: the first says what went wrong.
        if (const auto nl = why->find('\n'); nl != std::string::npos) why->resize(nl);
        return nullptr;
    }
    lt::Store& store = host->store();
    lt::World* world = &host->world();
    return std::unique_ptr<Game>(new Game{std::move(host), store, world});
}

constexpr double kSampleEvery = 10.0;
constexpr double kProgressEvery = 30.0;

}  // namespace

// The world a bot plays in, stepped one frame at a time, watched for milestones and the money.
class Session {
    Game& game_;

public:
    Session(Game& g, const RunPlan& plan, RunResult& result, const std::function<void(double)>& progress)
        : game_(g), world(*g.world), store(g.store), plan_(plan), result_(result), progress_(progress) {
        swaps_ = world.scenes().swaps();
        names_ = milestone_names(plan.level);
        (void)game_.store.take_changes();
        frame();  // the scene starts; a new game seeds its money here
        spent_ = 0;
    }

    lt::World& world;
    const lt::Store& store;

    double now() const { return world.time().now; }
    // The run is over: its time is up, the level was left, or it failed.
    bool over() const { return now() >= plan_.seconds || left_ || !result_.error.empty(); }
    Strategy strategy() const { return plan_.strategy; }
    int level() const { return plan_.level; }

    void frame() {
        if (over()) return;
        // Everything a bot did since the last frame is input; the store changes only in the frame.
        if (store.has_changes()) {
            std::string what;
            for (const auto& [key, value] : game_.store.take_changes().written) what += (what.empty() ? "" : ", ") + key;
            fail("the " + std::string(name_of(plan_.strategy)) + " bot wrote the store (" + what +
                 ") instead of playing through the screen");
            return;
        }
        world.step(plan_.dt);
        (void)game_.store.take_changes();
        observe();
    }
    void run(double seconds) {
        const double until = now() + seconds - 1e-6;
        while (now() < until && !over()) frame();
    }
    template <class Done>
    bool run_until(double seconds, Done done) {
        const double until = now() + seconds;
        while (!done()) {
            if (now() >= until || over()) return false;
            frame();
        }
        return true;
    }

    lt::Object* find(const std::string& path) const { return world.find_path(path); }
    bool shown(const std::string& path) const {
        const lt::Object* o = find(path);
        return o && o->active_in_hierarchy();
    }
    bool usable(const std::string& path) const {
        const lt::Object* o = find(path);
        const lt::Button* b = o && o->active_in_hierarchy() ? o->get_component<lt::Button>() : nullptr;
        return b && b->interactable;
    }
    // The price a control's label shows ("$1500", "$30K"), or -1.
    long long price_shown(const std::string& label_path) const {
        const lt::Object* o = find(label_path);
        const lt::Text* t = o ? o->get_component<lt::Text>() : nullptr;
        if (!t) return -1;
        const std::string& s = t->text;
        const auto dollar = s.find('$');
        if (dollar == std::string::npos) return -1;
        long long n = 0;
        std::size_t k = dollar + 1;
        bool digits = false;
        while (k < s.size() && s[k] >= '0' && s[k] <= '9') n = n * 10 + (s[k++] - '0'), digits = true;
        if (!digits) return -1;
        return k < s.size() && s[k] == 'K' ? n * 1000 : n;
    }
    long long money() const { return keys::Money.get(store); }

    // A finger on the control's centre, through the event system; two frames for the tap to land.
    bool press(const std::string& path) {
        std::string why;
        const bool tapped = lt::press(world, path, &why) == lt::PressResult::tapped;
        frame();
        frame();
        return tapped;
    }
    void tap(lt::vec2 at) {
        world.input().finger_down(0, at);
        frame();
        world.input().finger_up(0, at);
        frame();
    }

    // Walks the avatar with the stick towards each point in turn, steering on the screen: the
    // finger goes from the thumb's place towards where the point is drawn from where the avatar is
    // drawn, as a player looking at the screen would. True when it got there.
    template <class Arrived>
    bool walk(const std::vector<lt::vec3>& points, Arrived arrived, double timeout = 15.0) {
        lt::Object* avatar = world.find("Avatar");
        if (!avatar) return false;
        constexpr lt::vec2 kThumb{540.0f, 1300.0f};
        for (const lt::vec3& goal : points) {
            world.input().finger_down(0, kThumb);
            frame();
            const double until = now() + timeout;
            bool there = false;
            while (now() < until && !over()) {
                const lt::vec3 at = avatar->transform().position();
                const float left = std::hypot(goal.x - at.x, goal.z - at.z);
                if (left < 0.1f || arrived()) {
                    there = true;
                    break;
                }
                lt::Camera* cam = lt::Camera::main(world);
                if (!cam) break;
                const lt::vec2 screen = world.input().screen_size();
                const lt::vec3 a = cam->world_to_screen(at, screen), b = cam->world_to_screen(goal, screen);
                lt::vec2 way{b.x - a.x, b.y - a.y};
                const float len = std::hypot(way.x, way.y);
                if (len < 1e-3f) {
                    there = true;
                    break;
                }
                world.input().finger_move(0, kThumb + way / len * 120.0f);
                frame();
            }
            world.input().finger_up(0, kThumb);
            frame();
            if (!there) return false;
        }
        return true;
    }
    game::PlayerController* player() { return world.find_first<game::PlayerController>(); }

    void fail(const std::string& why) {
        if (result_.error.empty()) result_.error = why;
    }
    void finish_up() {
        result_.simulated = now();
        if (result_.samples.empty() || result_.samples.back().seconds < now()) sample();
        if (progress_) progress_(now());
    }

private:
    void reach(const std::string& name) {
        for (const Milestone& m : result_.milestones)
            if (m.name == name) return;
        result_.milestones.push_back({name, now()});
    }
    void observe() {
        // A scene load, the same scene again included (the last town reopens itself).
        if (world.scenes().swaps() != swaps_) {
            // The level was left: by the next map or the finish's reward, the next level loads.
            reach("next map");
            left_ = true;
            return;
        }
        const long long money = keys::Money.get(store), earned = keys::moneyM1.get(store);
        // Money rises by earnings, which the running total counts too, and by the finish's reward,
        // which it does not: what it went down by beyond them was spent on purchases (a press, or
        // a money point the avatar stands on).
        spent_ += std::max(0LL, prev_money_ - money + (earned - prev_earned_));
        if (prev_money_ >= 0 && spent_ > 0) reach("first purchase");
        prev_money_ = money;
        prev_earned_ = earned;
        if (now() >= next_sample_) {
            next_sample_ += kSampleEvery;
            sample();
        }
        if (progress_ && now() >= next_progress_) {
            next_progress_ += kProgressEvery;
            progress_(now());
        }
        if (now() < next_look_) return;
        next_look_ = now() + 0.25;
        if (plan_.level == 1) {
            if (game::count_live_with_tag(world, "Clicker02") > 0) reach("first merge");
            for (int r = 1; r <= 3; ++r)
                if (shown("Rides/Ride" + std::to_string(r))) reach("ride " + std::to_string(r));
        } else {
            if (game::count_live_with_tag(world, "Car02") > 0) reach("first merge");
            if (plan_.level == 2)
                for (int p = 1; p <= 2; ++p)
                    if (keys::CurrentPath.get(store) >= p) reach("road " + std::to_string(p + 1));
            if (plan_.level == 3)
                for (int t = 2; t <= 5; ++t)
                    if (game::count_live_with_tag(world, "Car0" + std::to_string(t)) > 0) reach("stage " + std::to_string(t));
        }
        if (auto* p = player(); p && p->playerstate >= game::PlayerState::Finish &&
                                p->playerstate <= game::PlayerState::Final)
            reach("finish");
    }
    void sample() {
        result_.samples.push_back({now(), keys::Money.get(store), keys::moneyM1.get(store), std::max(0LL, spent_)});
    }

    const RunPlan& plan_;
    RunResult& result_;
    const std::function<void(double)>& progress_;
    std::vector<std::string> names_;
    std::uint64_t swaps_ = 0;
    bool left_ = false;
    long long prev_money_ = -1, prev_earned_ = 0, spent_ = 0;
    double next_sample_ = 0.0, next_progress_ = kProgressEvery, next_look_ = 0.0;
};

lt::Store& session_store(Session& s) { return const_cast<lt::Store&>(s.store); }
void session_frame(Session& s) { s.frame(); }
bool session_over(Session& s) { return s.over(); }

namespace {

// --- How often each strategy acts --------------------------------------------------------------

struct Pace {
    double decide;  // seconds between two purchase decisions
    double tap;     // seconds between two taps on the town (0: none)
    bool saves;     // saves for the next milestone's control
    bool walks;     // walks to the money points on show (the towns' truck ending)
};

Pace pace_of(Strategy s) {
    switch (s) {
        case Strategy::greedy: return {0.5, 1.0, false, false};
        case Strategy::saver: return {0.5, 1.0, true, false};
        case Strategy::tapper: return {0.5, 0.2, false, false};
        case Strategy::casual: return {30.0, 0.0, false, false};
        case Strategy::walker: return {0.5, 1.0, false, true};
    }
    return {0.5, 1.0, false, false};
}

// A bot takes the finish panel's reward when it shows: the level then moves on.
bool take_reward(Session& s) {
    const std::string reward = "LevelFrame/PanelCanvas/finishUI/Get300";
    if (!s.usable(reward)) return false;
    s.press(reward);
    s.run(5.0);
    return true;
}

// --- The vehicle towns ---------------------------------------------------------------------------

struct BarControl {
    std::string button;
    std::string label;
    bool milestone;  // moves the level on (a road, the map)
};

std::vector<BarControl> town_bar(int level) {
    const std::string b = "Canvas/BottomBar/";
    std::vector<BarControl> bar;
    // The five-stage town's next map is its closing notice: it sells nothing.
    if (level == 2) bar.push_back({b + "nextMap", b + "nextMap/CurrentNextMapV", true});
    bar.push_back({b + "addRoad", b + "addRoad/CurrentAddRoadV", true});
    // The five-stage town moves on by merging.
    bar.push_back({b + "mergeCars", b + "mergeCars/CurrentMergeV", level == 3});
    bar.push_back({b + "addIncome", b + "addIncome/CurrentIncomeV", false});
    bar.push_back({b + "addCar", b + "addCar/CurrentAddV", false});
    return bar;
}

// What the next truck point on show still asks, or 0.
long long truck_point_price(Session& s) {
    // A paid point is gone and its key reads 0; the next one shows once the one before is paid.
    for (int k = 1; k <= 3; ++k) {
        const int left = keys::NewTruck[static_cast<std::size_t>(k - 1)].get(s.store);
        if (left <= 0) continue;
        lt::Object* point = s.world.find("NewTruck0" + std::to_string(k));
        return point && point->active_in_hierarchy() ? left : 0;
    }
    return 0;
}

// Walks onto each truck point on show that it can pay, the one after the other, standing on each
// until it is paid off.
void visit_truck_points(Session& s) {
    for (int k = 1; k <= 3; ++k) {
        const auto& key = keys::NewTruck[static_cast<std::size_t>(k - 1)];
        if (key.get(s.store) <= 0) continue;
        lt::Object* point = s.world.find("NewTruck0" + std::to_string(k));
        if (!point || !point->active_in_hierarchy() || s.money() < key.get(s.store)) return;
        if (!s.walk({point->transform().position()}, [] { return false; })) return;
        if (!s.run_until(10.0, [&] { return key.get(s.store) <= 0; })) return;
        s.run(0.2);  // the next point shows
    }
}

void play_town(Session& s) {
    const Pace pace = pace_of(s.strategy());
    const std::vector<BarControl> bar = town_bar(s.level());
    const std::array<const char*, 3> speed_ups = {"Canvas/MainMenu2/SpeedUpFries", "Canvas/MainMenu2/SpeedUpHamburger",
                                                  "Canvas/MainMenu2/SpeedUpPizza"};
    s.tap({540.0f, 900.0f});  // the first tap starts play
    double next_decision = s.now() + 0.5, next_tap = s.now() + pace.tap, next_panel = s.now() + 3.0,
           next_walk = s.now() + 5.0;
    while (!s.over()) {
        s.frame();
        if (take_reward(s)) continue;
        if (pace.tap > 0 && s.now() >= next_tap) {
            s.tap({540.0f, 900.0f});
            next_tap += pace.tap;
        }
        if (pace.walks && s.now() >= next_walk) {
            next_walk = s.now() + 5.0;
            visit_truck_points(s);
        }
        if (s.now() < next_decision) continue;
        next_decision = s.now() + pace.decide;
        // A walker keeps the money for the truck point on show.
        if (pace.walks && truck_point_price(s) > 0) continue;
        // The control it saves for: the first milestone on show that it cannot afford yet.
        long long goal = 0;
        if (pace.saves)
            for (const BarControl& c : bar)
                if (c.milestone && s.shown(c.button) && s.price_shown(c.label) > s.money()) {
                    goal = s.price_shown(c.label);
                    break;
                }
        bool bought = false;
        for (const BarControl& c : bar) {
            if (!s.usable(c.button)) continue;
            if (goal > 0 && !c.milestone && s.price_shown(c.label) * 10 > goal) continue;
            bought = s.press(c.button);
            break;
        }
        // The counters' speed-ups sit in a panel of their own: visited every few seconds.
        if (s.level() == 2 && !bought && s.now() >= next_panel && goal == 0) {
            next_panel = s.now() + (s.strategy() == Strategy::casual ? 30.0 : 5.0);
            s.press("Canvas/openMainMenu2");
            s.run(0.1);
            for (const char* k : speed_ups)
                if (s.usable(k)) {
                    s.press(k);
                    if (s.strategy() == Strategy::casual) break;
                }
            s.press("Canvas/MainMenu2/closeMainMenu2");
        }
    }
}

// --- The ride park ---------------------------------------------------------------------------------

// Ways round the rides (world x, z): the square in front of them and the gap to the back row.
const lt::vec3 kFront{0.0f, 0, 3.0f};
const lt::vec3 kMiddle{0.0f, 0, -4.5f};

std::vector<lt::vec3> route_to(Session& s, const std::string& path, int ride) {
    std::vector<lt::vec3> way = {kFront};
    if (ride == 3) way.push_back(kMiddle);
    if (lt::Object* o = s.find(path)) way.push_back(o->transform().position());
    return way;
}

bool at_control_point(Session& s) {
    auto* p = s.player();
    return p && p->playerstate == game::PlayerState::InControlPoint;
}

void play_park(Session& s) {
    const Pace pace = pace_of(s.strategy());
    const double walk_every = s.strategy() == Strategy::casual ? 90.0 : 30.0;
    const std::array<std::pair<const char*, const char*>, 3> ride_controls = {{
        {"RideMenu/BottomBar/increaseSpeed", "RideMenu/BottomBar/increaseSpeed/CurrentSpeedV"},
        {"RideMenu/BottomBar/increasePrice", "RideMenu/BottomBar/increasePrice/CurrentPriceV"},
        {"RideMenu/BottomBar/addClicker", "RideMenu/BottomBar/addClicker/CurrentAddV"},
    }};
    s.tap({540.0f, 700.0f});  // the first tap starts play
    int ride = 0;
    auto serve_at = [&](int r) {
        if (!s.walk(route_to(s, "Rides/Ride" + std::to_string(r) + "/ControlPoint" + std::to_string(r), r),
                    [&] { return at_control_point(s); }))
            return;
        ride = r;
        s.run(2.5);
    };
    auto open_ride = [&](int r) {
        if (!s.walk(route_to(s, "MoneyPoints/Luna0" + std::to_string(r), r), [] { return false; })) return;
        const auto& key = keys::Luna[static_cast<std::size_t>(r - 1)];
        s.run_until(10.0, [&] { return key.get(s.store) <= 0; });
        s.run(0.5);
    };
    // The next ride's money point: the one on show that is not yet paid.
    auto next_point = [&]() -> int {
        for (int r : {2, 1, 3})
            if (s.shown("MoneyPoints/Luna0" + std::to_string(r)) && keys::Luna[static_cast<std::size_t>(r - 1)].get(s.store) > 0)
                return r;
        return 0;
    };
    auto open_what_it_can = [&] {
        for (int r = next_point(); r > 0 && s.money() >= keys::Luna[static_cast<std::size_t>(r - 1)].get(s.store);
             r = next_point()) {
            const int before = keys::Luna[static_cast<std::size_t>(r - 1)].get(s.store);
            open_ride(r);
            if (keys::Luna[static_cast<std::size_t>(r - 1)].get(s.store) >= before) break;
        }
    };
    auto best_ride = [&] { return s.shown("Rides/Ride3") ? 3 : s.shown("Rides/Ride1") ? 1 : 2; };
    open_what_it_can();
    serve_at(best_ride());
    double next_decision = s.now(), next_walk = s.now() + walk_every, next_tap = s.now() + pace.tap;
    while (!s.over()) {
        s.frame();
        // While serving, a tap on the ride spins it faster.
        if (ride > 0 && pace.tap > 0 && s.now() >= next_tap) {
            s.tap({540.0f, 900.0f});
            next_tap += pace.tap;
        }
        if (ride > 0 && s.now() >= next_decision) {
            next_decision = s.now() + pace.decide;
            long long goal = 0;
            if (pace.saves)
                if (int r = next_point(); r > 0) goal = keys::Luna[static_cast<std::size_t>(r - 1)].get(s.store);
            for (const auto& [button, label] : ride_controls) {
                if (!s.usable(button)) continue;
                if (goal > 0 && s.price_shown(label) * 10 > goal) continue;
                s.press(button);
                break;
            }
        }
        if (s.now() < next_walk) continue;
        next_walk = s.now() + walk_every;
        if (ride > 0) s.press("RideTop/Leave");
        ride = 0;
        for (int merges = 0; merges < 12 && s.usable("WalkHUD/BottomBar/mergeClicker"); ++merges)
            s.press("WalkHUD/BottomBar/mergeClicker");
        if (!pace.saves || next_point() == 0) {
            s.press("WalkHUD/BottomBar/openMainMenu2");
            s.run(0.1);
            for (const char* k : {"WalkHUD/MainMenu2/SpeedUpFries", "WalkHUD/MainMenu2/SpeedUpHamburger",
                                  "WalkHUD/MainMenu2/SpeedUpPizza"})
                if (s.usable(k)) s.press(k);
            s.press("WalkHUD/MainMenu2/closeMainMenu2");
        }
        open_what_it_can();
        s.run(0.1);
        if (s.usable("WalkHUD/BottomBar/nextMap")) {
            s.press("WalkHUD/BottomBar/nextMap");
            s.run(5.0);
            continue;
        }
        serve_at(best_ride());
    }
}

}  // namespace

RunResult play_with(const RunPlan& plan, const BotFn& bot, const std::function<void(double)>& progress) {
    RunResult result;
    result.level = plan.level;
    result.strategy = name_of(plan.strategy);
    const double cpu_start = cpu_seconds();
    std::string why;
    auto g = boot(plan, &why);
    if (!g) {
        result.error = "scene data: " + why;
        return result;
    }
    {
        Session s(*g, plan, result, progress);
        bot(s);
        while (!s.over()) s.frame();  // a bot that stops early waits out its time
        s.finish_up();
    }
    result.cpu = cpu_seconds() - cpu_start;
    return result;
}

RunResult play(const RunPlan& plan, const std::function<void(double)>& progress) {
    return play_with(plan, [](Session& s) { s.level() == 1 ? play_park(s) : play_town(s); }, progress);
}

}  // namespace balance
