// Every level played by a scripted player from a new player's store, with the store taken at
// regular moments (and right after a purchase, while it is still on its way) and the level relaunched
// from each of them, as a player who closes the game and opens it again would find it. In every state,
// played or relaunched, these must hold:
//   - each bottom-bar slot shows one control at most, and the vehicle towns always offer exactly one
//     of income, road and next map;
//   - money is never below 0 and only goes down when something is bought (a press, or a money point
//     the avatar stands on);
//   - every priced control charges what its label shows and delivers what it sells within a few
//     seconds;
//   - stored counts of what the player owns are never below 0;
//   - after a relaunch the release puts the stored fleet (the park: its seats) back, no more, no less.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/ui/canvas.h"
#include "engine/ui/press.h"
#include "game/avatar/player_controller.h"
#include "tests/scenes/shipped_level.h"

namespace game {
namespace {

constexpr float kDt = 1.0f / 30.0f;
constexpr double kDeliveryWait = 5.0;  // "within a few seconds"
constexpr double kChargeWindow = 0.3;  // a press's click and charge come in the frames right after it

using Keys = std::vector<std::pair<std::string, lt::StoreValue>>;

// The first launch's grant, as the boot scene leaves the store for the level it opens.
Keys new_player(int level) {
    return {{"Level", lt::StoreValue::of_int(level)},       {"TimesLaunched", lt::StoreValue::of_int(1)},
            {"Money", lt::StoreValue::of_int(1200)},        {"NewTruck01", lt::StoreValue::of_int(1000)},
            {"NewTruck02", lt::StoreValue::of_int(1000)},   {"NewTruck03", lt::StoreValue::of_int(1000)}};
}

// The same store after the player has earned a fortune, for the later stages.
Keys with_money(Keys keys, int money) {
    for (auto& [key, value] : keys)
        if (key == "Money") value = lt::StoreValue::of_int(money);
    return keys;
}

// Keys that count what the player owns (or still has to pay off): never below 0.
const char* const kOwned[] = {"Car01",          "Car02",          "Car03",       "Car04",      "Car05",
                              "Clicker01",      "Clicker02",      "Clicker03",   "Clicker04",  "Clicker05",
                              "currentLunaNum11", "currentLunaNum22", "currentLunaNum33", "Income01", "Income02",
                              "Income03",       "Luna01",         "Luna02",      "Luna03",     "NewTruck01",
                              "NewTruck02",     "NewTruck03",     "CurrentIncome", "CurrentPath"};
// Money points: the avatar pays them by standing on them, without a press.
const char* const kMoneyPointKeys[] = {"Luna01", "Luna02", "Luna03", "NewTruck01", "NewTruck02", "NewTruck03"};

const char* const kRideHubs[3] = {"Rides/Ride1/Luna01Parent", "Rides/Ride2/Luna02Parent", "Rides/Ride3/Luna03Parent"};
const char* const kRideSeats[3] = {"Ride1Seat", "Ride2Seat", "Ride3Seat"};
const char* const kBuiltKeys[3] = {"currentLunaNum11", "currentLunaNum22", "currentLunaNum33"};

// What a delivery is judged by: the store and what stands in the scene.
struct Probe {
    std::map<std::string, lt::StoreValue> keys;
    std::array<std::size_t, 5> cars{};      // on the roads, by tier
    std::array<std::size_t, 3> clickers{};  // on the snack road, by tier
    std::array<int, 3> seats{};             // on each ride's hub
    std::size_t gates = 0;                  // open money gates ("Income")
    std::string scene;

    int i(const std::string& key) const {
        auto it = keys.find(key);
        return it == keys.end() || it->second.type != lt::StoreType::integer ? 0 : it->second.i;
    }
    float f(const std::string& key) const {
        auto it = keys.find(key);
        return it == keys.end() || it->second.type != lt::StoreType::real ? 0.0f : it->second.f;
    }
};

// A priced control: the button, the label that shows its price (empty: it shows none, so it must
// charge nothing), and what it delivers, judged against the probe taken when it was pressed.
struct Control {
    std::string button;
    std::string price_label;
    std::string sells;
    std::function<bool(const Probe& before, const Probe& now)> delivered;
    bool arrives_later = false;  // bought now, delivered by a queue or a builder a moment later
};

// The price a label shows; the thousands form ("$30K") counts in whole thousands.
struct Shown {
    long long amount = 0;
    bool thousands = false;
};
std::optional<Shown> price_in(const std::string& text) {
    const std::size_t dollar = text.find('$');
    if (dollar == std::string::npos) return std::nullopt;
    std::size_t k = dollar + 1;
    long long n = 0;
    bool digits = false;
    while (k < text.size() && text[k] >= '0' && text[k] <= '9') n = n * 10 + (text[k++] - '0'), digits = true;
    if (!digits) return std::nullopt;
    return Shown{n, k < text.size() && text[k] == 'K'};
}

// --- The level under test, stepped at a fixed frame time with every invariant checked each frame ---

struct Sweep : ShippedLevel {
    int level;
    std::string moment;  // which state this is, for messages
    std::vector<std::vector<std::string>> bars;  // each bottom bar's buttons
    std::set<std::string> said_once;
    int prev_money = 0, prev_earned = 0;
    std::map<std::string, int> prev_points;
    double charge_until = -1.0;  // a press's charge may land until then
    long long charged = 0;       // what the current press's window has taken
    // Told of every purchase as it is made, before it has arrived.
    std::function<void(const Control&)> after_purchase;

    Sweep(int level_index, const Keys& keys, std::string what)
        : ShippedLevel(level_index,
                       [&keys](lt::Store& s) {
                           for (const auto& [key, value] : keys) {
                               if (value.type == lt::StoreType::integer)
                                   s.set_int(key, value.i);
                               else
                                   s.set_float(key, value.f);
                           }
                       }),
          level(level_index),
          moment(std::move(what)) {
        if (level == 1)
            bars = {{"WalkHUD/BottomBar/mergeClicker", "WalkHUD/BottomBar/openMainMenu2", "WalkHUD/BottomBar/addRoad",
                     "WalkHUD/BottomBar/nextMap"},
                    {"RideMenu/BottomBar/addClicker", "RideMenu/BottomBar/increasePrice",
                     "RideMenu/BottomBar/increaseSpeed"}};
        else
            bars = {{"Canvas/BottomBar/addCar", "Canvas/BottomBar/mergeCars", "Canvas/BottomBar/addIncome",
                     "Canvas/BottomBar/addRoad", "Canvas/BottomBar/nextMap"}};
        world->step(kDt);  // the scene starts; a new game seeds its money here
        remember();
    }
    ~Sweep() {
        if (!complaints.empty()) fail("log", "the log complained:" + said());
    }

    double now() const { return world->time().now; }
    bool in_level() const { return world->active_scene() && world->active_scene()->name == "level" + std::to_string(level); }

    // One failure of each kind per state is enough to find the fault.
    void fail(const std::string& kind, const std::string& detail) {
        if (said_once.insert(kind).second)
            ADD_FAILURE() << "level " << level << ", " << moment << ", t=" << now() << " s: " << detail;
    }

    void remember() {
        prev_money = store.get_int("Money");
        prev_earned = store.get_int("moneyM1");
        for (const char* key : kMoneyPointKeys) prev_points[key] = store.get_int(key);
    }

    void frame() {
        world->step(kDt);
        check_frame();
    }
    void run(double seconds) {
        const double until = now() + seconds - 1e-6;
        while (now() < until) frame();
    }
    // Steps until the condition holds or the time is up; true when it held.
    bool run_until(double seconds, const std::function<bool()>& done) {
        const double until = now() + seconds;
        while (!done()) {
            if (now() >= until) return false;
            frame();
        }
        return true;
    }

    void check_frame() {
        const int money = store.get_int("Money");
        const int earned = store.get_int("moneyM1");
        // Money goes up only by earnings (which the running total counts too), so what it went
        // down by beyond them was spent.
        long long spent = static_cast<long long>(prev_money) - money + (static_cast<long long>(earned) - prev_earned);
        long long paid_to_points = 0;
        for (const char* key : kMoneyPointKeys) paid_to_points += prev_points[key] - store.get_int(key);
        const bool scene_changed = !in_level();
        remember();
        if (scene_changed) return;  // the next map's own start is not this level's business
        if (money < 0) fail("negative money", "Money is " + std::to_string(money));
        for (const char* key : kOwned)
            if (store.get_int(key) < 0) fail(std::string("negative ") + key, std::string(key) + " is " + std::to_string(store.get_int(key)));
        spent -= paid_to_points;
        if (now() <= charge_until + 1e-6)
            charged += spent;
        else if (spent != 0)
            fail("unexplained spending", "money went " + std::string(spent > 0 ? "down" : "up") + " by " +
                                             std::to_string(std::llabs(spent)) + " with nothing bought");
        check_slots();
    }

    // One control per slot: no two shown buttons of a bar overlap; the towns always show exactly one
    // of income, road and next map, which take turns at the end of each stage.
    void check_slots() {
        for (const auto& bar : bars) {
            std::vector<std::pair<std::string, lt::UiRect>> shown_rects;
            for (const std::string& path : bar) {
                lt::Object* o = find(path);
                if (!o || !o->active_in_hierarchy()) continue;
                if (auto r = o->get_component<lt::RectTransform>()->screen_rect()) shown_rects.emplace_back(path, *r);
            }
            for (std::size_t a = 0; a < shown_rects.size(); ++a)
                for (std::size_t b = a + 1; b < shown_rects.size(); ++b) {
                    const lt::UiRect& p = shown_rects[a].second;
                    const lt::UiRect& q = shown_rects[b].second;
                    const bool overlap = std::min(p.max.x, q.max.x) > std::max(p.min.x, q.min.x) + 1.0f &&
                                         std::min(p.max.y, q.max.y) > std::max(p.min.y, q.min.y) + 1.0f;
                    if (overlap)
                        fail("two controls in one slot " + shown_rects[a].first + shown_rects[b].first,
                             shown_rects[a].first + " and " + shown_rects[b].first + " are both shown on one slot");
                }
        }
        if (level >= 2) {
            int offered = 0;
            for (const char* path : {"Canvas/BottomBar/addIncome", "Canvas/BottomBar/addRoad", "Canvas/BottomBar/nextMap"})
                offered += shown(path);
            if (offered != 1)
                fail("income, road and next map", std::to_string(offered) + " of income, road and next map are shown");
        }
    }

    Probe probe() {
        Probe p;
        for (const auto& [key, value] : store.sorted()) p.keys[key] = value;
        for (int tier = 1; tier <= 5; ++tier) p.cars[static_cast<std::size_t>(tier - 1)] = fleet(tier);
        for (int tier = 1; tier <= 3; ++tier)
            p.clickers[static_cast<std::size_t>(tier - 1)] = live_with_tag(*world, "Clicker0" + std::to_string(tier)).size();
        if (level == 1)
            for (int r = 0; r < 3; ++r) p.seats[static_cast<std::size_t>(r)] = seats_on(r);
        p.gates = live_with_tag(*world, "Income").size();
        p.scene = world->active_scene() ? world->active_scene()->name : "";
        return p;
    }
    int seats_on(int ride) {
        int n = 0;
        if (lt::Object* hub = find(kRideHubs[ride]))
            for (const lt::Object* c : hub->transform().children()) n += c->name() == kRideSeats[ride] && !c->destroy_pending();
        return n;
    }

    // A finger's tap, through checked frames.
    void tap_at(lt::vec2 pixel) {
        world->input().finger_down(0, pixel);
        frame();
        world->input().finger_up(0, pixel);
        frame();
    }
    // A control that sells nothing (a panel, the walk on): it must take the press.
    void tap_button(const std::string& path) {
        std::string why;
        if (lt::press(*world, path, &why) != lt::PressResult::tapped) fail("press " + path, path + ": the press " + why);
        frame();
        frame();
    }
    // Opens a panel; its buttons show what they offer once they have had a frame of their own
    // (the click that opens it comes after this frame's menus ran).
    void open_panel(const std::string& path) {
        tap_button(path);
        run(0.1);
    }

    bool usable(const std::string& path) {
        lt::Button* b = shown(path) ? button(path) : nullptr;
        return b && b->interactable;
    }

    // Presses a priced control that is on offer and checks the charge and the delivery.
    void buy(const Control& c) {
        const std::string label_text = c.price_label.empty() ? "" : label(c.price_label);
        const Probe before = probe();
        std::string why;
        const lt::PressResult pressed = lt::press(*world, c.button, &why);
        if (pressed != lt::PressResult::tapped) {
            fail("press " + c.button, c.button + " is offered but the press " + why);
            return;
        }
        charged = 0;
        charge_until = now() + kChargeWindow;
        frame();
        frame();  // the finger lifts: the click, and the charge, come in this frame
        if (after_purchase) after_purchase(c);
        run(kChargeWindow - 2 * kDt);
        charge_until = -1.0;

        if (c.price_label.empty()) {
            if (charged != 0) fail("charge " + c.button, c.button + " shows no price but charged " + std::to_string(charged));
        } else if (auto price = price_in(label_text)) {
            const long long shown_amount = price->thousands ? charged / 1000 : charged;
            if (shown_amount != price->amount)
                fail("charge " + c.button, c.button + " shows \"" + label_text + "\" but charged " + std::to_string(charged));
        } else {
            fail("label " + c.button, c.price_label + " shows no price: \"" + label_text + "\"");
        }
        if (!run_until(kDeliveryWait, [&] { return c.delivered(before, probe()); }))
            fail("delivery " + c.button, c.button + " charged " + std::to_string(charged) + " but " + c.sells +
                                             " did not come within " + std::to_string(static_cast<int>(kDeliveryWait)) + " s");
    }

    // Drums on the add-vehicle button four times a second while it is offered, as an eager player
    // does, then waits for every vehicle it paid for: each must be on the road within a few seconds
    // of the queue's half-second pace.
    void drum_vehicles(const std::string& button, const std::string& price_label) {
        const Probe before = probe();
        int bought = 0;
        while (usable(button) && in_level()) {
            const auto price = price_in(label(price_label));
            std::string why;
            if (lt::press(*world, button, &why) != lt::PressResult::tapped) {
                fail("press " + button, button + " is offered but the press " + why);
                break;
            }
            charged = 0;
            charge_until = now() + kChargeWindow;
            run(0.25);
            charge_until = -1.0;
            if (!price || charged != price->amount)
                fail("charge " + button, button + " shows \"" + label(price_label) + "\" but charged " + std::to_string(charged));
            ++bought;
        }
        if (after_purchase && bought > 0)
            after_purchase({button, price_label, "vehicles", nullptr, true});
        const auto all_there = [&] {
            const Probe n = probe();
            return n.i("Car01") == before.i("Car01") + bought && n.cars[0] == before.cars[0] + static_cast<std::size_t>(bought);
        };
        const double last_press = now();
        // Each new vehicle holds the spawn zone for about a second before the queue's half second
        // of clear zone lets the next one out.
        const bool arrived = run_until(kDeliveryWait + 1.5 * bought, all_there);
        if (std::getenv("LT_SWEEP_TRACE"))
            std::printf("  %d vehicles bought in a row, all on the road %.1f s after the last press\n", bought, now() - last_press);
        if (!arrived)
            fail("delivery " + button, std::to_string(bought) + " vehicles bought in a row: " +
                                           std::to_string(probe().cars[0] - before.cars[0]) + " of them on the road, " +
                                           std::to_string(probe().i("Car01") - before.i("Car01")) + " stored");
    }
};

// --- What each control sells ----------------------------------------------------------------------

bool one_more_vehicle(const Probe& b, const Probe& n) { return n.i("Car01") == b.i("Car01") + 1 && n.cars[0] == b.cars[0] + 1; }

// The lowest tier with three on the roads became one of the next.
bool merged_vehicles(const Probe& b, const Probe& n, int top_lower_tier) {
    for (int t = 0; t < top_lower_tier; ++t) {
        if (b.cars[static_cast<std::size_t>(t)] < 3) continue;
        return n.cars[static_cast<std::size_t>(t)] + 3 == b.cars[static_cast<std::size_t>(t)] &&
               n.cars[static_cast<std::size_t>(t + 1)] == b.cars[static_cast<std::size_t>(t + 1)] + 1;
    }
    return false;
}

bool one_more_gate(const Probe& b, const Probe& n) {
    return n.i("CurrentIncome") == b.i("CurrentIncome") + 1 && n.gates == b.gates + 1;
}

Control speed_up(const std::string& path, const char* interval, const char* level_key) {
    return {path, path + "/Caption", std::string("a faster ") + interval, [interval, level_key](const Probe& b, const Probe& n) {
                return n.f(interval) == b.f(interval) - 0.5f && n.i(level_key) == b.i(level_key) + 1;
            }};
}

std::vector<Control> town_controls(int level) {
    const int merge_top = level == 2 ? 2 : 4;
    std::vector<Control> c = {
        {"Canvas/BottomBar/addCar", "Canvas/BottomBar/addCar/CurrentAddV", "a vehicle on the road", one_more_vehicle, true},
        {"Canvas/BottomBar/mergeCars", "Canvas/BottomBar/mergeCars/CurrentMergeV", "a merged vehicle",
         [merge_top](const Probe& b, const Probe& n) { return merged_vehicles(b, n, merge_top); }},
        {"Canvas/BottomBar/addIncome", "Canvas/BottomBar/addIncome/CurrentIncomeV", "another open gate", one_more_gate},
    };
    if (level == 2) {
        c.push_back({"Canvas/BottomBar/addRoad", "Canvas/BottomBar/addRoad/CurrentAddRoadV", "the next road",
                     [](const Probe& b, const Probe& n) { return n.i("CurrentPath") == b.i("CurrentPath") + 1; }});
        c.push_back(speed_up("Canvas/MainMenu2/SpeedUpFries", "Checkout01", "CurrentLevelF"));
        c.push_back(speed_up("Canvas/MainMenu2/SpeedUpHamburger", "Checkout02", "CurrentLevelH"));
        c.push_back(speed_up("Canvas/MainMenu2/SpeedUpPizza", "Checkout03", "CurrentLevelP"));
    }
    return c;
}

// The map after this one: its scene opens and "Level" moves on.
Control next_map(const std::string& path, const std::string& price_label, int level) {
    return {path, price_label, "the next map", [level](const Probe& b, const Probe& n) {
                return n.i("Level") == b.i("Level") + 1 && n.scene == "level" + std::to_string(level + 1);
            }};
}

std::vector<Control> park_walk_controls() {
    return {
        {"WalkHUD/BottomBar/mergeClicker", "WalkHUD/BottomBar/mergeClicker/CurrentMergeV", "a merged cart",
         [](const Probe& b, const Probe& n) {
             for (int t = 0; t < 2; ++t)
                 if (b.clickers[static_cast<std::size_t>(t)] >= 3)
                     return n.clickers[static_cast<std::size_t>(t)] + 3 == b.clickers[static_cast<std::size_t>(t)] &&
                            n.clickers[static_cast<std::size_t>(t + 1)] == b.clickers[static_cast<std::size_t>(t + 1)] + 1;
             return false;
         }},
        speed_up("WalkHUD/MainMenu2/SpeedUpFries", "Checkout01", "CurrentLevelF"),
        speed_up("WalkHUD/MainMenu2/SpeedUpHamburger", "Checkout02", "CurrentLevelH"),
        speed_up("WalkHUD/MainMenu2/SpeedUpPizza", "Checkout03", "CurrentLevelP"),
    };
}

std::vector<Control> park_ride_controls(int ride) {
    const std::string n = std::to_string(ride);
    const std::string built = kBuiltKeys[ride - 1];
    const std::string ticket = "priceC0" + n, speed = "speedC0" + n;
    return {
        {"RideMenu/BottomBar/addClicker", "RideMenu/BottomBar/addClicker/CurrentAddV", "a seat on ride " + n,
         [ride, built](const Probe& b, const Probe& p) {
             return p.i(built) == b.i(built) + 1 && p.seats[static_cast<std::size_t>(ride - 1)] == b.seats[static_cast<std::size_t>(ride - 1)] + 1;
         },
         true},
        {"RideMenu/BottomBar/increasePrice", "RideMenu/BottomBar/increasePrice/CurrentPriceV", "a dearer ticket",
         [ticket](const Probe& b, const Probe& p) { return p.i(ticket) == b.i(ticket) + 1; }},
        {"RideMenu/BottomBar/increaseSpeed", "RideMenu/BottomBar/increaseSpeed/CurrentSpeedV", "a faster ride",
         [speed](const Probe& b, const Probe& p) { return std::fabs(p.f(speed) - b.f(speed) - 0.1f) < 1e-4f; }},
    };
}

// --- The park's walking ---------------------------------------------------------------------------

constexpr lt::vec2 kThumb{540.0f, 1300.0f};  // on the lower half, off the bars

lt::vec3 avatar_at(Sweep& t) { return t.find("Avatar")->transform().position(); }
PlayerController& park_player(Sweep& t) { return *t.find("Avatar")->get_component<PlayerController>(); }

// Walks the avatar with the stick through the waypoints, steering every frame (the park's cameras
// look along −Z: screen right is world −X, screen up world −Z). True when it got there.
bool walk(Sweep& t, std::initializer_list<lt::vec3> waypoints) {
    for (const lt::vec3& goal : waypoints) {
        t.world->input().finger_down(0, kThumb);
        t.frame();
        const double until = t.now() + 15.0;
        bool arrived = false;
        while (t.now() < until) {
            const lt::vec3 at = avatar_at(t);
            const lt::vec2 way{goal.x - at.x, goal.z - at.z};
            const float left = std::sqrt(way.x * way.x + way.y * way.y);
            if (left < 0.25f || park_player(t).playerstate == PlayerState::InControlPoint) {
                arrived = true;
                break;
            }
            t.world->input().finger_move(0, kThumb + lt::vec2{-way.x, way.y} / left * 120.0f);
            t.frame();
        }
        t.world->input().finger_up(0, kThumb);
        t.frame();
        if (!arrived) {
            t.fail("walk", "the avatar did not reach (" + std::to_string(goal.x) + ", " + std::to_string(goal.z) + ")");
            return false;
        }
    }
    return true;
}

const lt::vec3 kControlPoints[3] = {{-3.2f, 0, -1.0f}, {3.2f, 0, -1.0f}, {1.6f, 0, -8.4f}};
const lt::vec3 kMoneyPoints[3] = {{-2.6f, 0, 0.8f}, {2.6f, 0, 0.8f}, {-1.6f, 0, -8.4f}};
// Ways round the rides: from the start square in front of them to the back row of ride 3.
const lt::vec3 kFront{0.0f, 0, 3.0f};
const lt::vec3 kMiddle{0.0f, 0, -4.5f};

bool walk_to_ride(Sweep& t, int ride) {
    if (ride == 3) return walk(t, {kFront, kMiddle, kControlPoints[2]});
    return walk(t, {kFront, kControlPoints[ride - 1]});
}

void start_play(Sweep& t) { t.tap_at({540.0f, 700.0f}); }

// --- Playing and relaunching ----------------------------------------------------------------------

struct Moment {
    std::string what;
    Keys keys;
};

// Takes the store every `every` seconds of play, and right after the first purchase of each control
// (with the purchase still on its way: a vehicle in the spawn queue, a seat waiting for the builder).
struct Recorder {
    std::vector<Moment>& moments;
    std::string player;
    double every;
    double next;
    std::set<std::string> caught_in_flight;

    Recorder(std::vector<Moment>& out, std::string who, double interval)
        : moments(out), player(std::move(who)), every(interval), next(interval) {}

    void watch(Sweep& t) {
        t.after_purchase = [this, &t](const Control& c) {
            if (c.arrives_later && caught_in_flight.insert(c.button).second) take(t, "right after buying " + c.button);
        };
    }
    void tick(Sweep& t) {
        if (t.now() < next) return;
        next += every;
        take(t, "after " + std::to_string(static_cast<int>(t.now())) + " s");
    }
    void take(Sweep& t, const std::string& when) {
        if (t.in_level()) moments.push_back({player + ", " + when, t.store.sorted()});
    }
};

int price_of(const lt::Store& s, const std::string& button) {
    static const std::map<std::string, const char*> kKeys = {
        {"Canvas/BottomBar/nextMap", "nextMap"}, {"Canvas/BottomBar/addRoad", "addRoad"},
        {"Canvas/BottomBar/mergeCars", "mergeCar"}, {"Canvas/BottomBar/addIncome", "income"},
        {"Canvas/BottomBar/addCar", "addCar"}};
    return s.get_int(kKeys.at(button));
}

// The town's last map: its button shows the closing notice. It charges nothing, although its label
// reads the price the stage wrote.
Control closing_notice() {
    return {"Canvas/BottomBar/nextMap", "", "the closing notice", [](const Probe&, const Probe& n) { return n.scene == "level3"; }};
}

// A vehicle town played by a greedy player: twice a second it presses the most valuable control it
// can afford (saving for a dearer one on show by buying only what costs a tenth of it meanwhile),
// every few seconds it takes the counter speed-ups, and once a second it taps the town. It stops at
// the next map, which it buys as soon as it can. A rich player fills the roads first: it merges and
// raises income and buys vehicles while it can, and moves on only when the fleet is at the cap.
enum class Purse { earned, rich };

void play_town(int level, const Keys& start, double seconds, Purse purse, Recorder& rec) {
    Sweep t(level, start, rec.player + " playing");
    rec.watch(t);
    std::map<std::string, Control> controls;
    for (const Control& c : town_controls(level)) controls.emplace(c.button, c);
    std::vector<std::string> bar =
        purse == Purse::earned
            ? std::vector<std::string>{"Canvas/BottomBar/nextMap", "Canvas/BottomBar/addRoad", "Canvas/BottomBar/mergeCars",
                                       "Canvas/BottomBar/addIncome", "Canvas/BottomBar/addCar"}
            : std::vector<std::string>{"Canvas/BottomBar/mergeCars", "Canvas/BottomBar/addIncome", "Canvas/BottomBar/addCar",
                                       "Canvas/BottomBar/addRoad", "Canvas/BottomBar/nextMap"};
    // The five-stage town's last map ends nothing but the play: it is taken as soon as it shows.
    if (level == 3) std::rotate(bar.begin(), bar.end() - 1, bar.end());
    double next_decision = 0.5, next_tap = 0.3, next_panel = 3.0;
    while (t.now() < seconds && t.in_level()) {
        t.frame();
        rec.tick(t);
        if (t.now() >= next_tap) {
            t.tap_at({540.0f, 900.0f});
            next_tap += 1.0;
        }
        if (level == 2 && t.now() >= next_panel) {
            next_panel += 5.0;
            t.open_panel("Canvas/openMainMenu2");
            for (const char* k : {"Canvas/MainMenu2/SpeedUpFries", "Canvas/MainMenu2/SpeedUpHamburger", "Canvas/MainMenu2/SpeedUpPizza"})
                if (t.usable(k)) t.buy(controls.at(k));
            t.tap_button("Canvas/MainMenu2/closeMainMenu2");
        }
        if (t.now() < next_decision) continue;
        next_decision += 0.5;
        int goal = 0;
        for (const std::string& b : bar) {
            if (t.usable(b)) {
                if (purse == Purse::earned && goal > 0 && price_of(t.store, b) * 10 > goal) continue;
                if (b == "Canvas/BottomBar/nextMap") {
                    t.buy(level == 2 ? next_map(b, b + "/CurrentNextMapV", 2) : closing_notice());
                    if (level == 2) rec.moments.push_back({rec.player + ", after the next map", t.store.sorted()});
                    return;
                }
                if (purse == Purse::rich && b == "Canvas/BottomBar/addCar")
                    t.drum_vehicles(b, controls.at(b).price_label);
                else
                    t.buy(controls.at(b));
                break;
            }
            if (goal == 0 && t.shown(b) && price_of(t.store, b) > t.store.get_int("Money")) goal = price_of(t.store, b);
        }
    }
}

// The park played by a player who walks: onto the carousel's money point, to its control point to
// sell seats, tickets and speed, and every half minute back on foot to merge carts, speed the stalls
// up and open the next ride it can pay, until the next park is on offer.
void play_park(const Keys& start, double seconds, std::optional<int> money, Recorder& rec) {
    Sweep t(1, start, rec.player + " playing");
    rec.watch(t);
    if (money) {
        t.store.set_int("Money", *money);
        t.remember();
    }
    const std::vector<Control> walking = park_walk_controls();
    start_play(t);
    int ride = 0;
    auto serve_at = [&](int r) {
        if (!walk_to_ride(t, r)) return;
        ride = r;
        t.run(2.5);
    };
    auto open_ride = [&](int r) {
        if (!walk(t, r == 3 ? std::initializer_list<lt::vec3>{kFront, kMiddle, kMoneyPoints[2]}
                            : std::initializer_list<lt::vec3>{kFront, kMoneyPoints[r - 1]}))
            return;
        const std::string key = "Luna0" + std::to_string(r);
        if (!t.run_until(10.0, [&] { return t.store.get_int(key) == 0; })) t.fail("money point", key + " was not paid off");
        t.run(0.5);
    };
    // Each ride's point shows once the one before it is open: 2, then 1, then 3.
    auto open_what_it_can = [&] {
        for (int r : {1, 3})
            if (t.shown("MoneyPoints/Luna0" + std::to_string(r)) &&
                t.store.get_int("Money") >= t.store.get_int("Luna0" + std::to_string(r)))
                open_ride(r);
    };
    open_ride(2);
    open_what_it_can();
    serve_at(t.shown("Rides/Ride3") ? 3 : t.shown("Rides/Ride1") ? 1 : 2);
    double next_decision = t.now(), next_walk = t.now() + 30.0;
    while (t.now() < seconds && t.in_level()) {
        t.frame();
        rec.tick(t);
        if (ride > 0 && t.now() >= next_decision) {
            next_decision += 0.5;
            for (const Control& c : park_ride_controls(ride))
                if (t.usable(c.button)) {
                    t.buy(c);
                    break;
                }
        }
        if (t.now() < next_walk) continue;
        next_walk = t.now() + 30.0;
        if (ride > 0) t.tap_button("RideTop/Leave");
        ride = 0;
        // Every merge on offer, one after another (the 12 only guards the loop).
        for (int merges = 0; merges < 12 && t.usable(walking[0].button); ++merges) t.buy(walking[0]);
        t.open_panel("WalkHUD/BottomBar/openMainMenu2");
        for (std::size_t k = 1; k < walking.size(); ++k)
            if (t.usable(walking[k].button)) t.buy(walking[k]);
        t.tap_button("WalkHUD/MainMenu2/closeMainMenu2");
        open_what_it_can();
        t.run(0.1);
        if (t.usable("WalkHUD/BottomBar/nextMap")) {
            t.buy(next_map("WalkHUD/BottomBar/nextMap", "", 1));
            rec.moments.push_back({rec.player + ", after the next park", t.store.sorted()});
            return;
        }
        serve_at(t.shown("Rides/Ride3") ? 3 : t.shown("Rides/Ride1") ? 1 : 2);
    }
}

// The state relaunched: the release brings back what the store holds, then every control on offer
// is bought once (the next map last).
void relaunch(const Moment& m) {
    int level = 1;
    for (const auto& [key, value] : m.keys)
        if (key == "Level") level = std::clamp(value.i, 1, 3);
    Sweep t(level, m.keys, "relaunched from " + m.what);

    if (level >= 2) {
        std::array<std::size_t, 5> stored{};
        for (int tier = 1; tier <= 5; ++tier)
            stored[static_cast<std::size_t>(tier - 1)] = static_cast<std::size_t>(std::max(0, t.store.get_int(kTierTags[tier - 1])));
        auto on_road = [&] {
            for (int tier = 1; tier <= 5; ++tier)
                if (t.fleet(tier) != stored[static_cast<std::size_t>(tier - 1)]) return false;
            return true;
        };
        const bool released = t.run_until(30.0, on_road);
        t.run(1.0);
        if (!released || !on_road()) {
            std::string got, want;
            for (int tier = 1; tier <= 5; ++tier)
                got += " " + std::to_string(t.fleet(tier)), want += " " + std::to_string(stored[static_cast<std::size_t>(tier - 1)]);
            t.fail("release", "the roads carry" + got + " by tier, the store" + want);
        }
        for (const Control& c : town_controls(level)) {
            if (c.button.rfind("Canvas/MainMenu2/", 0) == 0) continue;
            if (t.usable(c.button)) t.buy(c);
        }
        if (level == 2) {
            t.open_panel("Canvas/openMainMenu2");
            for (const Control& c : town_controls(level))
                if (c.button.rfind("Canvas/MainMenu2/", 0) == 0 && t.usable(c.button)) t.buy(c);
            t.tap_button("Canvas/MainMenu2/closeMainMenu2");
        }
        if (t.usable("Canvas/BottomBar/nextMap"))
            t.buy(level == 2 ? next_map("Canvas/BottomBar/nextMap", "Canvas/BottomBar/nextMap/CurrentNextMapV", 2)
                             : closing_notice());
        return;
    }

    // The park: every ride gets back the seats bought for it, those still waiting for the builder too.
    std::array<int, 3> owed{};
    for (int r = 0; r < 3; ++r)
        owed[static_cast<std::size_t>(r)] = std::max(0, t.store.get_int(kBuiltKeys[r])) +
                                            std::max(0, t.store.get_int("Income0" + std::to_string(r + 1)));
    auto seated = [&] {
        for (int r = 0; r < 3; ++r)
            if (t.seats_on(r) != owed[static_cast<std::size_t>(r)]) return false;
        return true;
    };
    const bool restored = t.run_until(12.0, seated);
    t.run(1.0);
    if (!restored || !seated())
        t.fail("release", "the rides carry " + std::to_string(t.seats_on(0)) + "/" + std::to_string(t.seats_on(1)) + "/" +
                              std::to_string(t.seats_on(2)) + " seats, bought " + std::to_string(owed[0]) + "/" +
                              std::to_string(owed[1]) + "/" + std::to_string(owed[2]));
    start_play(t);
    const std::vector<Control> walking = park_walk_controls();
    if (t.usable(walking[0].button)) t.buy(walking[0]);
    t.open_panel("WalkHUD/BottomBar/openMainMenu2");
    for (std::size_t k = 1; k < walking.size(); ++k)
        if (t.usable(walking[k].button)) t.buy(walking[k]);
    t.tap_button("WalkHUD/MainMenu2/closeMainMenu2");
    const int ride = t.shown("Rides/Ride2") ? 2 : 0;
    if (ride > 0 && walk_to_ride(t, ride)) {
        t.run(2.5);
        for (const Control& c : park_ride_controls(ride))
            if (t.usable(c.button)) t.buy(c);
        t.tap_button("RideTop/Leave");
    }
    if (t.usable("WalkHUD/BottomBar/nextMap")) t.buy(next_map("WalkHUD/BottomBar/nextMap", "", 1));
}

void sweep(const std::vector<Moment>& moments) {
    std::printf("[ sweep ] %zu states\n", moments.size());
    const bool trace = std::getenv("LT_SWEEP_TRACE") != nullptr;
    for (const Moment& m : moments) {
        if (trace) {
            std::printf("  %s:", m.what.c_str());
            for (const auto& [key, value] : m.keys)
                if (value.type == lt::StoreType::integer &&
                    (key == "Level" || key == "CurrentPath" || key == "CurrentIncome" || key == "Money" ||
                     key.rfind("Car0", 0) == 0 || key.rfind("currentLunaNum", 0) == 0 || key.rfind("Income0", 0) == 0 ||
                     key.rfind("Luna0", 0) == 0 || key.rfind("Clicker0", 0) == 0))
                    std::printf(" %s=%d", key.c_str(), value.i);
            std::printf("\n");
        }
        relaunch(m);
    }
}

// One player's game: who it is, with what purse, for how long, and how often its store is taken.
struct Play {
    const char* who;
    Purse purse;
    double seconds;
    double every;
};

// A rich player starts with a fortune (the park's own new game sets its money, so there it comes
// after the seeding).
void play_and_relaunch(int level, std::initializer_list<Play> plays) {
    std::vector<Moment> moments;
    for (const Play& p : plays) {
        Recorder rec(moments, p.who, p.every);
        const bool rich = p.purse == Purse::rich;
        if (level == 1)
            play_park(new_player(1), p.seconds, rich ? std::optional<int>(20000) : std::nullopt, rec);
        else
            play_town(level, rich ? with_money(new_player(level), 2000000) : new_player(level), p.seconds, p.purse, rec);
    }
    sweep(moments);
}

TEST(RelaunchSweep, TheRideParkHoldsInEveryStateAndAfterEveryRelaunch) {
    play_and_relaunch(1, {{"a new player", Purse::earned, 180.0, 30.0}, {"a rich player", Purse::rich, 150.0, 15.0}});
}

TEST(RelaunchSweep, TheThreeRoadTownHoldsInEveryStateAndAfterEveryRelaunch) {
    play_and_relaunch(2, {{"a new player", Purse::earned, 270.0, 60.0}, {"a rich player", Purse::rich, 240.0, 30.0}});
}

TEST(RelaunchSweep, TheFiveStageTownHoldsInEveryStateAndAfterEveryRelaunch) {
    play_and_relaunch(3, {{"a new player", Purse::earned, 300.0, 60.0}, {"a rich player", Purse::rich, 200.0, 20.0}});
}

}  // namespace
}  // namespace game
