// Synthesis of the built-in clips from notes (partials, glides, envelopes) and filtered noise.
//
// Every note starts from silence and fades to silence within its own length, and every effect is
// tapered at its ends, so no clip clicks when it starts or stops. The music loop is written with
// wrap-around: a note's tail that runs past the end continues at the start, so the loop is seamless.
#include "engine/audio/clip_synth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

namespace lt {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kTau = 2.0 * kPi;
constexpr double kRate = kBuiltinSampleRate;
constexpr double kNyquistGuard = 0.45 * kRate;  // partials above this are left out (no aliasing)
constexpr float kEffectPeak = 0.8f;
constexpr float kMusicPeak = 0.45f;

double midi_hz(int note) { return 440.0 * std::pow(2.0, (note - 69) / 12.0); }

class Track {
public:
    Track(double seconds, bool wrap) : samples_(static_cast<std::size_t>(std::lround(seconds * kRate)), 0.0), wrap_(wrap) {}

    void add(long long index, double value) {
        const auto n = static_cast<long long>(samples_.size());
        if (n == 0) return;
        if (wrap_) {
            if (index >= n || index < 0) index = ((index % n) + n) % n;
        }
        if (index >= 0 && index < n) samples_[static_cast<std::size_t>(index)] += value;
    }
    std::size_t size() const { return samples_.size(); }
    std::vector<double>& samples() { return samples_; }

private:
    std::vector<double> samples_;
    bool wrap_;
};

struct Partial {
    double multiple;
    double amplitude;
};

struct Note {
    double start = 0.0;    // seconds into the clip
    double length = 0.2;   // the note is silent from here on
    double freq = 440.0;   // Hz at the start
    double freq_end = 0.0;  // Hz at the end of the length (an exponential glide); 0 keeps freq
    double amp = 1.0;
    double attack = 0.003;  // seconds of a smooth rise from silence
    double decay = 0.0;     // exponential decay per second
    double release = 0.02;  // seconds of a smooth fall to silence at the end of the length
    std::vector<Partial> partials{{1.0, 1.0}};
    double vibrato_depth = 0.0;  // a fraction of the frequency
    double vibrato_rate = 5.0;
    double vibrato_delay = 0.0;  // seconds after the note's start
};

// Rises from 0 to 1 over the first part and falls back to 0 over the last, both as a half cosine.
double edge_envelope(double t, double length, double attack, double release) {
    double e = 1.0;
    if (attack > 0.0 && t < attack) e *= 0.5 - 0.5 * std::cos(kPi * t / attack);
    const double tail = length - t;
    if (release > 0.0 && tail < release) e *= 0.5 - 0.5 * std::cos(kPi * std::max(tail, 0.0) / release);
    return e;
}

void add_note(Track& track, const Note& n) {
    const auto first = static_cast<long long>(std::lround(n.start * kRate));
    const auto count = static_cast<long long>(std::lround(n.length * kRate));
    const double decay_step = std::exp(-n.decay / kRate);
    double decay = 1.0;
    if (n.freq_end <= 0.0 && n.vibrato_depth <= 0.0) {
        // A steady pitch: each partial is a phasor turned by a fixed angle per sample, which is
        // much cheaper than a sine per sample (the music loop alone is a few million samples).
        struct Phasor {
            double c, s, dc, ds, amp;
        };
        std::vector<Phasor> osc;
        for (const Partial& p : n.partials) {
            if (n.freq * p.multiple >= kNyquistGuard) continue;
            const double w = kTau * n.freq * p.multiple / kRate;
            osc.push_back({1.0, 0.0, std::cos(w), std::sin(w), p.amplitude});
        }
        for (long long i = 0; i < count; ++i) {
            const double t = static_cast<double>(i) / kRate;
            double v = 0.0;
            for (Phasor& o : osc) {
                v += o.amp * o.s;
                const double c = o.c * o.dc - o.s * o.ds;
                o.s = o.s * o.dc + o.c * o.ds;
                o.c = c;
            }
            track.add(first + i, n.amp * edge_envelope(t, n.length, n.attack, n.release) * decay * v);
            decay *= decay_step;
        }
        return;
    }
    // Whole multiples in rising order can share one sine through a recurrence.
    bool harmonic = true;
    for (std::size_t k = 0; k < n.partials.size(); ++k) {
        const double m = n.partials[k].multiple;
        if (m < 1.0 || m != std::floor(m) || (k > 0 && m <= n.partials[k - 1].multiple)) harmonic = false;
    }
    double phase = 0.0;
    for (long long i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / kRate;
        double f = n.freq;
        if (n.freq_end > 0.0) f *= std::pow(n.freq_end / n.freq, t / n.length);
        if (n.vibrato_depth > 0.0 && t > n.vibrato_delay)
            f *= 1.0 + n.vibrato_depth * std::sin(kTau * n.vibrato_rate * (t - n.vibrato_delay));
        double v = 0.0;
        if (harmonic) {
            // sin(kφ) by the recurrence sin(kφ) = 2 cos φ sin((k-1)φ) - sin((k-2)φ): one sine and
            // one cosine per sample for all the partials.
            const double c2 = 2.0 * std::cos(phase);
            double prev = 0.0, cur = std::sin(phase);
            int k = 1;
            for (const Partial& p : n.partials) {
                const int m = static_cast<int>(p.multiple);
                for (; k < m; ++k) {
                    const double next = c2 * cur - prev;
                    prev = cur;
                    cur = next;
                }
                if (f * p.multiple < kNyquistGuard) v += p.amplitude * cur;
            }
        } else {
            for (const Partial& p : n.partials)
                if (f * p.multiple < kNyquistGuard) v += p.amplitude * std::sin(p.multiple * phase);
        }
        track.add(first + i, n.amp * edge_envelope(t, n.length, n.attack, n.release) * decay * v);
        decay *= decay_step;
        phase += kTau * f / kRate;  // never wrapped: a partial at a non-integer multiple would jump
    }
}

// A small fixed-seed generator: the same noise every time.
class Noise {
public:
    double next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return static_cast<double>(state_) / 4294967295.0 * 2.0 - 1.0;
    }

private:
    std::uint32_t state_ = 0x9e3779b9u;
};

void normalize(Track& track, float peak) {
    double max = 0.0;
    for (double s : track.samples()) max = std::max(max, std::fabs(s));
    if (max <= 0.0) return;
    const double k = peak / max;
    for (double& s : track.samples()) s *= k;
}

// Makes the first and last samples exactly 0 with short half-cosine fades.
void taper_ends(Track& track, double fade_in, double fade_out) {
    auto& s = track.samples();
    const std::size_t n = s.size();
    if (n < 2) return;
    const auto in = std::max<std::size_t>(1, static_cast<std::size_t>(fade_in * kRate));
    const auto out = std::max<std::size_t>(1, static_cast<std::size_t>(fade_out * kRate));
    for (std::size_t i = 0; i < std::min(in, n); ++i)
        s[i] *= 0.5 - 0.5 * std::cos(kPi * static_cast<double>(i) / static_cast<double>(in));
    for (std::size_t i = 0; i < std::min(out, n); ++i)
        s[n - 1 - i] *= 0.5 - 0.5 * std::cos(kPi * static_cast<double>(i) / static_cast<double>(out));
}

AudioClip finish(std::string_view name, Track& track, bool effect) {
    normalize(track, effect ? kEffectPeak : kMusicPeak);
    if (effect) taper_ends(track, 0.001, 0.003);
    AudioClip clip;
    clip.name = std::string(name);
    clip.sample_rate = kBuiltinSampleRate;
    clip.samples.reserve(track.size());
    for (double s : track.samples()) clip.samples.push_back(static_cast<float>(s));
    return clip;
}

// Two quick rising clicks, like a till key.
void purchase(Track& t) {
    Note a;
    a.length = 0.06;
    a.freq = midi_hz(84);  // C6
    a.decay = 45.0;
    a.release = 0.01;
    a.partials = {{1.0, 1.0}, {2.0, 0.3}};
    add_note(t, a);
    Note b = a;
    b.start = 0.045;
    b.length = 0.095;
    b.freq = midi_hz(91);  // G6
    b.decay = 35.0;
    b.release = 0.02;
    add_note(t, b);
}

// A short B5 and a ringing E6, each with a second partial.
void coin(Track& t) {
    Note a;
    a.length = 0.09;
    a.freq = midi_hz(83);
    a.decay = 20.0;
    a.release = 0.01;
    a.partials = {{1.0, 1.0}, {2.0, 0.25}};
    add_note(t, a);
    Note b;
    b.start = 0.075;
    b.length = 0.425;
    b.freq = midi_hz(88);
    b.decay = 7.0;
    b.release = 0.08;
    b.partials = {{1.0, 1.0}, {2.0, 0.2}};
    add_note(t, b);
}

void tick(Track& t) {
    Note n;
    n.length = 0.05;
    n.freq = 2600.0;
    n.attack = 0.002;
    n.decay = 90.0;
    n.release = 0.01;
    n.partials = {{1.0, 1.0}, {2.0, 0.2}};
    add_note(t, n);
}

// C5 E5 G5 C6, each ringing on.
void order_done(Track& t) {
    const int notes[] = {72, 76, 79, 84};
    for (int i = 0; i < 4; ++i) {
        Note n;
        n.start = 0.08 * i;
        n.length = 0.8 - n.start;
        n.freq = midi_hz(notes[i]);
        n.amp = i == 3 ? 1.0 : 0.8;
        n.decay = 5.0;
        n.release = 0.1;
        n.partials = {{1.0, 1.0}, {2.0, 0.3}, {3.0, 0.1}};
        add_note(t, n);
    }
}

// Two short G4 calls and a held C major chord with a late vibrato.
void fanfare(Track& t) {
    std::vector<Partial> brass;
    for (int k = 1; k <= 6; ++k) brass.push_back({static_cast<double>(k), 1.0 / k});
    for (double start : {0.0, 0.16}) {
        Note n;
        n.start = start;
        n.length = 0.14;
        n.freq = midi_hz(67);
        n.attack = 0.02;
        n.decay = 6.0;
        n.release = 0.04;
        n.partials = brass;
        add_note(t, n);
    }
    const int chord[] = {60, 72, 76, 79};
    for (int note : chord) {
        Note n;
        n.start = 0.32;
        n.length = 1.28;
        n.freq = midi_hz(note);
        n.amp = note == 60 ? 0.6 : 0.8;
        n.attack = 0.05;
        n.decay = 1.0;
        n.release = 0.35;
        n.partials = brass;
        n.vibrato_depth = 0.006;
        n.vibrato_rate = 5.5;
        n.vibrato_delay = 0.5;
        add_note(t, n);
    }
}

// A quickly rising, fading tone: a bubble popping.
void merge(Track& t) {
    Note n;
    n.length = 0.22;
    n.freq = 240.0;
    n.freq_end = 1100.0;
    n.attack = 0.004;
    n.decay = 14.0;
    n.release = 0.03;
    n.partials = {{1.0, 1.0}, {2.0, 0.2}};
    add_note(t, n);
}

// Noise through a band-pass whose centre sweeps up and back down, swelling and fading.
void whoosh(Track& t) {
    Noise noise;
    const std::size_t n = t.size();
    double low = 0.0, band = 0.0;
    const double q = 1.2;  // damping: a wide band, an airy sound
    for (std::size_t i = 0; i < n; ++i) {
        const double x = static_cast<double>(i) / static_cast<double>(n);  // 0..1 through the clip
        const double centre = 300.0 + 1500.0 * std::sin(kPi * std::pow(x, 0.8));
        const double f = 2.0 * std::sin(kPi * centre / kRate);
        const double high = noise.next() - low - q * band;
        band += f * high;
        low += f * band;
        const double env = std::pow(std::sin(kPi * x), 2.0);
        t.add(static_cast<long long>(i), band * env);
    }
}

// A short upward blip for buttons.
void pop(Track& t) {
    Note n;
    n.length = 0.08;
    n.freq = 880.0;
    n.freq_end = 1320.0;
    n.attack = 0.002;
    n.decay = 25.0;
    n.release = 0.015;
    add_note(t, n);
}

// Eight seconds: C, G, Am, F, two seconds each, as a warm pad, a plucked arpeggio and a soft bass.
void music_loop(Track& t) {
    struct Chord {
        int bass;
        int tones[3];
    };
    const Chord chords[] = {{48, {60, 64, 67}}, {43, {59, 62, 67}}, {45, {57, 60, 64}}, {41, {57, 60, 65}}};
    const double bar = 2.0;
    const int pattern[] = {0, 1, 2, 3, 2, 1, 0, 1};  // 3: the root an octave above the top
    for (int c = 0; c < 4; ++c) {
        const Chord& ch = chords[c];
        const double at = c * bar;
        for (int tone : ch.tones) {
            Note pad;
            pad.start = at;
            pad.length = bar + 0.6;  // rings into the next chord (and, for the last, into the first)
            pad.freq = midi_hz(tone);
            pad.amp = 0.18;
            pad.attack = 0.5;
            pad.decay = 0.15;
            pad.release = 0.8;
            pad.partials = {{1.0, 1.0}, {1.003, 0.5}, {2.0, 0.12}};  // a slight detune: warmth
            add_note(t, pad);
        }
        for (int step = 0; step < 8; ++step) {
            const int idx = pattern[step];
            const int tone = idx == 3 ? ch.tones[0] + 24 : ch.tones[idx] + 12;
            Note pluck;
            pluck.start = at + 0.25 * step;
            pluck.length = 0.6;
            pluck.freq = midi_hz(tone);
            pluck.amp = step == 0 ? 0.3 : 0.22;
            pluck.attack = 0.005;
            pluck.decay = 5.0;
            pluck.release = 0.1;
            pluck.partials = {{1.0, 1.0}, {2.0, 0.15}, {3.0, 0.05}};
            add_note(t, pluck);
        }
        for (double beat : {0.0, 1.0}) {
            Note bass;
            bass.start = at + beat;
            bass.length = 1.1;
            bass.freq = midi_hz(ch.bass);
            bass.amp = 0.5;
            bass.attack = 0.01;
            bass.decay = 1.5;
            bass.release = 0.15;
            bass.partials = {{1.0, 1.0}, {2.0, 0.2}};
            add_note(t, bass);
        }
    }
}

struct Recipe {
    std::string_view name;
    double seconds;
    bool effect;  // music loops: no end taper, tails wrap around
    void (*write)(Track&);
};

const Recipe kRecipes[] = {
    {"purchase", 0.14, true, purchase}, {"coin", 0.5, true, coin},
    {"tick", 0.05, true, tick},         {"order_done", 0.8, true, order_done},
    {"fanfare", 1.6, true, fanfare},    {"merge", 0.22, true, merge},
    {"whoosh", 0.6, true, whoosh},      {"pop", 0.08, true, pop},
    {"music_loop", 8.0, false, music_loop},
};

}  // namespace

std::optional<AudioClip> synthesize_builtin_clip(std::string_view name) {
    for (const Recipe& r : kRecipes) {
        if (r.name != name) continue;
        Track track(r.seconds, !r.effect);
        r.write(track);
        return finish(r.name, track, r.effect);
    }
    return std::nullopt;
}

}  // namespace lt
