// The clips a world can play, by name: the built-in synthesised ones and any added by the game.
//
// A built-in clip is synthesised the first time it is asked for (headless runs and tests that play
// nothing pay nothing); preload() makes them all at once, as a front end with a sound device does at
// start-up so that no first play stalls a frame. Clips are never removed or replaced, so a clip
// found here stays valid as long as the library.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/world/field_codec.h"

namespace lt {

class ClipLibrary {
public:
    // The clip of that name, or null when there is none.
    const AudioClip* find(std::string_view name);
    // Whether find would give a clip, without synthesising it.
    bool contains(std::string_view name) const;
    // Adds a clip under its own name; false (and nothing changes) when the name is taken or empty.
    bool add(AudioClip clip);
    // Synthesises every built-in clip not made yet.
    void preload();
    // Every name find accepts, sorted.
    std::vector<std::string> names() const;
    // Clips made or added so far.
    std::size_t loaded() const { return clips_.size(); }

private:
    std::unordered_map<std::string, std::unique_ptr<AudioClip>, StringViewHash, std::equal_to<>> clips_;
};

}  // namespace lt
