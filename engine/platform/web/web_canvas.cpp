// The page's canvas.
#include "engine/platform/web/web_canvas.h"

#include <emscripten/emscripten.h>
#include <emscripten/html5.h>
#include <emscripten/html5_webgl.h>

#include <algorithm>
#include <cmath>

#include "engine/input/input.h"

// Sound: browsers hold every AudioContext suspended until a gesture, and it keeps playing in a
// hidden page unless suspended. emscripten's OpenAL keeps its contexts in AL.contexts.
EM_JS(void, lt_web_audio_set_running, (int running), {
    if (typeof AL === 'undefined' || !AL.contexts) return;
    for (var id in AL.contexts) {
        var c = AL.contexts[id];
        if (!c || !c.audioCtx) continue;
        if (running && c.audioCtx.state === 'suspended') c.audioCtx.resume();
        if (!running && c.audioCtx.state === 'running') c.audioCtx.suspend();
    }
});

// A restored context has none of the lost one's objects, but emscripten's tables still name them:
// a renderer of the lost context that deletes its buffers on its way out would hand WebGL objects of
// another context ("object does not belong to this context", once per object). Emptied here, every
// such delete finds nothing and does nothing, as GL does for a name it does not know. New objects get
// new names (emscripten never gives a name out twice), so nothing of the new renderer is touched.
EM_JS(void, lt_web_gl_forget_lost_objects, (), {
    if (typeof GL === 'undefined') return;
    var tables = [GL.buffers, GL.textures, GL.programs, GL.shaders, GL.framebuffers, GL.renderbuffers, GL.vaos,
                  GL.samplers, GL.transformFeedbacks, GL.queries, GL.syncs];
    for (var t = 0; t < tables.length; ++t) {
        var table = tables[t];
        if (!table) continue;
        for (var i = 0; i < table.length; ++i) table[i] = null;
    }
});

namespace lt {

WebCanvas::~WebCanvas() {
    emscripten_set_touchstart_callback(selector_.c_str(), nullptr, 1, nullptr);
    emscripten_set_touchmove_callback(selector_.c_str(), nullptr, 1, nullptr);
    emscripten_set_touchend_callback(selector_.c_str(), nullptr, 1, nullptr);
    emscripten_set_touchcancel_callback(selector_.c_str(), nullptr, 1, nullptr);
    emscripten_set_mousedown_callback(selector_.c_str(), nullptr, 1, nullptr);
    emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, 1, nullptr);
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, 1, nullptr);
    emscripten_set_visibilitychange_callback(nullptr, 1, nullptr);
    emscripten_set_webglcontextlost_callback(selector_.c_str(), nullptr, 1, nullptr);
    emscripten_set_webglcontextrestored_callback(selector_.c_str(), nullptr, 1, nullptr);
    if (context_ > 0) emscripten_webgl_destroy_context(static_cast<EMSCRIPTEN_WEBGL_CONTEXT_HANDLE>(context_));
}

std::unique_ptr<WebCanvas> WebCanvas::create(const char* selector, Input& input, std::string* error) {
    auto fail = [error](std::string why) -> std::unique_ptr<WebCanvas> {
        if (error) *error = std::move(why);
        return nullptr;
    };
    std::unique_ptr<WebCanvas> c(new WebCanvas(input));
    c->selector_ = selector;
    EmscriptenWebGLContextAttributes attrs;
    emscripten_webgl_init_context_attributes(&attrs);
    attrs.majorVersion = 2;
    attrs.minorVersion = 0;
    attrs.alpha = EM_FALSE;
    attrs.depth = EM_TRUE;
    attrs.stencil = EM_FALSE;
    attrs.antialias = EM_FALSE;  // software GL on many phones' fallbacks: the renderer smooths UI itself
    attrs.premultipliedAlpha = EM_TRUE;
    attrs.enableExtensionsByDefault = EM_TRUE;
    const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE ctx = emscripten_webgl_create_context(selector, &attrs);
    if (ctx <= 0) return fail("this browser cannot open WebGL2 on the page (it is missing or turned off)");
    c->context_ = static_cast<long>(ctx);
    emscripten_webgl_make_context_current(ctx);
    c->gl_.es = true;
    std::string missing;
    auto loader = [](const char* name, void*) -> void* { return emscripten_webgl_get_proc_address(name); };
    if (!c->gl_.load(loader, nullptr, &missing)) return fail("WebGL2 lacks " + missing);

    void* self = c.get();
    emscripten_set_touchstart_callback(selector, self, 1, &WebCanvas::on_touch);
    emscripten_set_touchmove_callback(selector, self, 1, &WebCanvas::on_touch);
    emscripten_set_touchend_callback(selector, self, 1, &WebCanvas::on_touch);
    emscripten_set_touchcancel_callback(selector, self, 1, &WebCanvas::on_touch);
    emscripten_set_mousedown_callback(selector, self, 1, &WebCanvas::on_mouse);
    // Moves and the release are followed over the whole page: a drag may end off the canvas.
    emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, self, 1, &WebCanvas::on_mouse);
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, self, 1, &WebCanvas::on_mouse);
    emscripten_set_visibilitychange_callback(self, 1, &WebCanvas::on_visibility);
    emscripten_set_webglcontextlost_callback(selector, self, 1,
                                             &WebCanvas::on_context);
    emscripten_set_webglcontextrestored_callback(selector, self, 1,
                                                 &WebCanvas::on_context);
    EmscriptenVisibilityChangeEvent v;
    if (emscripten_get_visibility_status(&v) == EMSCRIPTEN_RESULT_SUCCESS) c->hidden_ = v.hidden;
    c->fit();
    return c;
}

glm::ivec2 WebCanvas::fit() {
    double w = 0, h = 0;
    emscripten_get_element_css_size(selector_.c_str(), &w, &h);
    css_w_ = std::max(w, 1.0);
    css_h_ = std::max(h, 1.0);
    const double ratio = std::clamp(emscripten_get_device_pixel_ratio(), 1.0, kMaxPixelRatio);
    const glm::ivec2 want{std::max(1, static_cast<int>(std::lround(css_w_ * ratio))),
                          std::max(1, static_cast<int>(std::lround(css_h_ * ratio)))};
    if (want != size_) {
        emscripten_set_canvas_element_size(selector_.c_str(), want.x, want.y);
        size_ = want;
    }
    return size_;
}

std::string WebCanvas::gl_description() const {
    const auto* v = reinterpret_cast<const char*>(gl_.glGetString(GL_VERSION));
    const auto* r = reinterpret_cast<const char*>(gl_.glGetString(GL_RENDERER));
    return std::string(v ? v : "?") + " on " + (r ? r : "?");
}

CanvasEvents WebCanvas::take_events() {
    CanvasEvents out = events_;
    events_ = {};
    return out;
}

vec2 WebCanvas::to_pixels(double css_x, double css_y) const {
    return {static_cast<float>(css_x * static_cast<double>(size_.x) / css_w_),
            static_cast<float>(css_y * static_cast<double>(size_.y) / css_h_)};
}

int WebCanvas::finger_for(long identifier, bool allocate) {
    auto it = touch_fingers_.find(identifier);
    if (it != touch_fingers_.end()) return it->second;
    if (!allocate) return -1;
    const int id = input_.free_finger();
    touch_fingers_[identifier] = id;
    return id;
}

void WebCanvas::release_all() {
    // Fingers held when the page goes away are never seen lifting.
    for (const auto& [identifier, finger] : touch_fingers_) input_.finger_cancel(finger);
    touch_fingers_.clear();
    if (mouse_finger_ >= 0) input_.finger_cancel(mouse_finger_);
    mouse_finger_ = -1;
}

void WebCanvas::gesture() {
    if (gestured_) {
        lt_web_audio_set_running(1);
        return;
    }
    gestured_ = true;
    events_.first_gesture = true;
    if (on_first_gesture_) on_first_gesture_();
    lt_web_audio_set_running(1);
}

int WebCanvas::on_touch(int type, const EmscriptenTouchEvent* e, void* user) {
    auto& c = *static_cast<WebCanvas*>(user);
    for (int i = 0; i < e->numTouches; ++i) {
        const EmscriptenTouchPoint& t = e->touches[i];
        if (!t.isChanged) continue;
        const vec2 p = c.to_pixels(static_cast<double>(t.targetX), static_cast<double>(t.targetY));
        const int finger = c.finger_for(t.identifier, type == EMSCRIPTEN_EVENT_TOUCHSTART);
        if (finger < 0) continue;
        switch (type) {
            case EMSCRIPTEN_EVENT_TOUCHSTART:
                c.input_.finger_down(finger, p);
                break;
            case EMSCRIPTEN_EVENT_TOUCHMOVE:
                c.input_.finger_move(finger, p);
                break;
            case EMSCRIPTEN_EVENT_TOUCHEND:
                c.input_.finger_up(finger, p);
                c.touch_fingers_.erase(t.identifier);
                break;
            default:
                c.input_.finger_cancel(finger);
                c.touch_fingers_.erase(t.identifier);
                break;
        }
    }
    if (type == EMSCRIPTEN_EVENT_TOUCHEND) c.gesture();  // a touch end is what unlocks sound
    return EM_TRUE;  // no scrolling, zooming or emulated mouse events
}

int WebCanvas::on_mouse(int type, const EmscriptenMouseEvent* e, void* user) {
    auto& c = *static_cast<WebCanvas*>(user);
    // canvasX/Y: from the canvas's corner (the page sets Module.canvas), wherever the event landed.
    const vec2 p = c.to_pixels(static_cast<double>(e->canvasX), static_cast<double>(e->canvasY));
    switch (type) {
        case EMSCRIPTEN_EVENT_MOUSEDOWN:
            if (e->button != 0 || c.mouse_finger_ >= 0) return EM_FALSE;
            c.mouse_finger_ = c.input_.free_finger();
            c.input_.finger_down(c.mouse_finger_, p);
            c.gesture();
            return EM_TRUE;
        case EMSCRIPTEN_EVENT_MOUSEMOVE:
            if (c.mouse_finger_ < 0) return EM_FALSE;
            c.input_.finger_move(c.mouse_finger_, p);
            return EM_TRUE;
        case EMSCRIPTEN_EVENT_MOUSEUP:
            if (e->button != 0 || c.mouse_finger_ < 0) return EM_FALSE;
            c.input_.finger_up(c.mouse_finger_, p);
            c.mouse_finger_ = -1;
            return EM_TRUE;
        default:
            return EM_FALSE;
    }
}

int WebCanvas::on_visibility(int, const EmscriptenVisibilityChangeEvent* e, void* user) {
    auto& c = *static_cast<WebCanvas*>(user);
    const bool hidden = e->hidden;
    if (hidden == c.hidden_) return EM_FALSE;
    c.hidden_ = hidden;
    if (hidden) {
        c.events_.hidden = true;
        c.release_all();
        lt_web_audio_set_running(0);
    } else {
        c.events_.shown = true;
        if (c.gestured_) lt_web_audio_set_running(1);
    }
    if (c.on_visibility_) c.on_visibility_(hidden);
    return EM_FALSE;
}

int WebCanvas::on_context(int type, const void*, void* user) {
    auto& c = *static_cast<WebCanvas*>(user);
    if (type == EMSCRIPTEN_EVENT_WEBGLCONTEXTLOST) {
        c.lost_ = true;
        c.events_.context_lost = true;
        return EM_TRUE;  // asks the browser to restore it
    }
    c.lost_ = false;
    c.events_.context_restored = true;
    lt_web_gl_forget_lost_objects();
    return EM_TRUE;
}

}  // namespace lt
