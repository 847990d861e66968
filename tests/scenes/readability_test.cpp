// What a new player reads on a phone. The boot scene and every level are played to the moments a
// player meets first and drawn as a 390 x 844 point phone at 3 pixels a point (1170 x 2532). Each
// text on the screen must read: its em at least 12 points tall, at least 4.5:1 against what lies
// behind its letters (the frame drawn without them), never mirrored or upside down, not cut by the
// screen's edge, clear of every other text, and no hint may lie over a price or a label.
//
// LT_READABILITY_SHOTS=DIR keeps the picture of every moment there (DIR/<moment>.png).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <sstream>

#include "engine/render/picture.h"
#include "engine/render/renderer.h"
#include "game/avatar/player_controller.h"
#include "tests/engine/render/offscreen_fixture.h"
#include "tests/scenes/shipped_level.h"

namespace game::test {
namespace {

constexpr glm::ivec2 kPhone{1170, 2532};
constexpr float kPointsWide = 390.0f;
constexpr float kMinimumPoints = 12.0f;
constexpr double kMinimumContrast = 4.5;

// WCAG's relative luminance and contrast ratio.
double channel(double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }
double luminance(double r, double g, double b) {
    return 0.2126 * channel(r) + 0.7152 * channel(g) + 0.0722 * channel(b);
}
double contrast(double a, double b) { return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05); }

struct Box {
    lt::vec2 min, max;
    bool overlaps(const Box& o) const {
        // A pixel of slack: boxes that only touch do not lie over each other.
        return min.x + 1.0f < o.max.x && o.min.x + 1.0f < max.x && min.y + 1.0f < o.max.y && o.min.y + 1.0f < max.y;
    }
    bool on_screen() const { return max.x > 0.0f && max.y > 0.0f && min.x < kPhone.x && min.y < kPhone.y; }
    bool wholly_on_screen() const { return min.x >= 0.0f && min.y >= 0.0f && max.x <= kPhone.x && max.y <= kPhone.y; }
};

// One text as the player sees it.
struct Reading {
    lt::DrawnText text;
    Box box;
    bool shows = false;     // some of its letters are in sight
    double contrast = 0.0;  // what nine in ten of its letters' pixels reach at least
    float points = 0.0f;    // its em, in points of the phone
    std::size_t letters = 0;  // pixels where its letters show
};

Reading read(const lt::DrawnText& t, const lt::Picture& behind, const lt::Picture& masked) {
    Reading r{t, {t.min, t.max}};
    r.points = t.em_pixels / (static_cast<float>(kPhone.x) / kPointsWide);
    const int x0 = std::max(0, static_cast<int>(std::floor(t.min.x))), y0 = std::max(0, static_cast<int>(std::floor(t.min.y)));
    const int x1 = std::min(kPhone.x - 1, static_cast<int>(std::ceil(t.max.x)));
    const int y1 = std::min(kPhone.y - 1, static_cast<int>(std::ceil(t.max.y)));
    std::vector<double> ratios;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            const std::uint8_t* b = behind.pixel(x, y);
            const std::uint8_t* m = masked.pixel(x, y);
            int differ = 0;
            for (int c = 0; c < 3; ++c) differ = std::max(differ, std::abs(int(b[c]) - int(m[c])));
            if (differ < 96) continue;  // not a letter's pixel, or only the rim of one
            const double bg[3] = {b[0] / 255.0, b[1] / 255.0, b[2] / 255.0};
            const double a = t.color.w;
            const double fg[3] = {t.color.x * a + bg[0] * (1 - a), t.color.y * a + bg[1] * (1 - a),
                                  t.color.z * a + bg[2] * (1 - a)};
            ratios.push_back(contrast(luminance(fg[0], fg[1], fg[2]), luminance(bg[0], bg[1], bg[2])));
        }
    r.letters = ratios.size();
    if (ratios.empty()) return r;
    r.shows = true;
    std::sort(ratios.begin(), ratios.end());
    r.contrast = ratios[ratios.size() / 10];
    return r;
}

std::string name_of(const Reading& r) { return "\"" + r.text.text + "\" (" + r.text.path + ")"; }

bool under(const std::string& path, const std::string& root) {
    return path == root || path.rfind(root + "/", 0) == 0;
}

// A moment of play: the level, the store it starts from, what the player does before looking,
// and the objects that are hints there.
struct Moment {
    const char* name;
    int build_index;
    std::function<void(lt::Store&)> prepare;
    std::function<void(ShippedLevel&)> play;
    // The camera frames the whole town: every text in sight must lie wholly on the screen, the
    // world's too (elsewhere a label the camera passes by may be cut by the edge).
    bool framed = false;
};

// Screen points of the phone in its pixels.
lt::vec2 at(float x_fraction, float y_fraction) { return {x_fraction * kPhone.x, y_fraction * kPhone.y}; }

void nothing(lt::Store&) {}
void wait(ShippedLevel& l, float seconds) { l.run(seconds); }
void start_playing(ShippedLevel& l) {
    l.run(0.5f);
    l.tap(at(0.5f, 0.55f));
    l.run(1.0f);
}
void granted(lt::Store& s) { s.set_int("Money", 1200); }

// Runs until `done` holds, at most `seconds` of play.
void run_until(ShippedLevel& l, float seconds, const std::function<bool()>& done) {
    for (int f = 0; f < static_cast<int>(seconds * 60.0f) && !done(); ++f) l.run(1.0f / 60.0f);
}

// The park's cameras look along world -Z: a thumb dragged right walks the avatar toward world -X,
// dragged up toward world -Z.
void walk_to(ShippedLevel& l, lt::vec3 target) {
    const lt::vec3 from = l.find("Avatar")->transform().position();
    const lt::vec2 way{target.x - from.x, target.z - from.z};
    const float distance = std::sqrt(way.x * way.x + way.y * way.y);
    if (distance < 0.05f) return;
    l.hold_drag(at(0.5f, 0.62f), {-way.x, way.y}, 120.0f, distance / 4.0f);
}
void on_the_pad(ShippedLevel& l) {
    start_playing(l);
    walk_to(l, {2.6f, 0.0f, 0.8f});
    run_until(l, 5.0f, [&] { return l.shown("Rides/Ride2"); });
    l.run(0.5f);
}
void at_the_carousel(ShippedLevel& l) {
    on_the_pad(l);
    walk_to(l, {3.2f, 0.0f, -1.0f});
    l.run(2.5f);
}

// Hints that the game shows on its own; anything under them is theirs.
const char* const kHints[] = {
    "LevelFrame/FrameCanvas/HomeUI/TapToPlay",
    "Hints/ClickHand", "Hints/LookOrder", "ComeHere", "Hints/DragToWalk", "PadMarker",
    "Canvas/ClickHand",
};

const Moment kMoments[] = {
    {"boot_logo", 0, nothing, [](ShippedLevel& l) { wait(l, 1.0f); }},
    {"boot_title", 0, nothing, [](ShippedLevel& l) { wait(l, 5.5f); }},
    {"park_first_look", 1, nothing, [](ShippedLevel& l) { wait(l, 1.0f); }, true},
    {"park_first_move", 1, nothing, start_playing},
    {"park_carousel_open", 1, nothing, on_the_pad},
    {"park_at_the_carousel", 1, nothing, at_the_carousel},
    {"park_first_delivery", 1, nothing,
     [](ShippedLevel& l) {
         at_the_carousel(l);
         run_until(l, 60.0f, [&] { return l.shown("Hints/LookOrder"); });
         l.run(0.5f);
     }},
    {"park_stall_panel", 1, nothing,
     [](ShippedLevel& l) {
         start_playing(l);
         l.press("WalkHUD/BottomBar/openMainMenu2");
     }},
    {"park_settings", 1, nothing,
     [](ShippedLevel& l) {
         start_playing(l);
         l.press("LevelFrame/FrameCanvas/settingShow");
     }},
    {"park_start_over_question", 1, nothing,
     [](ShippedLevel& l) {
         start_playing(l);
         l.press("LevelFrame/FrameCanvas/settingShow");
         l.press("LevelFrame/FrameCanvas/allBTN/StartOver");
     }},
    {"vehicles_first_look", 2, granted, [](ShippedLevel& l) { wait(l, 1.0f); }, true},
    {"vehicles_playing", 2, granted, start_playing},
    {"vehicles_counters", 2, granted,
     [](ShippedLevel& l) {
         start_playing(l);
         l.press("Canvas/openMainMenu2");
     }},
    {"vehicles_busy_road", 2,
     [](lt::Store& s) {
         granted(s);
         s.set_int("FirstTime", 1);
         for (const char* k : {"Checkout01", "Checkout02", "Checkout03"}) s.set_float(k, 5.0f);
         s.set_int("Car01", 6);
         s.set_int("Car02", 3);
         s.set_int("CurrentIncome", 2);
     },
     [](ShippedLevel& l) {
         start_playing(l);
         // Taps keep the fleet fast, so gates pay in quick succession.
         for (int i = 0; i < 20; ++i) l.tap(at(0.5f, 0.5f));
     }},
    {"town_first_look", 3, granted, [](ShippedLevel& l) { wait(l, 1.0f); }, true},
    {"town_playing", 3, granted, start_playing},
    {"town_full_fleet", 3,
     [](lt::Store& s) {
         granted(s);
         s.set_int("FirstTime", 1);
         for (const char* k : {"Car01", "Car02", "Car03", "Car04"}) s.set_int(k, 3);
         s.set_int("Car05", 1);
         s.set_int("CurrentIncome", 10);
         // The truck points still to pay, as a player who comes from the park has them: without
         // them the fifth stage lets the truck out at once and the finish panel hides the fleet.
         for (const char* k : {"NewTruck01", "NewTruck02", "NewTruck03"}) s.set_int(k, 1000);
     },
     [](ShippedLevel& l) {
         // The stored fleet comes out one by one; then taps keep it fast.
         l.run(8.0f);
         start_playing(l);
         for (int i = 0; i < 40; ++i) l.tap(at(0.5f, 0.5f));
     }},
};

void PrintTo(const Moment& m, std::ostream* os) { *os << m.name; }

class Readability : public lt::test::OffscreenTest, public testing::WithParamInterface<Moment> {};

TEST_P(Readability, EveryTextOnThePhoneReads) {
    const Moment& m = GetParam();
    ShippedLevel level(m.build_index, [&](lt::Store& s) {
        m.prepare(s);
    });
    level.world->input().set_screen_size(lt::vec2(kPhone));
    m.play(level);
    ASSERT_TRUE(level.complaints.empty()) << level.said();

    lt::Renderer& r = renderer();
    r.set_text_recording(true);
    r.set_glyph_mode(lt::Renderer::GlyphMode::hidden);
    const lt::Picture behind = draw(*level.world, kPhone);
    const std::vector<lt::DrawnText> texts = r.drawn_texts();
    r.set_glyph_mode(lt::Renderer::GlyphMode::masked);
    const lt::Picture masked = draw(*level.world, kPhone);
    r.set_glyph_mode(lt::Renderer::GlyphMode::normal);
    r.set_text_recording(false);
    if (const char* dir = std::getenv("LT_READABILITY_SHOTS")) {
        const lt::Picture seen = draw(*level.world, kPhone);
        lt::write_png(seen, std::string(dir) + "/" + m.name + ".png");
    }

    // Interface panels all but opaque: a world label under one is covered (its letters may still
    // tint the panel a little); what one reads there is the panel's own text.
    std::vector<Box> panels;
    for (lt::Image* image : level.world->find_all<lt::Image>())
        if (image->enabled() && image->object().active_in_hierarchy() && image->color.a >= 0.9f)
            if (const auto* rt = image->get_component<lt::RectTransform>())
                if (const auto rect = rt->screen_rect()) panels.push_back({rect->min, rect->max});
    auto covered = [&](const Box& b) {
        return std::any_of(panels.begin(), panels.end(), [&](const Box& p) {
            return p.min.x <= b.min.x && p.min.y <= b.min.y && b.max.x <= p.max.x && b.max.y <= p.max.y;
        });
    };
    std::vector<Reading> readings;
    for (const lt::DrawnText& t : texts)
        if (Box{t.min, t.max}.on_screen() && !(t.world && covered({t.min, t.max})))
            readings.push_back(read(t, behind, masked));

    std::ostringstream faults;
    if (std::getenv("LT_READABILITY_TRACE"))
        for (const Reading& a : readings)
            std::cerr << name_of(a) << (a.shows ? " shows" : " hidden") << " " << a.points << " pt " << a.contrast
                      << ":1 " << a.letters << " letter pixels, box " << a.box.min.x << "," << a.box.min.y << " " << a.box.max.x << "," << a.box.max.y << "\n";
    for (const Reading& a : readings) {
        if (!a.shows) continue;
        if (a.points < kMinimumPoints)
            faults << "\n  " << name_of(a) << " is " << a.points << " points tall (at least " << kMinimumPoints << ")";
        if (a.contrast < kMinimumContrast)
            faults << "\n  " << name_of(a) << " stands " << a.contrast << ":1 against what lies behind it (at least "
                   << kMinimumContrast << ":1)";
        if ((m.framed || !a.text.world) && !a.box.wholly_on_screen())
            faults << "\n  " << name_of(a) << " is cut by the edge of the screen";
        if (a.text.mirrored) faults << "\n  " << name_of(a) << " reads mirrored";
        if (a.text.upside_down) faults << "\n  " << name_of(a) << " reads upside down";
    }
    // Texts of one kind must stand apart; the interface covering the world is its business (a bar,
    // a panel), except where a hint does it, below.
    for (std::size_t i = 0; i < readings.size(); ++i)
        for (std::size_t j = i + 1; j < readings.size(); ++j) {
            const Reading &a = readings[i], &b = readings[j];
            if (a.shows && b.shows && a.text.world == b.text.world && a.box.overlaps(b.box))
                faults << "\n  " << name_of(a) << " and " << name_of(b) << " lie over each other";
        }
    // A hint covers whatever lies under its plate or any of its texts, shown or hidden by it.
    for (const char* hint : kHints) {
        std::vector<std::pair<std::string, Box>> covers;
        if (level.shown(hint))
            if (const auto* rt = level.find(hint)->get_component<lt::RectTransform>())
                if (const auto rect = rt->screen_rect(); rect && level.find(hint)->get_component<lt::Image>())
                    covers.push_back({std::string("the plate of ") + hint, {rect->min, rect->max}});
        for (const Reading& h : readings)
            if (h.shows && under(h.text.path, hint)) covers.push_back({"the hint " + name_of(h), h.box});
        for (const auto& [what, box] : covers)
            for (const Reading& other : readings)
                if (!under(other.text.path, hint) && box.overlaps(other.box))
                    faults << "\n  " << what << " lies over " << name_of(other);
    }
    EXPECT_TRUE(faults.str().empty()) << m.name << ":" << faults.str();
}

INSTANTIATE_TEST_SUITE_P(Moments, Readability, testing::ValuesIn(kMoments),
                         [](const testing::TestParamInfo<Moment>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace game::test
