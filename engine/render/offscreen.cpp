// Offscreen pictures.
#include "engine/render/offscreen.h"

#include "engine/platform/gl/egl_offscreen.h"
#include "engine/render/render_system.h"
#include "engine/render/render_target.h"
#include "engine/render/renderer.h"

namespace lt {

namespace {
// Draws worlds without a window. create() reads the font, then makes the GL context, the renderer
// on that context and the target, and stops at the first step that fails. render() draws through
// that renderer into that target, while install() gives a world a system that borrows the same
// renderer, so this object has to outlive that system's drawing.
constexpr const char* kFontFile = "assets/fonts/DejaVuSans.ttf";
}

std::optional<std::string> read_game_font(const Assets& assets, std::string* error) {
    std::string why;
    if (auto bytes = assets.read(kFontFile, &why)) return bytes;
#ifdef LT_BUILTIN_ASSETS
    // Passing nullptr keeps `why` as it was, so if both reads fail the caller hears about the
    // game's own assets.
    if (auto bytes = Assets(LT_BUILTIN_ASSETS).read(kFontFile, nullptr)) return bytes;
#endif
    if (error) *error = why;
    return std::nullopt;
}

OffscreenRenderer::~OffscreenRenderer() {
    // GL objects go before their context.
    target_.reset();
    renderer_.reset();
    context_.reset();
}

std::unique_ptr<OffscreenRenderer> OffscreenRenderer::create(const Assets& assets, glm::ivec2 size, int samples,
                                                             std::string* error) {
    // Early returns below destroy a half-made object; members not made yet are null, and resetting
    // those does nothing.
    std::unique_ptr<OffscreenRenderer> o(new OffscreenRenderer());
    std::string why;
    auto font = read_game_font(assets, &why);
    if (!font) {
        if (error) *error = "font: " + why;
        return nullptr;
    }
    o->context_ = EglOffscreen::create(&why);
    if (!o->context_) {
        if (error) *error = "no offscreen OpenGL ES 3.0: " + why;
        return nullptr;
    }
    o->renderer_ = Renderer::create(o->context_->gl(), std::move(*font), &why);
    if (!o->renderer_) {
        if (error) *error = "renderer: " + why;
        return nullptr;
    }
    o->target_ = RenderTarget::create(o->context_->gl(), size.x, size.y, samples, &why);
    if (!o->target_) {
        if (error) *error = why;
        return nullptr;
    }
    return o;
}

RenderSystem& OffscreenRenderer::install(World& world) {
    auto system = std::make_unique<RenderSystem>(*renderer_);
    // Taken before the move empties `system`; the object stays put on the heap, so the reference
    // holds while the system lives.
    RenderSystem& s = *system;
    world.add_system(std::move(system));
    return s;
}

Picture OffscreenRenderer::render(World& world) { return render_picture(*renderer_, *target_, world); }

}  // namespace lt
