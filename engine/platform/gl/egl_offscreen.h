// An OpenGL ES 3.0 context with no window and no display (EGL surfaceless, then the EGL device
// platform, then a pbuffer on the default display), for screenshots, golden tests and benchmarks.
//
// libEGL is opened at run time, so programs that never ask for a picture need no GL library at all.
// The context draws into framebuffers of our own (see engine/render/render_target.h).
#pragma once

#include <memory>
#include <string>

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

}  // namespace lt
