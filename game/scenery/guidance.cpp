// Hints, markers and the helpers that keep the interface readable.
#include "game/scenery/guidance.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/look/camera.h"
#include "engine/ui/canvas.h"
#include "game/avatar/player_controller.h"
#include "game/base/missing_reference.h"
#include "game/base/store_keys.h"

namespace game {

namespace {

// The share of the way an ease covers this frame, independent of the frame rate.
float eased_share(float sharpness, float dt) { return sharpness <= 0.0f ? 1.0f : 1.0f - std::exp(-sharpness * dt); }

// Height is left out, so a difference in y alone never counts as distance walked or keeps a marker
// from being reached.
float ground_distance(lt::vec3 a, lt::vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

}  // namespace

void LabelFollowsButton::on_update() {
    const lt::Button* b = button.get();
    auto* label = get_component<lt::Text>();
    if (!b || !label) {
        // Names the one that is missing; when both are, the button is reported first.
        note_missing(*this, b ? "its own Text" : "button");
        return;
    }
    label->color = b->interactable ? onColor : offColor;
}

void ShowWhileActive::on_update() {
    const lt::Object* w = watched.get();
    lt::Object* t = target.get();
    if (!w || !t) {
        note_missing(*this, w ? "target" : "watched");
        return;
    }
    // With whenActive false the rule is inverted: the target shows while the watched object is
    // inactive. An inactive parent makes the watched object count as inactive too.
    const bool show = w->active_in_hierarchy() == whenActive;
    // Compares the target's own flag, not its state in the hierarchy; under an inactive parent the
    // latter would stay false and the call would repeat on each update.
    if (t->active_self() != show) t->set_active(show);
}

void HintUntilWalked::on_start() {
    player_ = lt::Ref<PlayerController>(world().find_first<PlayerController>());
    done_ = keys::HasWalked.get(store()) != 0;  // a returning player has walked already
    // Sets the hint's visibility at once instead of leaving the scene's setting until the next
    // update.
    on_update();
}

void HintUntilWalked::on_update() {
    lt::Object* h = hint.get();
    if (!h) {
        note_missing(*this, "hint");
        return;
    }
    const PlayerController* p = player_.get();
    // Hidden unless proved otherwise: no player, a player not in the Playing state or a finished
    // hint all leave this false.
    bool show = false;
    if (!done_ && p && p->playerstate == PlayerState::Playing) {
        const lt::vec3 at = p->transform().position();
        // The starting point is taken at the first update in play, not in on_start, so being moved
        // before play begins does not count as walking.
        if (!began_) {
            began_ = true;
            from_ = at;
        }
        // Straight-line distance from the starting point, not the length of the path: walking in a
        // small circle never finishes the hint.
        if (ground_distance(at, from_) >= distance) {
            done_ = true;
            // Stored so that on_start finds the hint done the next time the scene loads.
            keys::HasWalked.set(store(), 1);
        }
        show = !done_;
        // Another active hint only hides this one. Walking is measured above, so the hint can be
        // finished without having been seen.
        for (const lt::ObjectRef& other : waitFor)
            if (const lt::Object* o = other.get(); o && o->active_in_hierarchy()) show = false;
    }
    if (h->active_self() != show) h->set_active(show);
}

void MarkerUntilReached::on_start() {
    player_ = lt::Ref<PlayerController>(world().find_first<PlayerController>());
    on_update();
}

void MarkerUntilReached::on_update() {
    lt::Object* m = marker.get();
    if (!m) {
        note_missing(*this, "marker");
        return;
    }
    const lt::Object* at = place.get();
    // A place that is gone or inactive counts as reached. Nothing clears done_ afterwards, so the
    // marker stays off even if the place comes back. This also guards the next test, which reads
    // the place only while done_ is false.
    if (!at || !at->active_in_hierarchy()) done_ = true;
    if (const PlayerController* p = player_.get();
        !done_ && p && ground_distance(p->transform().position(), at->transform().position()) <= radius)
        done_ = true;
    // Equal values mean the marker is in the wrong state: shown though done, or hidden though not
    // done.
    if (m->active_self() == done_) m->set_active(!done_);
}

void SwipeMotion::on_start() {
    // Kept once as the base for each later offset; adding to the current position instead would
    // make the motion drift.
    if (auto* rt = get_component<lt::RectTransform>()) rest_ = rt->anchored_position;
}

void SwipeMotion::on_update() {
    auto* rt = get_component<lt::RectTransform>();
    // A period of zero would make both the fmod and the division below meaningless.
    if (!rt || period <= 0.0f) return;
    time_ = std::fmod(time_ + world().time().delta, period);
    // There and back on a cosine: slow at both ends, as a finger turns.
    const float share = 0.5f - 0.5f * std::cos(2.0f * std::numbers::pi_v<float> * time_ / period);
    // With a period of 2 s the share is 0.5 at 0.5 s, 1 at 1 s and back to 0 at 2 s.
    rt->anchored_position = rest_ + offset * share;
}

// The last active entry wins, whatever comes before it: with entries 0 and 2 active and 1 not, the
// stage is 2. With none active it is -1.
int StageCamera::stage() const {
    int last = -1;
    for (std::size_t i = 0; i < stages.size(); ++i)
        if (const lt::Object* o = stages[i].get(); o && o->active_in_hierarchy()) last = static_cast<int>(i);
    return last;
}

void StageCamera::move(float share) {
    const int s = stage();
    // With no stage active the camera stays where it is.
    if (s < 0) return;
    const auto i = static_cast<std::size_t>(s);
    if (i >= positions.size() || i >= rotations.size()) {
        note_missing(*this, "positions and rotations for every stage");
        return;
    }
    // An unset rig means this component's own object. A rig that was set but no longer resolves is
    // reported instead, so the wrong object is not moved.
    lt::Object* moved = rig.is_null() ? &object() : rig.get();
    if (!moved) {
        note_missing(*this, "rig");
        return;
    }
    lt::Transform& t = moved->transform();
    // Covers a share of what is left, so repeated calls slow down as they near the target; a share
    // of 1 lands on it.
    t.set_position(t.position() + (positions[i] - t.position()) * share);
    t.set_rotation(glm::slerp(t.rotation(), lt::euler_to_quat(rotations[i]), share));
}

// Jumps straight to the current stage, so the scene does not open with a glide.
void StageCamera::on_start() { move(1.0f); }

// At sharpness 5 a frame of 0.1 s covers about 39% of the remaining way; at 0 or below the camera
// snaps.
void StageCamera::on_update() { move(eased_share(sharpness, world().time().delta)); }

// Estimates a world label's rectangle on screen from its character counts, then projects the four
// corners through the main camera. min and max have meaning only when this returns true, since a
// later corner can fail after earlier ones were written.
bool world_label_box(const lt::Text3D& label, lt::vec2 screen, lt::vec2& min, lt::vec2& max) {
    const lt::Camera* cam = lt::Camera::main(label.world());
    if (!cam || label.text.empty() || label.font_size <= 0.0f) return false;
    // Lines and their longest run of characters; a character is a little over half the text's
    // size wide in the game's font, a line a little more than its size tall.
    int lines = 1;
    std::size_t longest = 0, run = 0;
    for (char c : label.text) {
        if (c == '\n') {
            ++lines;
            run = 0;
            continue;
        }
        // Skips UTF-8 continuation bytes, so a character of several bytes counts once.
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) longest = std::max(longest, ++run);
    }
    const float size = label.font_size / 10.0f;
    // At font size 10, "Hi" above "there" has a longest run of 5 and 2 lines, giving 3.0 by 2.5
    // before the object's scale.
    const lt::vec2 extent{0.6f * size * static_cast<float>(longest), 1.25f * size * static_cast<float>(lines)};
    // Columns 0 and 1 are the label's right and up axes with scale included; column 3 is its
    // position.
    const lt::mat4 m = label.transform().local_to_world();
    const lt::vec3 at(m[3]);
    lt::vec3 x(m[0]), y(m[1]);
    // A billboard turns to the camera, so the camera's axes replace its own, and the length of its
    // x axis serves as the scale for both.
    if (label.facing == lt::TextFacing::billboard) {
        const float scale = glm::length(x);
        x = cam->transform().right() * scale;
        y = cam->transform().up() * scale;
    }
    int column = 1, row = 1;  // where the object sits in the box: 0 left/top .. 2 right/bottom
    switch (label.alignment) {
        case lt::TextAlignment::upper_left: column = 0, row = 0; break;
        case lt::TextAlignment::upper_center: row = 0; break;
        case lt::TextAlignment::upper_right: column = 2, row = 0; break;
        case lt::TextAlignment::middle_left: column = 0; break;
        case lt::TextAlignment::middle_center: break;
        case lt::TextAlignment::middle_right: column = 2; break;
        case lt::TextAlignment::lower_left: column = 0, row = 2; break;
        case lt::TextAlignment::lower_center: row = 2; break;
        case lt::TextAlignment::lower_right: column = 2, row = 2; break;
    }
    // For an extent of 3.0 by 2.5, centred text starts at left -1.5 and top 1.25; upper left
    // starts at 0 and 0, lower right at -3.0 and 2.5.
    const float left = -0.5f * static_cast<float>(column) * extent.x, top = 0.5f * static_cast<float>(row) * extent.y;
    bool any = false;
    for (const lt::vec2 corner : {lt::vec2(left, top), lt::vec2(left + extent.x, top), lt::vec2(left, top - extent.y),
                                  lt::vec2(left + extent.x, top - extent.y)}) {
        const lt::vec3 p = cam->world_to_screen(at + x * corner.x + y * corner.y, screen);
        // A point level with or behind the camera has no usable screen position, so one such
        // corner drops the whole label.
        if (p.z <= 0.0f) return false;
        const lt::vec2 q(p.x, p.y);
        // Takes the extremes of all four corners, because on a turned label any of them may end up
        // leftmost or lowest.
        min = any ? glm::min(min, q) : q;
        max = any ? glm::max(max, q) : q;
        any = true;
    }
    return true;
}

// Gathers the screen boxes of the visible labels, then moves the hint to the spot that covers
// least of them, staying put while its current spot is clear.
void HintPlacer::on_update() {
    auto* rt = get_component<lt::RectTransform>();
    if (!rt || spots.empty()) return;
    const lt::vec2 screen = world().input().screen_size();
    struct Box {
        lt::vec2 min, max;
    };
    std::vector<Box> labels;
    for (const lt::Text3D* t : world().find_all<lt::Text3D>()) {
        Box b;
        // world_label_box must run before the edge tests, since it fills the box they read. Labels
        // wholly off screen are dropped.
        if (t->enabled() && t->color.a > 0.0f && world_label_box(*t, screen, b.min, b.max) && b.max.x > 0.0f &&
            b.max.y > 0.0f && b.min.x < screen.x && b.min.y < screen.y)
            labels.push_back(b);
    }
    for (const lt::Text* t : world().find_all<lt::Text>()) {
        if (!t->enabled() || t->text.empty() || t->color.a <= 0.0f) continue;
        // Its own labels go with it.
        bool own = false;
        // Walks up the parents to see whether the text lies under the hint; counting it would make
        // the hint avoid itself.
        for (const lt::Object* o = &t->object(); o && !own; o = o->transform().parent()) own = o == &object();
        if (own) continue;
        if (const auto* other = t->get_component<lt::RectTransform>())
            if (const auto r = other->screen_rect()) labels.push_back({r->min, r->max});
    }
    // How much of the labels the hint's rectangle would cover at a spot.
    auto covered = [&](std::size_t spot) {
        // The rectangle is measured by placing the hint at the spot for a moment, then restoring
        // it, so trying a spot leaves no trace.
        const lt::vec2 keep = rt->anchored_position;
        rt->anchored_position = spots[spot];
        const auto r = rt->screen_rect();
        rt->anchored_position = keep;
        if (!r) return 0.0f;
        // The margin widens the hint on each side, so a label that is merely close counts as
        // covered.
        const lt::vec2 lo = r->min - margin, hi = r->max + margin;
        float area = 0.0f;
        for (const Box& b : labels) {
            const lt::vec2 a = glm::max(lo, b.min), z = glm::min(hi, b.max);
            // An overlap of 10 by 4 adds 40, while edges that only touch add nothing. Where labels
            // overlap each other, the shared area counts once for each.
            if (a.x < z.x && a.y < z.y) area += (z.x - a.x) * (z.y - a.y);
        }
        return area;
    };
    // A clear current spot is kept even if an earlier one has become clear, which stops the hint
    // from hopping about. The range test covers a list that has shrunk since.
    if (current_ >= 0 && static_cast<std::size_t>(current_) < spots.size() && covered(static_cast<std::size_t>(current_)) == 0.0f) {
        rt->anchored_position = spots[static_cast<std::size_t>(current_)];
        return;
    }
    std::size_t best = 0;
    // Negative means nothing measured yet; a real area is never below zero.
    float least = -1.0f;
    for (std::size_t i = 0; i < spots.size(); ++i) {
        const float c = covered(i);
        // Strictly less, so a tie goes to the earlier spot: areas 40, 12, 12 choose index 1.
        if (least < 0.0f || c < least) {
            least = c;
            best = i;
        }
        if (c == 0.0f) break;
    }
    current_ = static_cast<int>(best);
    rt->anchored_position = spots[best];
}

void HintPlacer::bind(lt::Registry& registry) {
    // The chosen spot is running state and is not registered.
    registry.add<HintPlacer>("HintPlacer").field("spots", &HintPlacer::spots).field("margin", &HintPlacer::margin);
}

void LabelFollowsButton::bind(lt::Registry& registry) {
    registry.add<LabelFollowsButton>("LabelFollowsButton")
        .field("button", &LabelFollowsButton::button)
        .field("onColor", &LabelFollowsButton::onColor)
        .field("offColor", &LabelFollowsButton::offColor);
}

void ShowWhileActive::bind(lt::Registry& registry) {
    registry.add<ShowWhileActive>("ShowWhileActive")
        .field("watched", &ShowWhileActive::watched)
        .field("target", &ShowWhileActive::target)
        .field("whenActive", &ShowWhileActive::whenActive);
}

void HintUntilWalked::bind(lt::Registry& registry) {
    registry.add<HintUntilWalked>("HintUntilWalked")
        .field("hint", &HintUntilWalked::hint)
        .field("distance", &HintUntilWalked::distance)
        .field("waitFor", &HintUntilWalked::waitFor);
}

void MarkerUntilReached::bind(lt::Registry& registry) {
    registry.add<MarkerUntilReached>("MarkerUntilReached")
        .field("marker", &MarkerUntilReached::marker)
        .field("place", &MarkerUntilReached::place)
        .field("radius", &MarkerUntilReached::radius);
}

void SwipeMotion::bind(lt::Registry& registry) {
    registry.add<SwipeMotion>("SwipeMotion").field("offset", &SwipeMotion::offset).field("period", &SwipeMotion::period);
}

void StageCamera::bind(lt::Registry& registry) {
    // The lists stages, positions and rotations are matched by index, so an entry added to one
    // needs its partners in the others.
    registry.add<StageCamera>("StageCamera")
        .field("rig", &StageCamera::rig)
        .field("stages", &StageCamera::stages)
        .field("positions", &StageCamera::positions)
        .field("rotations", &StageCamera::rotations)
        .field("sharpness", &StageCamera::sharpness);
}

}  // namespace game
