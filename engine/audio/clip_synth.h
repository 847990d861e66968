// The game's built-in sounds, synthesised in code: short effects and a soft background loop.
#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "engine/audio/audio_clip.h"

namespace lt {

// Every built-in clip name. "pop" is the short button blip; "merge" is the rising merge pop;
// "music_loop" loops seamlessly (its last sample leads into its first).
inline constexpr std::array<std::string_view, 9> kBuiltinClipNames = {
    "purchase", "coin", "tick", "order_done", "fanfare", "merge", "whoosh", "pop", "music_loop"};

inline constexpr int kBuiltinSampleRate = 22050;

// The built-in clip of that name, synthesised now (the same samples every time); nullopt for other
// names.
std::optional<AudioClip> synthesize_builtin_clip(std::string_view name);

}  // namespace lt
