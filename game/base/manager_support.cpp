// The managers' shared helpers.
#include "game/base/manager_support.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/controls.h"
#include "engine/ui/graphics.h"
#include "game/base/money.h"

namespace game {

namespace {
// Gives the managers tag lookups, interval timing, control gating and a stored-count decrease. The
// lookups share the is_live filter, so the lists and the count agree on what is on the road.
// Timers, lists and stored values belong to the callers.
const lt::Color kAffordable{1.0f, 1.0f, 1.0f, 1.0f};
const lt::Color kClosed{0.0f, 0.0f, 0.0f, 1.0f};
}  // namespace

std::vector<lt::Object*> live_with_tag(lt::World& world, std::string_view tag) {
    std::vector<lt::Object*> found;
    append_live_with_tag(world, tag, found);
    return found;
}

// Does not empty the list first; a caller that reuses it must clear it or the objects pile up.
void append_live_with_tag(lt::World& world, std::string_view tag, std::vector<lt::Object*>& out) {
    for (lt::Object* o : world.tagged(tag))
        if (is_live(*o)) out.push_back(o);
}

std::size_t count_live_with_tag(lt::World& world, std::string_view tag) {
    std::size_t n = 0;
    for (const lt::Object* o : world.tagged(tag))
        if (is_live(*o)) ++n;
    return n;
}

bool interval_elapsed(float& elapsed, float interval, float dt) {
    if (!(interval > 0.0f)) return false;
    elapsed += dt;
    if (elapsed < interval) return false;
    // With interval 0.5, an elapsed 0.4 plus a frame of 0.8 makes 1.2: this keeps 0.2 and fires
    // once, dropping the second interval.
    elapsed = std::fmod(elapsed, interval);
    return true;
}

void gate(lt::Button* button, lt::Text* label, bool open) {
    if (button) button->interactable = open;
    if (label) label->color = open ? kAffordable : kClosed;
}

void take_three(lt::Store& store, const keys::IntKey& count) {
    // A count of 5 becomes 2, and a count of 2 becomes 0, not -1.
    count.set(store, std::max(0, add_clamped(count.get(store), -3)));
}

bool first_touch_began(lt::World& world) {
    const auto& touches = world.input().touches();
    // A second finger landing while the first is held does not count.
    return !touches.empty() && touches.front().phase == lt::TouchPhase::began;
}

}  // namespace game
