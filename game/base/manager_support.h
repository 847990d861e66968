// Helpers the managers and their buttons share: finding the units on the road, stepping interval
// timers, showing and gating controls, and the merge's lowering of a stored count.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "engine/lt.h"
#include "game/base/store_keys.h"

namespace lt {
class Button;
class Text;
}  // namespace lt

namespace game {

// The active objects with the tag, in creation order, leaving out those destroyed this frame: the
// engine keeps them until the frame ends, but a unit merged away is no longer on the road.
std::vector<lt::Object*> live_with_tag(lt::World& world, std::string_view tag);
// What those lists hold: active in the hierarchy and not destroyed this frame.
inline bool is_live(const lt::Object& o) { return o.active_in_hierarchy() && !o.destroy_pending(); }
// The same, added to the end of `out` (a list kept by the caller from frame to frame).
void append_live_with_tag(lt::World& world, std::string_view tag, std::vector<lt::Object*>& out);
std::size_t count_live_with_tag(lt::World& world, std::string_view tag);

// The game's interval timer: adds the frame time and, once the interval is reached, keeps the
// remainder and says so (at most once per call). A non-positive interval never fires: a remainder
// by zero is undefined and would leave the timer NaN for good.
bool interval_elapsed(float& elapsed, float interval, float dt);

template <class T>
T* element(const std::vector<lt::Ref<T>>& list, std::size_t i) {
    return i < list.size() ? list[i].get() : nullptr;
}
inline lt::Object* element(const std::vector<lt::ObjectRef>& list, std::size_t i) {
    return i < list.size() ? list[i].get() : nullptr;
}
inline lt::TemplateRef element(const std::vector<lt::TemplateRef>& list, std::size_t i) {
    return i < list.size() ? list[i] : lt::TemplateRef{};
}

inline void show(lt::Object* object, bool on) {
    if (object) object->set_active(on);
}
inline void show(lt::Component* component, bool on) {
    if (component) component->object().set_active(on);
}

// A control gated by a price: interactable with a white label when affordable, else closed and black.
void gate(lt::Button* button, lt::Text* label, bool open);

// Lowers a stored unit count by a merge's three, never below 0: the road may hold units the store
// never counted (the ones a scene places), and a count below 0 would be owed units.
void take_three(lt::Store& store, const keys::IntKey& count);

// A finger came down this frame (the first touch is in its began phase).
bool first_touch_began(lt::World& world);

}  // namespace game
