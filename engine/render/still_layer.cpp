// The still layer: which items settled, and the framebuffer that holds them.
#include "engine/render/still_layer.h"

#include <algorithm>

namespace lt {

StillLayer::~StillLayer() {
    if (!gl_) return;
    gl_->glDeleteFramebuffers(1, &fbo_);
    const GLuint rbs[] = {colour_, depth_};
    gl_->glDeleteRenderbuffers(2, rbs);
}

void StillLayer::begin(const View& view) {
    ++frame_;
    if (have_view_ && same(&view_, &view, sizeof view)) {
        view_still_ = std::min(view_still_ + 1, kSettleFrames);
        return;
    }
    view_ = view;
    have_view_ = true;
    view_still_ = 0;
    valid_ = false;
}

void StillLayer::note(std::uint64_t serial, const Look& look) {
    auto [it, fresh] = tracks_.try_emplace(serial);
    Track& t = it->second;
    if (fresh) {
        t.look = look;
    } else if (!same(&t.look, &look, sizeof look)) {
        // Moving again after having settled: it will likely stop and go, so it waits longer. A
        // change of detail alone comes from the camera, not from the item.
        Look other_detail = look;
        other_detail.shape[1] = t.look.shape[1];
        if (settled(t) && !same(&t.look, &other_detail, sizeof look))
            t.patience = std::min(t.patience + 1, kMaxPatience);
        if (t.member) valid_ = false;
        t.look = look;
        t.still = 0;
    } else if (t.still < (kSettleFrames << kMaxPatience)) {
        ++t.still;
    }
    t.seen = frame_;
}

StillLayer::Use StillLayer::decide(bool can_copy) {
    std::size_t settled_items = 0, outsiders = 0;
    for (auto it = tracks_.begin(); it != tracks_.end();) {
        Track& t = it->second;
        if (t.seen != frame_) {
            // Gone from the frame (destroyed, switched off, out of view): the layer still shows it.
            if (t.member) valid_ = false;
            it = tracks_.erase(it);
            continue;
        }
        if (settled(t)) {
            ++settled_items;
            if (!t.member) ++outsiders;
        }
        ++it;
    }
    if (can_copy && valid_ && members_ > 0 && (outsiders == 0 || frame_ - drawn_frame_ < kRegrowFrames))
        return Use::copy;
    const bool redraw = can_copy && view_still_ >= kSettleFrames && settled_items > 0;
    for (auto& [serial, t] : tracks_) t.member = redraw && settled(t);
    members_ = redraw ? settled_items : 0;
    valid_ = redraw;
    if (!redraw) return Use::none;
    drawn_frame_ = frame_;
    return Use::redraw_and_copy;
}

bool StillLayer::holds(std::uint64_t serial) const {
    if (!valid_) return false;
    auto it = tracks_.find(serial);
    return it != tracks_.end() && it->second.member;
}

void StillLayer::reset() {
    tracks_.clear();
    have_view_ = false;
    view_still_ = 0;
    valid_ = false;
    members_ = 0;
}

bool StillLayer::bind_for_drawing(const GlApi& gl) {
    if (fbo_ && fbo_size_ == view_.size) {
        gl.glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
        return true;
    }
    gl_ = &gl;
    if (!fbo_) {
        gl.glGenFramebuffers(1, &fbo_);
        gl.glGenRenderbuffers(1, &colour_);
        gl.glGenRenderbuffers(1, &depth_);
    }
    fbo_size_ = view_.size;
    gl.glBindRenderbuffer(GL_RENDERBUFFER, colour_);
    gl.glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, fbo_size_.x, fbo_size_.y);
    gl.glBindRenderbuffer(GL_RENDERBUFFER, depth_);
    gl.glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, fbo_size_.x, fbo_size_.y);
    gl.glBindRenderbuffer(GL_RENDERBUFFER, 0);
    gl.glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    gl.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour_);
    gl.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
    if (gl.glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE) return true;
    fbo_size_ = {0, 0};
    return false;
}

void StillLayer::copy_into(const GlApi& gl, GLuint target) const {
    gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
    gl.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target);
    gl.glBlitFramebuffer(0, 0, fbo_size_.x, fbo_size_.y, 0, 0, fbo_size_.x, fbo_size_.y,
                         GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT, GL_NEAREST);
    gl.glBindFramebuffer(GL_FRAMEBUFFER, target);
}

bool StillLayer::copies_into_bound(const GlApi& gl, GLuint* bound) {
    GLint fbo = 0;
    gl.glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &fbo);
    *bound = static_cast<GLuint>(fbo);
    // The window's own framebuffer has formats of the window system's choosing.
    if (fbo == 0) return false;
    GLint samples = 0;
    gl.glGetIntegerv(GL_SAMPLES, &samples);
    if (samples > 0) return false;
    auto param = [&](GLenum attachment, GLenum name) {
        GLint v = 0;
        gl.glGetFramebufferAttachmentParameteriv(GL_DRAW_FRAMEBUFFER, attachment, name, &v);
        return v;
    };
    if (param(GL_COLOR_ATTACHMENT0, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE) == GL_NONE) return false;
    if (param(GL_DEPTH_ATTACHMENT, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE) == GL_NONE) return false;
    for (GLenum size : {GL_FRAMEBUFFER_ATTACHMENT_RED_SIZE, GL_FRAMEBUFFER_ATTACHMENT_GREEN_SIZE,
                        GL_FRAMEBUFFER_ATTACHMENT_BLUE_SIZE, GL_FRAMEBUFFER_ATTACHMENT_ALPHA_SIZE})
        if (param(GL_COLOR_ATTACHMENT0, size) != 8) return false;
    return param(GL_COLOR_ATTACHMENT0, GL_FRAMEBUFFER_ATTACHMENT_COMPONENT_TYPE) == GL_UNSIGNED_NORMALIZED &&
           param(GL_COLOR_ATTACHMENT0, GL_FRAMEBUFFER_ATTACHMENT_COLOR_ENCODING) == GL_LINEAR &&
           param(GL_DEPTH_ATTACHMENT, GL_FRAMEBUFFER_ATTACHMENT_DEPTH_SIZE) == 24 &&
           param(GL_DEPTH_ATTACHMENT, GL_FRAMEBUFFER_ATTACHMENT_STENCIL_SIZE) == 0;
}

}  // namespace lt
