// PathCreator: the scene component that holds a bezier path, answers world-space queries on it and
// tells its subscribers when it is edited.
//
// Scene data ("PathCreator"):
//   anchors        array of vec3, the path's anchors in the object's local space (at least 2)
//   auto_controls  bool, default true: smooth controls computed from the anchors
//   controls       array of vec3, used when auto_controls is false: two per segment, the out-handle
//                  of anchor i then the in-handle of anchor i + 1 (the closing segment last)
//   closed         bool, default false: a last segment joins the last anchor back to the first
//   vertex_spacing float, default 0.1: spacing of the arc-length table's vertices
// A road is authored as {"type": "PathCreator", "anchors": [[0,0,0], [10,0,0], [10,0,10]]}.
//
// Positions and rotations are world space: the object's transform applied to the local path.
// Distances are measured along the local path, so they are world units when the path object (and
// its parents) have unit scale, which is how roads are authored.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/path/bezier_path.h"
#include "engine/world/component.h"

namespace lt {

class Registry;

class PathCreator : public Component {
public:
    // Registered fields: the path's source. After changing them in code, call rebuild().
    std::vector<vec3> anchors;
    std::vector<vec3> controls;
    bool auto_controls = true;
    bool closed = false;
    float vertex_spacing = BezierPath::kDefaultSpacing;

    using Subscription = std::uint32_t;  // 0 is never a subscription

    void on_create() override;
    void on_start() override;

    // Builds the path from the fields again and notifies the subscribers.
    void rebuild();
    const BezierPath& path() const { return path_; }

    struct Pose {
        vec3 position{0.0f};
        quat rotation = identity_rotation();
    };

    float length() const { return path_.length(); }
    // Point and rotation together, for a follower placing its object each frame: one lookup.
    Pose pose_at_distance(float distance, EndOfPath mode = EndOfPath::loop) const;
    // Exactly point_at_distance and rotation_at_distance (to the last bit), from one lookup.
    Pose place_at_distance(float distance, EndOfPath mode = EndOfPath::loop) const;
    vec3 point_at_distance(float distance, EndOfPath mode = EndOfPath::loop) const;
    // Looks along the direction of travel (see BezierPath::direction_at_distance) with world up.
    quat rotation_at_distance(float distance, EndOfPath mode = EndOfPath::loop) const;
    vec3 direction_at_distance(float distance, EndOfPath mode = EndOfPath::loop) const;
    float closest_distance_to(vec3 world_point) const;

    // Editing in local space. Each change rebuilds the table and notifies; setting an anchor to the
    // value it has already changes nothing and notifies nobody. An index out of range is skipped
    // (logged once). The last anchor of a closed path is the one before the closing segment.
    int anchor_count() const { return path_.anchor_count(); }
    vec3 anchor(int i) const;
    void set_anchor(int i, vec3 local_position);
    void set_last_anchor(vec3 local_position);

    // The callback runs after every edit, in the order of subscription, while its owner exists
    // (enabled or not); a subscription whose owner is destroyed is dropped without a call.
    // Subscribing or unsubscribing from inside a callback is safe; a subscription added during a
    // notification hears from the next edit on.
    Subscription subscribe(Component& owner, std::function<void()> callback);
    void unsubscribe(Subscription subscription);
    std::size_t subscriber_count() const;

private:
    struct Subscriber {
        Subscription id = 0;
        Ref<Component> owner;
        std::function<void()> callback;
    };
    void build();
    void notify();
    // look_rotation(direction), answered from the last call when the direction is the same to the
    // bit: the units on a straight all face one way, frame after frame.
    quat facing(vec3 direction) const;

    struct Facing {
        vec3 direction{0.0f};
        quat rotation = identity_rotation();
        bool known = false;
    };
    mutable Facing last_facing_;

    BezierPath path_;
    std::vector<Subscriber> subscribers_;
    Subscription next_id_ = 0;
    int notifying_ = 0;
    bool has_removed_ = false;
};

// Registers PathCreator and the EndOfPath enum ("loop", "reverse", "stop", or 0, 1, 2).
void register_path(Registry& registry);

}  // namespace lt
