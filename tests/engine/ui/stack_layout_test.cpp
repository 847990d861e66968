// A panel that stacks its rows: rows follow each other from the top, hidden ones take no room,
// the panel is as tall as what it shows, and a fixed control keeps its corner.
#include <gtest/gtest.h>

#include "engine/ui/stack_layout.h"
#include "tests/engine/ui/ui_world.h"

namespace lt::test {
namespace {

struct StackCase {
    const char* name;
    bool shown[3];          // which of the three rows are active
    float height;           // the panel's height that follows
    float tops[3];          // each shown row's top below the panel's top (unused for hidden rows)
};

void PrintTo(const StackCase& c, std::ostream* os) { *os << c.name; }

class StackedRows : public testing::TestWithParam<StackCase> {};

TEST_P(StackedRows, FollowEachOtherFromTheTopAndThePanelFitsThem) {
    const StackCase& c = GetParam();
    UiWorld t;
    Object* panel = t.image("Panel", t.canvas, {0, 80}, {860, 720});
    auto* stack = panel->add_component<StackLayout>();
    stack->padding = 40;
    stack->spacing = 20;
    Object* title = t.box("Title", panel, {0, 300}, {700, 90});
    Object* rows[3] = {t.image("Row0", panel, {0, 150}, {700, 150}), t.image("Row1", panel, {0, 0}, {700, 150}),
                       t.image("Row2", panel, {0, -150}, {700, 120})};
    Object* close = t.box("Close", panel, {-20, -20}, {150, 90});
    auto* close_rt = close->get_component<RectTransform>();
    close_rt->anchor_min = close_rt->anchor_max = close_rt->pivot = {1, 1};
    stack->fixed = {close};
    for (int i = 0; i < 3; ++i) rows[i]->set_active(c.shown[i]);
    t.step();

    const UiRect p = *panel->get_component<RectTransform>()->screen_rect();
    EXPECT_NEAR(p.size().y, c.height, 0.01f);
    EXPECT_NEAR(p.min.y, 960.0f - 80.0f - c.height / 2.0f, 0.01f) << "it grows and shrinks about its place";
    EXPECT_NEAR(title->get_component<RectTransform>()->screen_rect()->min.y - p.min.y, 40.0f, 0.01f);
    for (int i = 0; i < 3; ++i) {
        if (!c.shown[i]) continue;
        const UiRect r = *rows[i]->get_component<RectTransform>()->screen_rect();
        EXPECT_NEAR(r.min.y - p.min.y, c.tops[i], 0.01f) << "row " << i;
        EXPECT_NEAR(r.center().x, p.center().x, 0.01f) << "row " << i << " keeps its place across";
    }
    const UiRect k = *close_rt->screen_rect();
    EXPECT_NEAR(k.max.x, p.max.x - 20.0f, 0.01f) << "the close control stays in its corner";
    EXPECT_NEAR(k.min.y, p.min.y + 20.0f, 0.01f);
}

// Title 90, rows 150, 150 and 120 high, 20 between, 40 above and below.
const StackCase kStackCases[] = {
    {"all_rows", {true, true, true}, 40 + 90 + 20 + 150 + 20 + 150 + 20 + 120 + 40, {150, 320, 490}},
    {"first_row_only", {true, false, false}, 40 + 90 + 20 + 150 + 40, {150, 0, 0}},
    {"a_hidden_middle_row_leaves_no_gap", {true, false, true}, 40 + 90 + 20 + 150 + 20 + 120 + 40, {150, 0, 320}},
    {"no_row", {false, false, false}, 40 + 90 + 40, {0, 0, 0}},
};

INSTANTIATE_TEST_SUITE_P(Cases, StackedRows, testing::ValuesIn(kStackCases),
                         [](const testing::TestParamInfo<StackCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace lt::test
