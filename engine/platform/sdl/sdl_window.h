// The desktop window: SDL with an OpenGL ES 3.0 context (GL 3.3 core when ES is not offered),
// high-DPI aware, vsynced, and the mouse and touch screen reported as fingers.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "engine/core/math.h"
#include "engine/platform/gl/gl_api.h"

struct SDL_Window;
union SDL_Event;

namespace lt {

class Input;

struct WindowOptions {
    std::string title = "laptown";
    glm::ivec2 size{450, 800};  // in the desktop's points; portrait like a phone
    bool fullscreen = false;
    bool vsync = true;
};

// What happened to the window since the last poll, beyond the fingers.
struct WindowEvents {
    bool quit = false;
    bool focus_lost = false;
    bool minimised = false;  // it was minimised (or hidden) since the last poll
    bool restored = false;
    bool toggle_fullscreen = false;  // F11
    bool screenshot = false;         // F12
    bool toggle_recording = false;   // F9
};

class SdlWindow {
public:
    // The finger the mouse drives: the same id a scripted tap uses first.
    static constexpr int kMouseFinger = 0;

    ~SdlWindow();
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    // Null, with a message for the user in *error, when there is no display (SDL would silently
    // fall back to its offscreen driver: that is only taken when SDL_VIDEODRIVER asks for it) or no
    // usable GL context.
    static std::unique_ptr<SdlWindow> create(const WindowOptions& options, std::string* error);

    const GlApi& gl() const { return gl_; }
    // The drawable in pixels (larger than the window's points on a high-DPI screen).
    glm::ivec2 drawable_size() const;
    const std::string& video_driver() const { return driver_; }
    // "OpenGL ES 3.0 ..." or "3.3 (Core Profile) ...", as GL reports it.
    std::string gl_description() const;

    // Takes every pending event: fingers go to the input, in drawable pixels, the rest to the result.
    WindowEvents poll(Input& input);
    // Waits up to the timeout for an event (while minimised, so a paused game does not spin).
    void wait(int milliseconds);
    // Handles one event (poll does this for each); exposed so tests can feed made-up events.
    void handle(const SDL_Event& event, Input& input, WindowEvents& out);

    void swap();
    // Minimised or hidden: nothing to draw for.
    bool minimised() const { return iconified_ || hidden_; }
    bool fullscreen() const { return fullscreen_; }
    void set_fullscreen(bool on);

private:
    SdlWindow() = default;
    vec2 to_pixels(float x, float y) const;   // window points to drawable pixels
    int finger_for(std::int64_t touch_finger, Input& input, bool allocate);
    void handle_event(const SDL_Event& event, Input& input, WindowEvents& out);

    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    GlApi gl_;
    std::string driver_;
    bool iconified_ = false;
    bool hidden_ = false;
    bool fullscreen_ = false;
    bool mouse_down_ = false;
    std::unordered_map<std::int64_t, int> touch_fingers_;  // SDL finger id -> our finger id
};

}  // namespace lt
