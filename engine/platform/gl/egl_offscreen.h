// An OpenGL ES 3.0 context with no window and no display (EGL surfaceless, then the EGL device
// platform, then a pbuffer on the default display), for screenshots, golden tests and benchmarks.
//
// libEGL is opened at run time, so programs that never ask for a picture need no GL library at all.
// The context draws into framebuffers of our own (see engine/render/render_target.h).
#pragma once

#include <memory>
#include <string>
#include <thread>

#include "engine/platform/gl/gl_api.h"

namespace lt {

class EglOffscreen {
public:
    ~EglOffscreen();
    EglOffscreen(const EglOffscreen&) = delete;
    EglOffscreen& operator=(const EglOffscreen&) = delete;

    // A current context with every GL entry point loaded, or null with the reason in *error.
    static std::unique_ptr<EglOffscreen> create(std::string* error);

    const GlApi& gl() const { return gl_; }
    // Which EGL route worked ("surfaceless", "device", "pbuffer").
    const std::string& route() const { return route_; }
    void make_current();

private:
    EglOffscreen() = default;
    struct Egl;
    std::unique_ptr<Egl> egl_;
    GlApi gl_;
    std::string route_;
};

// Loads the GL driver on a thread of its own while the caller opens a window: an EGL display is
// initialised (no context), which maps the driver and its libraries; a window's GL context then
// finds them loaded instead of spending tens of milliseconds on it. It changes nothing else, and
// when the window uses another driver the work is merely wasted. Destruction waits for the thread
// and lets the display go (the driver stays loaded while the window's context uses it).
class GlDriverPreload {
public:
    GlDriverPreload();
    ~GlDriverPreload();
    GlDriverPreload(const GlDriverPreload&) = delete;
    GlDriverPreload& operator=(const GlDriverPreload&) = delete;

private:
    struct Egl;
    std::unique_ptr<Egl> egl_;
    std::thread thread_;
};

}  // namespace lt
