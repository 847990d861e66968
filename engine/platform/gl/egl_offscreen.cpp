// EGL offscreen contexts, through a libEGL opened at run time.
#include "engine/platform/gl/egl_offscreen.h"

#include <dlfcn.h>

// This must come before egl.h: with 0 the header declares types and constants but no core
// functions, so a direct call to one fails to compile instead of adding a link-time need for
// libEGL.
#define EGL_EGL_PROTOTYPES 0
#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cstring>
#include <vector>

namespace lt {

namespace {

// libEGL opened at run time, its entry points, and a display with at most one context.
struct EglLibrary {
    // Owned here and closed last. The function pointers below point into this library, so none may
    // be called after dlclose.
    void* library = nullptr;
    PFNEGLGETPROCADDRESSPROC get_proc = nullptr;
    PFNEGLGETDISPLAYPROC get_display = nullptr;
    PFNEGLINITIALIZEPROC initialize = nullptr;
    PFNEGLTERMINATEPROC terminate = nullptr;
    PFNEGLBINDAPIPROC bind_api = nullptr;
    PFNEGLCHOOSECONFIGPROC choose_config = nullptr;
    PFNEGLGETCONFIGATTRIBPROC config_attrib = nullptr;
    PFNEGLCREATECONTEXTPROC create_context = nullptr;
    PFNEGLDESTROYCONTEXTPROC destroy_context = nullptr;
    PFNEGLCREATEPBUFFERSURFACEPROC create_pbuffer = nullptr;
    PFNEGLDESTROYSURFACEPROC destroy_surface = nullptr;
    PFNEGLMAKECURRENTPROC make_current = nullptr;
    PFNEGLQUERYSTRINGPROC query_string = nullptr;
    // Extension entry points, which may stay null after a successful open(); callers test them
    // before use.
    PFNEGLGETPLATFORMDISPLAYEXTPROC get_platform_display = nullptr;
    PFNEGLQUERYDEVICESEXTPROC query_devices = nullptr;

    // Set once a display is initialised, and serves as the mark that there is something to
    // terminate. A non-null display implies that open() succeeded, so the clean-up code can call
    // the core pointers without testing them.
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLContext context = EGL_NO_CONTEXT;
    EGLSurface surface = EGL_NO_SURFACE;

    // Unbinds the context before destroying it, because EGL puts off destroying a context or
    // surface that is still current. After a failed open() the display is unset, so the pointers
    // that may be null are not called.
    ~EglLibrary() {
        if (display != EGL_NO_DISPLAY) {
            make_current(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
            if (surface != EGL_NO_SURFACE) destroy_surface(display, surface);
            if (context != EGL_NO_CONTEXT) destroy_context(display, context);
            terminate(display);
        }
        if (library) dlclose(library);
    }

    template <class F>
    bool sym(F& out, const char* name) {
        out = reinterpret_cast<F>(dlsym(library, name));
        // The fallback needs get_proc, which is why open() looks that one up first; during that
        // lookup get_proc is still null and dlsym alone decides.
        if (!out && get_proc) out = reinterpret_cast<F>(get_proc(name));
        return out != nullptr;
    }

    bool open(std::string* error) {
        for (const char* name : {"libEGL.so.1", "libEGL.so"})
            if ((library = dlopen(name, RTLD_NOW | RTLD_LOCAL))) break;
        if (!library) {
            *error = "cannot open libEGL.so.1 (install libegl1 and libegl-mesa0)";
            return false;
        }
        sym(get_proc, "eglGetProcAddress");
        // The chain stops at the first missing name and leaves the later pointers null, so nothing
        // but destruction may follow a false return.
        const bool ok = sym(get_display, "eglGetDisplay") && sym(initialize, "eglInitialize") &&
                        sym(terminate, "eglTerminate") && sym(bind_api, "eglBindAPI") &&
                        sym(choose_config, "eglChooseConfig") && sym(config_attrib, "eglGetConfigAttrib") &&
                        sym(create_context, "eglCreateContext") && sym(destroy_context, "eglDestroyContext") &&
                        sym(create_pbuffer, "eglCreatePbufferSurface") &&
                        sym(destroy_surface, "eglDestroySurface") && sym(make_current, "eglMakeCurrent") &&
                        sym(query_string, "eglQueryString");
        if (!ok || !get_proc) {
            *error = "libEGL lacks a core EGL 1.4 function";
            return false;
        }
        get_platform_display = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(get_proc("eglGetPlatformDisplayEXT"));
        query_devices = reinterpret_cast<PFNEGLQUERYDEVICESEXTPROC>(get_proc("eglQueryDevicesEXT"));
        return true;
    }

    // Looks for the name as a whole word in the space-separated list. EGL_EXT_platform_device has
    // 23 characters, so p[23] must be a space or the end; a longer name that starts the same way
    // has another character there, and the search goes on one character later.
    bool has_client_extension(const char* name) const {
        const char* all = query_string(EGL_NO_DISPLAY, EGL_EXTENSIONS);
        // A libEGL without client extensions returns null here, which counts as not having the
        // extension.
        if (!all) return false;
        const std::size_t n = std::strlen(name);
        for (const char* p = std::strstr(all, name); p; p = std::strstr(p + 1, name))
            if ((p == all || p[-1] == ' ') && (p[n] == ' ' || p[n] == '\0')) return true;
        return false;
    }

    // Tries one display: initialise, find an 8-bit RGBA config, make an ES 3.0 context current
    // (with a 1x1 pbuffer when the display cannot go surfaceless).
    bool try_display(EGLDisplay d, bool pbuffer) {
        if (d == EGL_NO_DISPLAY) return false;
        EGLint major = 0, minor = 0;
        if (!initialize(d, &major, &minor)) return false;
        // Recorded before the steps that can still fail, so that reset_display() or the destructor
        // can terminate the display after a false return further down.
        display = d;
        // The bound API is per-thread state that eglCreateContext reads, so this has to come
        // before the context is made.
        if (!bind_api(EGL_OPENGL_ES_API)) return false;
        // Surfaceless and device displays list no window or pbuffer configs: EGL_SURFACE_TYPE 0.
        const EGLint attribs[] = {EGL_SURFACE_TYPE, pbuffer ? EGL_PBUFFER_BIT : 0,
                                  EGL_RENDERABLE_TYPE, EGL_OPENGL_ES3_BIT,
                                  EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_ALPHA_SIZE, 8,
                                  EGL_NONE};
        EGLint count = 0;
        // With a null array EGL just reports how many configs match; the second call below fills
        // an array of that size.
        if (!choose_config(d, attribs, nullptr, 0, &count) || count <= 0) return false;
        std::vector<EGLConfig> configs(static_cast<std::size_t>(count));
        choose_config(d, attribs, configs.data(), count, &count);
        // Some platforms list 10-bit configs first: take one with exactly 8 bits per channel.
        EGLConfig chosen = nullptr;
        for (EGLConfig c : configs) {
            EGLint r = 0, g = 0, b = 0, a = 0;
            config_attrib(d, c, EGL_RED_SIZE, &r);
            config_attrib(d, c, EGL_GREEN_SIZE, &g);
            config_attrib(d, c, EGL_BLUE_SIZE, &b);
            config_attrib(d, c, EGL_ALPHA_SIZE, &a);
            // EGL takes the sizes in attribs as minimums, so a config with 16 red bits passes the
            // request and is turned away only here.
            if (r == 8 && g == 8 && b == 8 && a == 8) {
                chosen = c;
                break;
            }
        }
        if (!chosen) return false;
        const EGLint context_attribs[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 0, EGL_NONE};
        context = create_context(d, chosen, EGL_NO_CONTEXT, context_attribs);
        if (context == EGL_NO_CONTEXT) return false;
        if (pbuffer) {
            const EGLint surface_attribs[] = {EGL_WIDTH, 1, EGL_HEIGHT, 1, EGL_NONE};
            surface = create_pbuffer(d, chosen, surface_attribs);
            if (surface == EGL_NO_SURFACE) return false;
        }
        // Without a pbuffer, surface is still EGL_NO_SURFACE and the context is bound with no
        // surface at all. A display that refuses this makes the attempt fail.
        return make_current(d, surface, surface, context) == EGL_TRUE;
    }

    // Undoes a failed attempt but keeps the library open, so the next route can start afresh. The
    // fields go back to their empty values, otherwise the destructor would release the same
    // handles again.
    void reset_display() {
        if (display == EGL_NO_DISPLAY) return;
        make_current(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        if (surface != EGL_NO_SURFACE) destroy_surface(display, surface);
        if (context != EGL_NO_CONTEXT) destroy_context(display, context);
        terminate(display);
        display = EGL_NO_DISPLAY;
        context = EGL_NO_CONTEXT;
        surface = EGL_NO_SURFACE;
    }
};

}  // namespace

// Completes the type the header only declares, which keeps EGL out of the header.
struct EglOffscreen::Egl : EglLibrary {};

// Defined here because destroying the unique_ptr needs the complete Egl type.
EglOffscreen::~EglOffscreen() = default;

std::unique_ptr<EglOffscreen> EglOffscreen::create(std::string* error) {
    std::unique_ptr<EglOffscreen> out(new EglOffscreen());
    out->egl_ = std::make_unique<Egl>();
    Egl& e = *out->egl_;
    // open() writes its message without a null test, so it gets a local string, while the caller's
    // pointer may be null.
    std::string why;
    if (!e.open(&why)) {
        if (error) *error = why;
        return nullptr;
    }
    bool ok = false;
    if (e.get_platform_display && e.has_client_extension("EGL_MESA_platform_surfaceless")) {
        ok = e.try_display(e.get_platform_display(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr), false);
        if (ok) out->route_ = "surfaceless";
        else e.reset_display();
    }
    if (!ok && e.get_platform_display && e.query_devices && e.has_client_extension("EGL_EXT_platform_device")) {
        // At most eight devices are tried, in the order EGL lists them, and the loop ends at the
        // first that gives a context.
        EGLDeviceEXT devices[8];
        EGLint n = 0;
        if (e.query_devices(8, devices, &n))
            for (EGLint i = 0; i < n && !ok; ++i) {
                ok = e.try_display(e.get_platform_display(EGL_PLATFORM_DEVICE_EXT, devices[i], nullptr), false);
                if (ok) out->route_ = "device";
                else e.reset_display();
            }
    }
    if (!ok) {
        // The last resort asks for the default display and a pbuffer, since this display may not
        // accept a context without a surface.
        ok = e.try_display(e.get_display(EGL_DEFAULT_DISPLAY), true);
        if (ok) out->route_ = "pbuffer";
        else e.reset_display();
    }
    if (!ok) {
        if (error) *error = "no EGL display gave an OpenGL ES 3.0 context with 8-bit RGBA (tried surfaceless, device, pbuffer)";
        return nullptr;
    }
    // A lambda without captures converts to the plain function pointer load() takes, so the
    // library travels through the user argument.
    auto loader = [](const char* name, void* user) -> void* {
        return reinterpret_cast<void*>(static_cast<Egl*>(user)->get_proc(name));
    };
    std::string missing;
    out->gl_.es = true;
    // The context is current by now. If an entry is missing, returning null destroys out, which
    // releases the context, display and library.
    if (!out->gl_.load(loader, &e, &missing)) {
        if (error) *error = "the EGL context lacks " + missing;
        return nullptr;
    }
    return out;
}

struct GlDriverPreload::Egl : EglLibrary {};

GlDriverPreload::GlDriverPreload() : egl_(std::make_unique<Egl>()) {
    // The thread gets the library object itself, made before the thread starts. Nothing locks it,
    // so no other code may touch it until the join in the destructor.
    thread_ = std::thread([e = egl_.get()] {
        std::string why;
        // Failure is silent: display stays unset and the destructor has just the library to close.
        if (!e->open(&why) || !e->get_platform_display || !e->has_client_extension("EGL_MESA_platform_surfaceless")) return;
        const EGLDisplay d = e->get_platform_display(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        EGLint major = 0, minor = 0;
        if (d != EGL_NO_DISPLAY && e->initialize(d, &major, &minor)) e->display = d;
    });
}

// The display has no context or surface, so it is let go from this thread without touching the
// thread's current context (the window's).
GlDriverPreload::~GlDriverPreload() {
    if (thread_.joinable()) thread_.join();
    if (egl_->display != EGL_NO_DISPLAY) egl_->terminate(egl_->display);
    // Cleared so that the base destructor skips its own make_current and terminate, and goes on to
    // close the library.
    egl_->display = EGL_NO_DISPLAY;
}

void EglOffscreen::make_current() { egl_->make_current(egl_->display, egl_->surface, egl_->surface, egl_->context); }

}  // namespace lt
