// The clip library.
#include "engine/audio/clip_library.h"

#include <algorithm>

#include "engine/audio/clip_synth.h"

namespace lt {
namespace {

// Looks a clip up in the map first and synthesises a built-in one when it is missing, keeping it
// for later calls. Each clip sits behind its own unique_ptr, so pointers already handed out
// survive a rehash of the map. Built-in names count as taken even before their clip is made.
bool is_builtin(std::string_view name) {
    return std::find(kBuiltinClipNames.begin(), kBuiltinClipNames.end(), name) != kBuiltinClipNames.end();
}

}  // namespace

const AudioClip* ClipLibrary::find(std::string_view name) {
    if (auto it = clips_.find(name); it != clips_.end()) return it->second.get();
    if (!is_builtin(name)) return nullptr;
    auto clip = synthesize_builtin_clip(name);
    if (!clip) return nullptr;
    auto owned = std::make_unique<AudioClip>(std::move(*clip));
    const AudioClip* out = owned.get();
    clips_.emplace(std::string(name), std::move(owned));
    return out;
}

bool ClipLibrary::contains(std::string_view name) const {
    return clips_.find(name) != clips_.end() || is_builtin(name);
}

bool ClipLibrary::add(AudioClip clip) {
    if (clip.name.empty() || contains(clip.name)) return false;
    // Copied first because the clip is moved from in the same call that needs its name as the key.
    std::string name = clip.name;
    clips_.emplace(std::move(name), std::make_unique<AudioClip>(std::move(clip)));
    return true;
}

void ClipLibrary::preload() {
    for (std::string_view name : kBuiltinClipNames) find(name);
}

std::vector<std::string> ClipLibrary::names() const {
    std::vector<std::string> out;
    for (std::string_view n : kBuiltinClipNames) out.emplace_back(n);
    // Built-in clips already made are in the map too, so they are skipped to avoid listing them
    // twice.
    for (const auto& [name, clip] : clips_)
        if (!is_builtin(name)) out.push_back(name);
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace lt
