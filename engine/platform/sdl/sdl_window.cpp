// The SDL desktop window.
#include "engine/platform/sdl/sdl_window.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>

#include "engine/input/input.h"

namespace lt {

namespace {

// Opens a desktop window with a GL context and turns SDL's events into fingers and window flags.
// create() starts SDL video, tries ES 3.0 and then core 3.3 through make_context, and loads the GL
// functions while that context is current. After that, poll() feeds each queued event to handle(),
// which wraps handle_event() to notice changes of the minimised state. Mouse and touch positions
// both become drawable pixels before they reach Input, and the held button and the touch map carry
// a press from one event to the next.
bool make_context(SDL_Window*& window, SDL_GLContext& context, const WindowOptions& o, bool es) {
    // SDL keeps these attributes globally and reads them when the window is created, so they are
    // set before it and start from the defaults on each attempt.
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, es ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, es ? 0 : 3);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);  // SDL's default is 16
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (o.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.size.x, o.size.y, flags);
    if (!window) return false;
    context = SDL_GL_CreateContext(window);
    if (context) return true;
    // The window was made for the attributes that just failed, so it cannot serve the next
    // attempt; the null keeps the caller from holding a dead pointer.
    SDL_DestroyWindow(window);
    window = nullptr;
    return false;
}

}  // namespace

// The context goes before the window it was made for. The last call balances the SDL_InitSubSystem
// in create(), which has succeeded whenever an object exists.
SdlWindow::~SdlWindow() {
    if (context_) SDL_GL_DeleteContext(context_);
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

std::unique_ptr<SdlWindow> SdlWindow::create(const WindowOptions& options, std::string* error) {
    auto fail = [error](std::string why) -> std::unique_ptr<SdlWindow> {
        if (error) *error = std::move(why);
        return nullptr;
    };
    // One kind of event per input: the mouse arrives as mouse events, fingers as touch events.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    // Keeps SDL from asking the X11 window manager to switch compositing off for this window. It
    // is read when the window is created, so it has to be set by then.
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return fail(std::string("cannot start SDL video: ") + SDL_GetError() +
                    " (is there a display? DISPLAY or WAYLAND_DISPLAY must be set)");
    // From here every early return destroys w, and its destructor shuts SDL video down again.
    std::unique_ptr<SdlWindow> w(new SdlWindow());
    const char* driver = SDL_GetCurrentVideoDriver();
    w->driver_ = driver ? driver : "";
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    // Only the exact value counts: with SDL_VIDEODRIVER unset, or naming several drivers as in
    // "x11,offscreen", ending up offscreen is still a failure.
    if (w->driver_ == "offscreen" && !(asked && std::strcmp(asked, "offscreen") == 0))
        return fail("no display to open a window on (DISPLAY and WAYLAND_DISPLAY are not usable); "
                    "laptown-headless --screenshot draws without one");

    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    bool es = true;
    if (!make_context(window, context, options, true)) {
        es = false;
        if (!make_context(window, context, options, false))
            return fail(std::string("no OpenGL ES 3.0 or OpenGL 3.3 context: ") + SDL_GetError());
    }
    // Handed over before the GL functions load, so a failed load also frees the window and the
    // context.
    w->window_ = window;
    w->context_ = context;
    w->fullscreen_ = options.fullscreen;
    w->gl_.es = es;
    std::string missing;
    auto loader = [](const char* name, void*) -> void* { return SDL_GL_GetProcAddress(name); };
    if (!w->gl_.load(loader, nullptr, &missing)) return fail("the GL context lacks " + missing);
    if (options.vsync && SDL_GL_SetSwapInterval(-1) != 0) SDL_GL_SetSwapInterval(1);  // adaptive, else plain
    if (!options.vsync) SDL_GL_SetSwapInterval(0);
    return w;
}

glm::ivec2 SdlWindow::drawable_size() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    return {w, h};
}

std::string SdlWindow::gl_description() const {
    const auto* v = reinterpret_cast<const char*>(gl_.glGetString(GL_VERSION));
    const auto* r = reinterpret_cast<const char*>(gl_.glGetString(GL_RENDERER));
    return std::string(v ? v : "?") + " on " + (r ? r : "?") + " (SDL " + driver_ + ")";
}

// A window 450 points wide with a drawable of 900 pixels turns x = 100 into 100 * 900 / 450 = 200.
// A zero window size leaves the coordinate as it is instead of dividing by it.
vec2 SdlWindow::to_pixels(float x, float y) const {
    int ww = 0, wh = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    const glm::ivec2 d = drawable_size();
    return {ww > 0 ? x * static_cast<float>(d.x) / static_cast<float>(ww) : x,
            wh > 0 ? y * static_cast<float>(d.y) / static_cast<float>(wh) : y};
}

// Only a finger-down passes allocate. A motion or lift whose down was not seen gets -1, which the
// caller drops, so no finger starts halfway through a gesture.
int SdlWindow::finger_for(std::int64_t touch_finger, Input& input, bool allocate) {
    auto it = touch_fingers_.find(touch_finger);
    if (it != touch_fingers_.end()) return it->second;
    if (!allocate) return -1;
    const int id = input.free_finger();
    touch_fingers_[touch_finger] = id;
    return id;
}

void SdlWindow::handle(const SDL_Event& e, Input& input, WindowEvents& out) {
    // Compares the combined state before and after, so hiding a window that is already iconified
    // reports nothing new. One poll can set both flags if the window went away and came back.
    const bool was_minimised = minimised();
    handle_event(e, input, out);
    if (minimised() && !was_minimised) out.minimised = true;
    if (!minimised() && was_minimised) out.restored = true;
}

void SdlWindow::handle_event(const SDL_Event& e, Input& input, WindowEvents& out) {
    switch (e.type) {
        case SDL_QUIT:
            out.quit = true;
            break;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    out.focus_lost = true;
                    // A finger held while the window lost focus will never be seen lifting.
                    if (mouse_down_) input.finger_cancel(kMouseFinger);
                    // With this cleared, later motion and the late button release are ignored
                    // until the next press.
                    mouse_down_ = false;
                    break;
                case SDL_WINDOWEVENT_MINIMIZED:
                    iconified_ = true;
                    break;
                case SDL_WINDOWEVENT_HIDDEN:
                    hidden_ = true;
                    break;
                case SDL_WINDOWEVENT_RESTORED:
                // A minimised window can come back straight to maximised, so either event ends the
                // iconified state. The hidden flag is separate and waits for SHOWN.
                case SDL_WINDOWEVENT_MAXIMIZED:
                    iconified_ = false;
                    break;
                case SDL_WINDOWEVENT_SHOWN:
                    hidden_ = false;
                    break;
                default:
                    break;
            }
            break;
        case SDL_KEYDOWN:
            // A held key repeats its key-down; without this, holding F11 would keep asking for a
            // fullscreen toggle.
            if (e.key.repeat) break;
            if (e.key.keysym.sym == SDLK_F11) out.toggle_fullscreen = true;
            if (e.key.keysym.sym == SDLK_F12) out.screenshot = true;
            if (e.key.keysym.sym == SDLK_F9) out.toggle_recording = true;
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
            mouse_down_ = true;
            input.finger_down(kMouseFinger, to_pixels(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
            break;
        case SDL_MOUSEMOTION:
            // Input hears of the mouse only while the left button is held; plain hovering is not a
            // finger.
            if (e.motion.which == SDL_TOUCH_MOUSEID || !mouse_down_) break;
            input.finger_move(kMouseFinger, to_pixels(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || !mouse_down_) break;
            mouse_down_ = false;
            input.finger_up(kMouseFinger, to_pixels(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // Mouse-made finger events would drive the same finger twice.
            if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) break;
            // SDL gives touch positions as fractions of the window, so they are scaled by the
            // drawable directly and not by to_pixels(): 0.5 across 900 pixels is 450.
            const glm::ivec2 d = drawable_size();
            const vec2 p{e.tfinger.x * static_cast<float>(d.x), e.tfinger.y * static_cast<float>(d.y)};
            const int id = finger_for(e.tfinger.fingerId, input, e.type == SDL_FINGERDOWN);
            if (id < 0) break;
            if (e.type == SDL_FINGERDOWN) {
                input.finger_down(id, p);
            } else if (e.type == SDL_FINGERMOTION) {
                input.finger_move(id, p);
            } else {
                input.finger_up(id, p);
                // Forgotten after the lift, so a later touch that reuses this SDL id is given a
                // finger afresh.
                touch_fingers_.erase(e.tfinger.fingerId);
            }
            break;
        }
        default:
            break;
    }
}

WindowEvents SdlWindow::poll(Input& input) {
    WindowEvents out;
    SDL_Event e;
    while (SDL_PollEvent(&e)) handle(e, input, out);
    return out;
}

void SdlWindow::wait(int milliseconds) {
    // With no event to fill, SDL leaves the event queued for the next poll.
    SDL_WaitEventTimeout(nullptr, milliseconds);
}

void SdlWindow::swap() { SDL_GL_SwapWindow(window_); }

void SdlWindow::set_fullscreen(bool on) {
    // The flag changes only when SDL accepts the switch, so after a failure fullscreen() still
    // gives the earlier mode.
    if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0) fullscreen_ = on;
}

}  // namespace lt
