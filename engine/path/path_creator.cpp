// PathCreator: building from scene fields, world-space queries, edits and their notification.
#include "engine/path/path_creator.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/core/log.h"
#include "engine/core/text.h"
#include "engine/world/registry.h"

namespace lt {

// Builds without notifying, unlike rebuild(): the path exists from creation on, but no callback
// runs for it.
void PathCreator::on_create() { build(); }

// Only warns. A path with too few anchors stays in place, and the queries below fall back to the
// object's own transform when the table has too few vertices.
void PathCreator::on_start() {
    // Checked at the first frame rather than at creation, so that code adding a path and filling it
    // in the same frame is not taken for a broken scene.
    if (path_.anchor_count() < 2) {
        log().warn_once(object().path() + "/PathCreator.anchors",
                        object().path() + ": PathCreator.anchors needs at least 2 anchors, found " +
                            std::to_string(path_.anchor_count()));
    }
}

// Replaces path_ from the public fields and tells no subscriber. Code that changes the fields
// directly sees no effect in the queries until rebuild() runs this again.
void PathCreator::build() {
    // Written as a negated comparison so that NaN, which fails every ordering test, is replaced
    // along with values that are too small.
    if (!(vertex_spacing >= BezierPath::kMinSpacing)) {
        log().warn_once(object().path() + "/PathCreator.vertex_spacing",
                        object().path() + ": PathCreator.vertex_spacing must be at least 0.001, found " +
                            std::to_string(vertex_spacing) + "; using 0.1");
        // The field itself is corrected, because the check at the end compares it with the spacing
        // the path really uses. A 0 left here would make every path look widened.
        vertex_spacing = BezierPath::kDefaultSpacing;
    }
    if (auto_controls) {
        path_ = BezierPath(anchors, closed, vertex_spacing);
    } else {
        path_ = BezierPath(anchors, controls, closed, vertex_spacing);
        // Four anchors need 6 points when open (3 segments) and 8 when closed (4 segments). The
        // refused field is left as it was found.
        if (!path_.controls_accepted()) {
            log().warn_once(object().path() + "/PathCreator.controls",
                            object().path() + ": PathCreator.controls needs " +
                                std::to_string(2 * path_.segment_count()) + " points (two per segment), found " +
                                std::to_string(controls.size()) + "; using auto controls");
        }
    }
    // The path only ever widens the spacing, and only to stay within kMaxVertices, so a larger
    // value here means the limit was hit.
    if (path_.vertex_spacing() > vertex_spacing) {
        log().warn_once(object().path() + "/PathCreator.table",
                        object().path() + ": PathCreator: the path is too long for vertex_spacing " +
                            std::to_string(vertex_spacing) + " (more than " + std::to_string(BezierPath::kMaxVertices) +
                            " vertices); using " + std::to_string(path_.vertex_spacing()));
    }
}

// Notifies after the new path is in place, so callbacks that query it get the new shape.
void PathCreator::rebuild() {
    build();
    notify();
}

vec3 PathCreator::point_at_distance(float distance, EndOfPath mode) const {
    // One vertex is enough for a position, whereas the direction queries need two.
    if (path_.vertices().empty()) return transform().position();
    const vec3 local = path_.point_at_distance(distance, mode);
    return vec3(transform().local_to_world() * vec4(local, 1.0f));
}

vec3 PathCreator::direction_at_distance(float distance, EndOfPath mode) const {
    if (path_.vertices().size() < 2) return transform().forward();
    const vec3 local = path_.direction_at_distance(distance, mode);
    // The 3x3 part leaves out translation, which must not affect a direction. Scale still changes
    // the length: (0.6, 0, 0.8) under a scale of 2 becomes (1.2, 0, 1.6), l2 is 4, and dividing by
    // 2 makes it unit again.
    const vec3 world = glm::mat3(transform().local_to_world()) * local;
    const float l2 = glm::dot(world, world);
    // A matrix that flattens the direction to almost nothing, such as a zero scale, would
    // otherwise lead to a division by zero.
    return l2 > 1e-12f ? world / std::sqrt(l2) : transform().forward();
}

quat PathCreator::rotation_at_distance(float distance, EndOfPath mode) const {
    if (path_.vertices().size() < 2) return transform().rotation();
    return look_rotation(direction_at_distance(distance, mode));
}

// Differs from place_at_distance() when the direction collapses: this keeps the object's full
// rotation, while the other looks along the object's forward and so loses any roll.
PathCreator::Pose PathCreator::pose_at_distance(float distance, EndOfPath mode) const {
    if (path_.vertices().size() < 2) return {point_at_distance(distance, mode), transform().rotation()};
    vec3 local_point, local_direction;
    path_.sample_at_distance(distance, mode, local_point, local_direction);
    const mat4 m = transform().local_to_world();
    const vec3 world_direction = glm::mat3(m) * local_direction;
    const float l2 = glm::dot(world_direction, world_direction);
    return {vec3(m * vec4(local_point, 1.0f)),
            l2 > 1e-12f ? look_rotation(world_direction) : transform().rotation()};
}

PathCreator::Pose PathCreator::place_at_distance(float distance, EndOfPath mode) const {
    if (path_.vertices().size() < 2) return {point_at_distance(distance, mode), rotation_at_distance(distance, mode)};
    // The same steps as the two calls: one table lookup and one matrix serve both.
    vec3 local_point, local_direction;
    path_.sample_at_distance(distance, mode, local_point, local_direction);
    const mat4 m = transform().local_to_world();
    const vec3 world = glm::mat3(m) * local_direction;
    const float l2 = glm::dot(world, world);
    const vec3 direction = l2 > 1e-12f ? world / std::sqrt(l2) : transform().forward();
    return {vec3(m * vec4(local_point, 1.0f)), facing(direction)};
}

// Remembers the last direction and its rotation, which pays off when successive calls get the same
// direction, as on a straight stretch. Although const, it writes last_facing_. The rotation
// depends on the direction alone, so path edits need not clear the entry.
quat PathCreator::facing(vec3 direction) const {
    // Compared as bits: -0 and 0, or two NaNs, are not taken for each other.
    if (last_facing_.known && std::memcmp(&last_facing_.direction, &direction, sizeof direction) == 0)
        return last_facing_.rotation;
    last_facing_ = {direction, look_rotation(direction), true};
    return last_facing_.rotation;
}

// The point is in world space, but the result is a distance along the local path, ready to pass to
// the other queries. Under a scale of 2, one unit of it covers two world units.
float PathCreator::closest_distance_to(vec3 world_point) const {
    return path_.closest_distance_to(world_point, transform().local_to_world());
}

vec3 PathCreator::anchor(int i) const {
    // An index out of range gives the origin, which a caller cannot tell from an anchor placed
    // there.
    if (i < 0 || i >= path_.anchor_count()) return vec3(0.0f);
    return path_.anchor(i);
}

void PathCreator::set_anchor(int i, vec3 local_position) {
    if (i < 0 || i >= path_.anchor_count()) {
        log().warn_once(object().path() + "/PathCreator.set_anchor",
                        object().path() + ": PathCreator.set_anchor(" + std::to_string(i) + ") is outside its " +
                            std::to_string(path_.anchor_count()) + " anchors; skipped");
        return;
    }
    // An unchanged position skips both the resampling and the notification, so a callback that
    // sets the same anchor to the same place does not recurse without end.
    if (path_.anchor(i) == local_position) return;
    path_.set_anchor(i, local_position);
    // Keep the fields in step, so a dump or a copy of this object carries the edited path.
    anchors = path_.anchors();
    // Given handles move with their anchor, so the field must follow or the next build() would
    // undo that. Computed handles are not copied, and the field keeps what it held.
    if (!path_.auto_controls()) controls = path_.controls();
    notify();
}

// With no anchors the index is -1, which set_anchor() refuses with a warning.
void PathCreator::set_last_anchor(vec3 local_position) { set_anchor(path_.anchor_count() - 1, local_position); }

// Returns 0 for an empty callback. The same value marks removed entries in the list.
PathCreator::Subscription PathCreator::subscribe(Component& owner, std::function<void()> callback) {
    if (!callback) return 0;
    const Subscription id = ++next_id_;
    // An entry added by a running callback lies beyond the range that notification walks, so that
    // round does not call it.
    subscribers_.push_back({id, Ref<Component>(&owner), std::move(callback)});
    return id;
}

void PathCreator::unsubscribe(Subscription subscription) {
    for (auto& s : subscribers_) {
        if (s.id != subscription) continue;
        s.id = 0;
        // The callback may be the one running now: release it only once the notification is over.
        if (notifying_ == 0) s.callback = nullptr;
        has_removed_ = true;
    }
    // Erasing during a notification would shift the entries under its index: with three entries,
    // removing the first while it runs would skip the second and leave index 2 past the end.
    // notify() erases them later instead.
    if (notifying_ == 0 && has_removed_) {
        subscribers_.erase(std::remove_if(subscribers_.begin(), subscribers_.end(),
                                          [](const Subscriber& s) { return s.id == 0; }),
                           subscribers_.end());
        has_removed_ = false;
    }
}

// Marked entries and those whose owner is gone may still be in the list, so its size can exceed
// this count.
std::size_t PathCreator::subscriber_count() const {
    std::size_t n = 0;
    for (const auto& s : subscribers_)
        if (s.id != 0 && s.owner) ++n;
    return n;
}

void PathCreator::notify() {
    // Walk by index over the entries present now: callbacks may subscribe (appending), unsubscribe
    // (marking) or edit the path again (a nested notification).
    ++notifying_;
    const std::size_t n = subscribers_.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (subscribers_[i].id == 0) continue;
        if (!subscribers_[i].owner) {
            subscribers_[i].id = 0;
            has_removed_ = true;
            continue;
        }
        // A copy keeps the callable alive even if the callback unsubscribes itself.
        std::function<void()> callback = subscribers_[i].callback;
        callback();
    }
    // Only the outermost call erases. A nested one brings the counter from 2 to 1 and leaves the
    // list intact for the walk still under way.
    if (--notifying_ == 0 && has_removed_) {
        subscribers_.erase(std::remove_if(subscribers_.begin(), subscribers_.end(),
                                          [](const Subscriber& s) { return s.id == 0; }),
                           subscribers_.end());
        has_removed_ = false;
    }
}

namespace {

// A missing field gives an empty list. Each entry must hold three numbers, since nothing is
// checked here.
std::vector<vec3> points_of(const json& fields, const char* name) {
    std::vector<vec3> out;
    if (auto it = fields.find(name); it != fields.end())
        for (const auto& p : *it) out.emplace_back(p[0].get<float>(), p[1].get<float>(), p[2].get<float>());
    return out;
}

// The table the fields describe must fit: a road a million units long at the default spacing, or
// one anchor at 1e9, is refused here instead of filling the memory when the scene starts.
std::optional<std::string> check_table(const json& fields, std::size_t& built) {
    // A default component supplies the values of absent fields, so the check describes the path
    // that build() would make.
    const PathCreator defaults;
    auto flag = [&](const char* name, bool fallback) {
        auto it = fields.find(name);
        return it == fields.end() ? fallback : it->get<bool>();
    };
    float spacing = defaults.vertex_spacing;
    if (auto it = fields.find("vertex_spacing"); it != fields.end()) spacing = it->get<float>();
    if (!(spacing >= BezierPath::kMinSpacing)) spacing = BezierPath::kDefaultSpacing;  // as build() does
    const std::vector<vec3> anchors = points_of(fields, "anchors");
    const std::vector<vec3> controls = points_of(fields, "controls");
    const double n = BezierPath::planned_vertices(anchors, flag("auto_controls", defaults.auto_controls) ? nullptr : &controls,
                                                  flag("closed", defaults.closed), spacing);
    // A million units at spacing 0.1 needs about 10,000,000 vertices and is refused. The count is
    // an upper bound, so a path just under the limit in reality may be refused too.
    if (n > static_cast<double>(BezierPath::kMaxVertices)) {
        char count[32];
        std::snprintf(count, sizeof count, "%.3g", n);
        return std::string("the path's table would hold up to ") + count + " vertices at vertex_spacing " +
               shortest_float(spacing) + ", more than " + std::to_string(BezierPath::kMaxVertices) +
               ": shorten the path or widen the spacing";
    }
    built = static_cast<std::size_t>(n);
    return std::nullopt;
}

}  // namespace

// check_table() looks these fields up by the same names, so renaming one here means renaming it
// there as well.
void register_path(Registry& registry) {
    registry.add_enum<EndOfPath>("EndOfPath", {{"loop", 0}, {"reverse", 1}, {"stop", 2}});
    registry.add<PathCreator>("PathCreator")
        .field("anchors", &PathCreator::anchors)
        .field("auto_controls", &PathCreator::auto_controls)
        .field("controls", &PathCreator::controls)
        .field("closed", &PathCreator::closed)
        .field("vertex_spacing", &PathCreator::vertex_spacing)
        .check(check_table);
}

}  // namespace lt
