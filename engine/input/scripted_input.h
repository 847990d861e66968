// Scripted input for headless runs: a JSON array of timed touch events.
//
//   [{"at": 0.5, "tap": [540, 960]},
//    {"at": 1.0, "press": "Canvas/BottomBar/addCar"},
//    {"at": 2.0, "down": [100, 1500], "finger": 0},
//    {"at": 2.1, "move": [300, 1500], "finger": 0},
//    {"at": 2.5, "up": [300, 1500], "finger": 0}]
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/core/math.h"

namespace lt {

class Input;

struct ScriptedEvent {
    enum class Kind { tap, press, down, move, up };
    double at = 0.0;
    Kind kind = Kind::tap;
    vec2 position{0.0f};
    int finger = -1;       // -1: a free finger
    std::string target;    // press: the UI object's path or name
};

class ScriptedInput {
public:
    // Parses the script; nullopt with a message naming file, event and key on any fault.
    static std::optional<ScriptedInput> parse(const std::string& file, const std::string& text, std::string* error);

    // Applies every event whose time has come (at or before now). Press events are handed to the
    // callback, which returns false when it cannot act on them.
    template <class Press>
    void apply(double now, Input& input, Press&& press);
    void apply_touches(const ScriptedEvent& e, Input& input);

    const std::vector<ScriptedEvent>& events() const { return events_; }
    bool has_press() const;

private:
    std::vector<ScriptedEvent> events_;
    std::size_t next_ = 0;
};

template <class Press>
void ScriptedInput::apply(double now, Input& input, Press&& press) {
    while (next_ < events_.size() && events_[next_].at <= now + 1e-9) {
        const ScriptedEvent& e = events_[next_++];
        if (e.kind == ScriptedEvent::Kind::press)
            press(e);
        else
            apply_touches(e, input);
    }
}

}  // namespace lt
