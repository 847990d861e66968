// Touches of the current frame. Platforms report raw finger events; the frame loop turns them into
// one list per frame with the usual phases. Positions are screen pixels, origin top-left.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/math.h"

namespace lt {

enum class TouchPhase : std::uint8_t { began, moved, stationary, ended, cancelled };

// One raw finger event as a platform reported it, kept for recordings of play.
struct FingerEvent {
    enum class Kind : std::uint8_t { down, move, up, cancel };
    Kind kind = Kind::down;
    int finger = 0;
    vec2 position{0.0f};
};

struct Touch {
    int finger = 0;
    vec2 position{0.0f};
    vec2 delta{0.0f};
    TouchPhase phase = TouchPhase::began;
};

class Input {
public:
    // Platform side: raw events, any number per frame.
    void finger_down(int finger, vec2 position);
    void finger_move(int finger, vec2 position);
    void finger_up(int finger, vec2 position);
    void finger_cancel(int finger);
    // A finger id not held now (for taps that do not name one).
    int free_finger() const;

    // While set, every raw event that reaches a finger is also appended here (a recording of play
    // takes them frame by frame); null stops it.
    void set_event_sink(std::vector<FingerEvent>* sink) { sink_ = sink; }

    // Frame side: builds this frame's touch list from the events since the last call.
    void begin_frame();

    const std::vector<Touch>& touches() const { return touches_; }
    std::size_t touch_count() const { return touches_.size(); }
    const Touch* find(int finger) const;

    // The pointer, as a mouse would see the first finger.
    vec2 pointer_position() const { return pointer_; }
    bool pointer_held() const;
    bool pointer_went_down() const;  // a touch began this frame
    bool pointer_went_up() const;    // a touch ended this frame

    vec2 screen_size() const { return screen_; }
    void set_screen_size(vec2 size) { screen_ = size; }

    // The parts of the screen a phone keeps for itself (a notch, rounded corners, the home bar), in
    // pixels from each edge. Canvases that keep to the safe area lay out inside them; 0 on a desktop.
    struct Insets {
        float left = 0.0f, top = 0.0f, right = 0.0f, bottom = 0.0f;
        friend bool operator==(const Insets&, const Insets&) = default;
    };
    Insets safe_insets() const { return safe_; }
    // Negative, NaN or infinite values count as 0.
    void set_safe_insets(Insets insets);

private:
    struct Finger {
        int id = 0;
        vec2 position{0.0f};
        vec2 last_frame_position{0.0f};
        bool down_seen = false;     // its began has been in a frame's list
        bool up_pending = false;    // lifted (or cancelled) before its began was seen
        bool cancelled = false;
        bool lifted = false;
    };
    Finger* finger(int id);
    // The finger that events of this id now speak of: one that came down again while the last
    // touch of its id was still ending, or else the live one.
    Finger* newest(int id);

    std::vector<Finger> fingers_;
    // Touches that began again before the frame saw their id's last one end (a fast second tap of
    // the mouse, which is always finger 0): they begin in the frame after that one ends.
    std::vector<Finger> waiting_;
    std::vector<Touch> touches_;
    vec2 pointer_{0.0f};
    std::vector<FingerEvent>* sink_ = nullptr;
    vec2 screen_{1080.0f, 1920.0f};
    Insets safe_;
};

}  // namespace lt
