// The page's canvas: a WebGL2 context sized by the device pixel ratio, touches and the mouse as
// fingers, page visibility and WebGL context loss, reported to the front end once a frame.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

#include <emscripten/html5.h>

#include "engine/core/math.h"
#include "engine/platform/gl/gl_api.h"

namespace lt {

class Input;

// What happened since the last take, beyond the fingers.
struct CanvasEvents {
    bool hidden = false;           // the page went to the background
    bool shown = false;            // and came back
    bool context_lost = false;
    // The renderer must be built anew. The lost context's objects are forgotten by then: a renderer
    // of that context may be destroyed without a word from WebGL.
    bool context_restored = false;
    bool first_gesture = false;    // the first tap or click: sound may start now
};

class WebCanvas {
public:
    // The drawing buffer's pixels per CSS pixel at most: a ratio of 3 costs more than it shows.
    static constexpr double kMaxPixelRatio = 2.0;

    ~WebCanvas();
    WebCanvas(const WebCanvas&) = delete;
    WebCanvas& operator=(const WebCanvas&) = delete;

    // Opens a WebGL2 context on the element (a CSS selector) and listens for its input. Null, with
    // a message for the player in *error, when the browser has no WebGL2.
    static std::unique_ptr<WebCanvas> create(const char* selector, Input& input, std::string* error);

    const GlApi& gl() const { return gl_; }
    // Sizes the drawing buffer to the element's CSS size × the pixel ratio; the size in pixels.
    glm::ivec2 fit();
    glm::ivec2 size() const { return size_; }
    std::string gl_description() const;

    bool hidden() const { return hidden_; }
    bool context_lost() const { return lost_; }
    CanvasEvents take_events();
    // Runs inside the first tap or click, where browsers let sound start.
    void set_first_gesture_handler(std::function<void()> handler) { on_first_gesture_ = std::move(handler); }
    // Runs inside the visibilitychange event: a page going to the background may never run another
    // frame (phones freeze or discard it), so what must be kept is written there.
    void set_visibility_handler(std::function<void(bool hidden)> handler) { on_visibility_ = std::move(handler); }

private:
    WebCanvas(Input& input) : input_(input) {}
    vec2 to_pixels(double css_x, double css_y) const;
    int finger_for(long identifier, bool allocate);
    void release_all();
    void gesture();

    static int on_touch(int type, const EmscriptenTouchEvent* e, void* self);
    static int on_mouse(int type, const EmscriptenMouseEvent* e, void* self);
    static int on_visibility(int type, const EmscriptenVisibilityChangeEvent* e, void* self);
    static int on_context(int type, const void* reserved, void* self);

    Input& input_;
    std::string selector_;
    long context_ = 0;
    GlApi gl_;
    glm::ivec2 size_{0, 0};
    double css_w_ = 1.0, css_h_ = 1.0;
    bool hidden_ = false;
    bool lost_ = false;
    bool gestured_ = false;
    int mouse_finger_ = -1;
    CanvasEvents events_;
    std::function<void()> on_first_gesture_;
    std::function<void(bool)> on_visibility_;
    std::unordered_map<long, int> touch_fingers_;  // browser touch identifier -> our finger id
};

}  // namespace lt
