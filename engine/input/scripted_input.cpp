// Scripted input.
#include "engine/input/scripted_input.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include <nlohmann/json.hpp>

#include "engine/core/text.h"
#include "engine/data/json_text.h"
#include "engine/data/limits.h"
#include "engine/input/input.h"

namespace lt {

using json = nlohmann::json;

namespace {

// Screen positions far outside any screen are a mistake in the script, and beyond a float's range
// they would be infinite.
constexpr double kMaxPixels = 1e6;

// The type test comes first because get<double> throws on a value that is not a number. The bound
// is inclusive: 1000000 passes.
bool pixel(const json& v) { return v.is_number() && std::fabs(v.get<double>()) <= kMaxPixels; }

}  // namespace

// One bad event rejects the whole script, so a caller never gets part of one. An empty array is
// valid and gives a script with no events.
std::optional<ScriptedInput> ScriptedInput::parse(const std::string& file, const std::string& text, std::string* error) {
    JsonLimits bounds;
    bounds.max_bytes = limits::kMaxFileBytes;
    bounds.max_depth = limits::kMaxJsonDepth;
    auto parsed = parse_json_text(file, text, error, bounds);
    if (!parsed) return std::nullopt;
    const json& j = *parsed;
    if (!j.is_array()) {
        if (error) *error = file + ": expected an array of events like {\"at\": 0.5, \"tap\": [540, 960]}";
        return std::nullopt;
    }
    ScriptedInput script;
    for (std::size_t i = 0; i < j.size(); ++i) {
        const json& ev = j[i];
        // The index counts from 0 in the file's order, before the sort below, so "event 2" is the
        // third entry as written.
        const std::string where = file + ": event " + std::to_string(i);
        auto fail = [&](const std::string& m) {
            if (error) *error = where + ": " + m;
            return std::nullopt;
        };
        if (!ev.is_object()) return fail("expected an object");
        ScriptedEvent e;
        // contains must come first: on a const json, operator[] with an absent key is undefined
        // behaviour.
        if (!ev.contains("at") || !ev["at"].is_number() || ev["at"].get<double>() < 0)
            return fail("at: expected the time in seconds (0 or more)");
        e.at = ev["at"].get<double>();
        // Counts the action keys. An event with only "at" ends with 0 and one with both "tap" and
        // "up" with 2; both are refused after the loop.
        int kinds = 0;
        for (const auto& [key, value] : ev.items()) {
            if (key == "at") continue;
            if (key == "finger") {
                // Negative numbers and fractions such as 1.0 are not unsigned integers and fail
                // here. The range is tested on 64 bits before the cast, so a huge value cannot
                // wrap into 0..9.
                if (!value.is_number_unsigned() || value.get<std::uint64_t>() > 9)
                    return fail("finger: expected an integer 0..9");
                e.finger = static_cast<int>(value.get<std::uint64_t>());
                continue;
            }
            if (key == "press") {
                if (!value.is_string() || value.get<std::string>().empty() ||
                    value.get_ref<const std::string&>().size() > limits::kMaxStringBytes)
                    return fail("press: expected the path or name of a UI object (at most " +
                                std::to_string(limits::kMaxStringBytes) + " bytes)");
                e.kind = ScriptedEvent::Kind::press;
                e.target = value.get<std::string>();
                ++kinds;
                continue;
            }
            // A real "press" key was handled above, so here Kind::press can stand for a key that
            // matched nothing.
            const ScriptedEvent::Kind kind = key == "tap"    ? ScriptedEvent::Kind::tap
                                             : key == "down" ? ScriptedEvent::Kind::down
                                             : key == "move" ? ScriptedEvent::Kind::move
                                             : key == "up"   ? ScriptedEvent::Kind::up
                                                             : ScriptedEvent::Kind::press;
            if (kind == ScriptedEvent::Kind::press)
                return fail("unknown key \"" + (key.size() > 40 ? key.substr(0, 37) + "..." : key) +
                            "\" (expected at, tap, press, down, move, up, finger)");
            if (!value.is_array() || value.size() != 2 || !value[0].is_number() || !value[1].is_number())
                return fail(key + ": expected a screen position [x, y] in pixels");
            if (!pixel(value[0]) || !pixel(value[1]))
                return fail(key + ": expected a screen position [x, y] in pixels, each within a million either way");
            e.kind = kind;
            e.position = {value[0].get<float>(), value[1].get<float>()};
            ++kinds;
        }
        if (kinds != 1) return fail("expected exactly one of tap, press, down, move, up");
        // Defaults wait until all keys are read, since "finger" may come after the action. Without
        // one, down, move and up all mean finger 0 and so form one drag, while a tap keeps -1
        // until it is played.
        if ((e.kind == ScriptedEvent::Kind::move || e.kind == ScriptedEvent::Kind::up) && e.finger < 0) e.finger = 0;
        if (e.kind == ScriptedEvent::Kind::down && e.finger < 0) e.finger = 0;
        script.events_.push_back(e);
    }
    // apply stops at the first event not yet due, so the times must ascend. The sort is stable so
    // that a down and an up both at 2.0 keep the order they were written in.
    std::stable_sort(script.events_.begin(), script.events_.end(),
                     [](const ScriptedEvent& a, const ScriptedEvent& b) { return a.at < b.at; });
    return script;
}

// Down, move and up need a finger of 0 or more, as parse ensures: Input uses negative ids to mark
// touches for removal.
void ScriptedInput::apply_touches(const ScriptedEvent& e, Input& input) {
    switch (e.kind) {
        case ScriptedEvent::Kind::tap: {
            // Chosen at play time, when the held fingers are known. Two taps due in the same call
            // get different ids, say 0 and 1, because the first stays in Input's list until
            // begin_frame has shown it ending.
            const int finger = e.finger >= 0 ? e.finger : input.free_finger();
            // Down and up between two frames: the input shows began in one frame and ended in the next.
            input.finger_down(finger, e.position);
            input.finger_up(finger, e.position);
            break;
        }
        case ScriptedEvent::Kind::down: input.finger_down(e.finger, e.position); break;
        case ScriptedEvent::Kind::move: input.finger_move(e.finger, e.position); break;
        case ScriptedEvent::Kind::up: input.finger_up(e.finger, e.position); break;
        // apply hands presses to its callback, so one passed here directly has no effect.
        case ScriptedEvent::Kind::press: break;
    }
}

// Looks at the whole script, including events already played: apply advances next_ and removes
// nothing.
bool ScriptedInput::has_press() const {
    return std::any_of(events_.begin(), events_.end(),
                       [](const ScriptedEvent& e) { return e.kind == ScriptedEvent::Kind::press; });
}

}  // namespace lt
