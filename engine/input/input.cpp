// Per-frame touch list.
#include "engine/input/input.h"

#include <algorithm>
#include <cmath>

namespace lt {

Input::Finger* Input::finger(int id) {
    for (auto& f : fingers_)
        if (f.id == id) return &f;
    return nullptr;
}

Input::Finger* Input::newest(int id) {
    for (auto& f : waiting_)
        if (f.id == id) return &f;
    return finger(id);
}

const Touch* Input::find(int id) const {
    for (const auto& t : touches_)
        if (t.finger == id) return &t;
    return nullptr;
}

int Input::free_finger() const {
    for (int id = 0;; ++id) {
        bool used = false;
        for (const auto& f : fingers_) used = used || f.id == id;
        if (!used) return id;
    }
}

void Input::finger_down(int id, vec2 position) {
    if (sink_) sink_->push_back({FingerEvent::Kind::down, id, position});
    const Finger* f = newest(id);
    if (f && !f->lifted && !f->up_pending) return;  // already down: a platform repeat
    const Finger fresh{id, position, position, false, false, false, false};
    if (f)
        waiting_.push_back(fresh);  // its id's last touch has not ended in a frame yet
    else
        fingers_.push_back(fresh);
}

void Input::finger_move(int id, vec2 position) {
    Finger* f = newest(id);
    if (!f) return;  // a mouse moving with no button held: nothing to keep
    if (sink_) sink_->push_back({FingerEvent::Kind::move, id, position});
    f->position = position;
}

void Input::finger_up(int id, vec2 position) {
    Finger* f = newest(id);
    if (!f) return;
    if (sink_) sink_->push_back({FingerEvent::Kind::up, id, position});
    f->position = position;
    // A touch that begins and ends between two frames still shows its began first.
    if (f->down_seen)
        f->lifted = true;
    else
        f->up_pending = true;
}

void Input::finger_cancel(int id) {
    Finger* f = newest(id);
    if (!f) return;
    if (sink_) sink_->push_back({FingerEvent::Kind::cancel, id, {0.0f, 0.0f}});
    f->cancelled = true;
    if (f->down_seen)
        f->lifted = true;
    else
        f->up_pending = true;
}

void Input::begin_frame() {
    // Fingers that ended last frame are gone now.
    touches_.clear();
    for (auto& f : fingers_) {
        Touch t;
        t.finger = f.id;
        t.position = f.position;
        if (!f.down_seen) {
            t.phase = TouchPhase::began;
            f.down_seen = true;
            if (f.up_pending) {  // lifted before the frame saw it: it ends in the next frame
                f.up_pending = false;
                f.lifted = true;
            }
        } else if (f.lifted) {
            t.phase = f.cancelled ? TouchPhase::cancelled : TouchPhase::ended;
            t.delta = f.position - f.last_frame_position;
            f.id = -1 - f.id;  // mark for removal after this frame
        } else {
            t.delta = f.position - f.last_frame_position;
            t.phase = (t.delta == vec2(0.0f)) ? TouchPhase::stationary : TouchPhase::moved;
        }
        f.last_frame_position = f.position;
        touches_.push_back(t);
    }
    fingers_.erase(std::remove_if(fingers_.begin(), fingers_.end(), [](const Finger& f) { return f.id < 0; }),
                   fingers_.end());
    // A touch that waited for its id's last one to end begins next frame.
    for (auto w = waiting_.begin(); w != waiting_.end();) {
        if (finger(w->id)) {
            ++w;
        } else {
            fingers_.push_back(*w);
            w = waiting_.erase(w);
        }
    }
    if (!touches_.empty()) pointer_ = touches_.front().position;
}

bool Input::pointer_held() const { return !touches_.empty(); }

bool Input::pointer_went_down() const {
    return std::any_of(touches_.begin(), touches_.end(), [](const Touch& t) { return t.phase == TouchPhase::began; });
}

bool Input::pointer_went_up() const {
    return std::any_of(touches_.begin(), touches_.end(),
                       [](const Touch& t) { return t.phase == TouchPhase::ended || t.phase == TouchPhase::cancelled; });
}

void Input::set_safe_insets(Insets insets) {
    auto clean = [](float v) { return std::isfinite(v) && v > 0.0f ? v : 0.0f; };
    safe_ = {clean(insets.left), clean(insets.top), clean(insets.right), clean(insets.bottom)};
}

}  // namespace lt
