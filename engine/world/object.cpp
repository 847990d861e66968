// Objects and transforms.
#include "engine/world/object.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "engine/world/component.h"
#include "engine/world/world.h"

namespace lt {

// --- Transform ---------------------------------------------------------------------------------

namespace {

// Works out world placement on demand by walking the parent pointers, and turns world values back
// into local ones when they are set. Only local values are stored, plus a cached flag for a root
// at the exact identity, whose children use constant matrices instead of building them.
// Reparenting reads the world placement, relinks the child lists and then writes the placement
// back through the ordinary setters. Once an object is live, changes to its name, tag, active flag
// or parent also go through the World.
std::uint32_t bits_of(float v) {
    std::uint32_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}
constexpr std::uint32_t kPlusZero = 0x00000000u;
constexpr std::uint32_t kPlusOne = 0x3f800000u;

// What the general path computes for a parent that is a root placed at the identity: its matrix is
// exactly the identity, and its inverse exactly this (with the signed zeros glm's inverse gives), so
// using them as constants saves building them and changes no bit of any result.
const mat4& identity_matrix() {
    static const mat4 m(1.0f);
    return m;
}
const mat4& inverse_of_identity() {
    static const mat4 m = glm::inverse(mat4(1.0f));
    return m;
}
// The same for the rotation of such a parent (what set_rotation divides by).
const quat& inverse_of_identity_rotation() {
    static const quat q = glm::inverse(identity_rotation());
    return q;
}

}  // namespace

bool Transform::compute_identity_root() const {
    // Bit for bit: a -0 in the position already changes the general path's matrix.
    const vec3& p = local_position_;
    const quat& q = local_rotation_;
    const vec3& s = local_scale_;
    // ORing the six patterns gives zero only if each is +0: a -0 contributes 0x80000000 and fails
    // here, though it would pass a float comparison with 0.
    return !parent_ && (bits_of(p.x) | bits_of(p.y) | bits_of(p.z) | bits_of(q.x) | bits_of(q.y) | bits_of(q.z)) == kPlusZero &&
           bits_of(q.w) == kPlusOne && bits_of(s.x) == kPlusOne && bits_of(s.y) == kPlusOne && bits_of(s.z) == kPlusOne;
}

mat4 Transform::local_to_world() const {
    if (is_identity_root()) return identity_matrix();
    mat4 m = trs(local_position_, local_rotation_, local_scale_);
    if (!parent_) return m;
    // The product is still computed because multiplying by the identity can turn a -0 in m into
    // +0, and the result has to match the general path.
    if (parent_->transform_.is_identity_root()) return identity_matrix() * m;
    return parent_->transform_.local_to_world() * m;
}

mat4 Transform::world_to_local() const { return glm::inverse(local_to_world()); }

vec3 Transform::position() const {
    if (!parent_) return local_position_;
    const Transform& p = parent_->transform_;
    const mat4& m = p.is_identity_root() ? identity_matrix() : p.local_to_world();
    return vec3(m * vec4(local_position_, 1.0f));
}

// Each ancestor multiplies from the left, so a child c under p under g gives g * (p * c).
quat Transform::rotation() const {
    quat q = local_rotation_;
    for (const Object* p = parent_; p; p = p->transform_.parent_) q = p->transform_.local_rotation_ * q;
    return q;
}

// A componentwise product that ignores rotation: under a parent scaled (2, 1, 1), a child turned
// 90 degrees about z still reports (2, 1, 1), although its y axis is the one stretched.
vec3 Transform::lossy_scale() const {
    vec3 s = local_scale_;
    for (const Object* p = parent_; p; p = p->transform_.parent_) s *= p->transform_.local_scale_;
    return s;
}

void Transform::set_position(vec3 p) {
    identity_root_ = kUnknown;
    if (!parent_) {
        local_position_ = p;
        return;
    }
    const Transform& t = parent_->transform_;
    local_position_ = vec3((t.is_identity_root() ? inverse_of_identity() : t.world_to_local()) * vec4(p, 1.0f));
}

void Transform::set_rotation(quat q) {
    identity_root_ = kUnknown;
    if (!parent_) {
        local_rotation_ = q;
        return;
    }
    const Transform& p = parent_->transform_;
    // Solves rotation() = parent * local for local, hence the inverse on the left.
    local_rotation_ = (p.is_identity_root() ? inverse_of_identity_rotation() : glm::inverse(p.rotation())) * q;
}

void Transform::look_at(vec3 target) {
    const vec3 from = position();
    vec3 dir = target - from;
    // Closer than 1e-6 units there is no usable direction and normalizing could divide by zero, so
    // the rotation stays as it is.
    if (glm::dot(dir, dir) < 1e-12f) return;
    dir = glm::normalize(dir);
    // Yaw about world up, then pitch: the Euler convention of the scenes.
    const float yaw = glm::degrees(std::atan2(dir.x, dir.z));
    // Rounding can push a normalized component just past 1, where asin gives NaN. A target up and
    // ahead at (0, 1, 1) from the origin gives pitch -45 and yaw 0.
    const float pitch = glm::degrees(-std::asin(glm::clamp(dir.y, -1.0f, 1.0f)));
    set_rotation(euler_to_quat({pitch, yaw, 0.0f}));
}

bool Transform::is_child_of(const Object& ancestor) const {
    for (const Object* p = parent_; p; p = p->transform_.parent_)
        if (p == &ancestor) return true;
    return false;
}

bool Transform::set_parent(Object* parent, bool keep_world) {
    Object& self = *owner_;
    if (parent == parent_) return true;
    // Either case would close a loop in the parent chain, and the walks up to the root would never
    // end.
    if (parent == &self || (parent && parent->transform_.is_child_of(self))) return false;

    // Must be read before parent_ changes, since all three are computed through the old parent.
    const vec3 world_pos = position();
    const quat world_rot = rotation();
    const vec3 world_scale = lossy_scale();

    auto& old_list = parent_ ? parent_->transform_.children_
                             : (self.is_template_ ? self.scene_->template_roots : self.scene_->roots);
    // Keeps the order of the remaining siblings; the moved object goes to the end of its new list.
    old_list.erase(std::remove(old_list.begin(), old_list.end(), &self), old_list.end());
    parent_ = parent;
    identity_root_ = kUnknown;
    if (parent) {
        parent->transform_.children_.push_back(&self);
        self.scene_ = parent->scene_;
    } else {
        (self.is_template_ ? self.scene_->template_roots : self.scene_->roots).push_back(&self);
    }

    if (keep_world) {
        set_position(world_pos);
        set_rotation(world_rot);
        const vec3 parent_scale = parent ? parent->transform_.lossy_scale() : vec3(1.0f);
        // Undoes the parent's factor per axis: world scale 6 under a parent of scale 2 is stored
        // as 3.
        set_local_scale(world_scale / parent_scale);
    }
    if (self.live_) self.world_->on_active_changed(self, self.active_in_hierarchy_);
    return true;
}

// --- Object ------------------------------------------------------------------------------------

void Object::set_name(std::string name) {
    if (live_)
        world_->set_object_name(*this, std::move(name));
    else
        name_ = std::move(name);
}

const std::string& Object::tag_name() const { return world_->tags().name(tag_); }

void Object::set_tag(std::string_view tag) {
    const TagId id = world_->tags().intern(tag);
    if (live_)
        world_->set_object_tag(*this, id);
    else
        tag_ = id;
}

bool Object::compare_tag(std::string_view tag) const {
    auto id = world_->tags().find(tag);
    return id && *id == tag_;
}

void Object::set_active(bool active) {
    if (active_self_ == active) return;
    active_self_ = active;
    if (live_) world_->on_active_changed(*this, active_in_hierarchy_);
}

// Built from the leaf upwards by prepending: "lamp", "desk/lamp", "room/desk/lamp".
std::string Object::path() const {
    std::string p = name_;
    for (const Object* o = transform_.parent_; o; o = o->transform_.parent_) p = o->name_ + "/" + p;
    return p;
}

}  // namespace lt
