// Recording a play, its file, and playing it back frame for frame.
#include "engine/replay/replay.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include <nlohmann/json.hpp>

#include "engine/store/store_json.h"
#include "engine/world/device.h"
#include "engine/world/field_codec.h"
#include "engine/world/world.h"

namespace lt {

using json = nlohmann::json;

namespace {

constexpr std::uint64_t kFnvOffset = 14695981039346656037ull;
constexpr std::uint64_t kFnvPrime = 1099511628211ull;

void fnv(std::uint64_t& h, const void* data, std::size_t n) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < n; ++i) {
        h ^= p[i];
        h *= kFnvPrime;
    }
}

void fnv_u32(std::uint64_t& h, std::uint32_t v) {
    const unsigned char b[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                                static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24)};
    fnv(h, b, 4);
}

std::string hex64(std::uint64_t v) {
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(v));
    return text;
}

const char* kind_name(ReplayEvent::Kind k) {
    switch (k) {
        case ReplayEvent::Kind::down: return "down";
        case ReplayEvent::Kind::move: return "move";
        case ReplayEvent::Kind::up: return "up";
        case ReplayEvent::Kind::cancel: return "cancel";
        case ReplayEvent::Kind::screen: return "screen";
        case ReplayEvent::Kind::insets: return "insets";
    }
    return "?";
}

ReplayEvent::Kind from_finger(FingerEvent::Kind k) {
    switch (k) {
        case FingerEvent::Kind::down: return ReplayEvent::Kind::down;
        case FingerEvent::Kind::move: return ReplayEvent::Kind::move;
        case FingerEvent::Kind::up: return ReplayEvent::Kind::up;
        case FingerEvent::Kind::cancel: return ReplayEvent::Kind::cancel;
    }
    return ReplayEvent::Kind::cancel;
}

// A fault in a field: the path of the field and what was expected, thrown to the parse's top.
struct FieldError {
    std::string field, what;
};

[[noreturn]] void bad(std::string field, std::string what) { throw FieldError{std::move(field), std::move(what)}; }

long long integer(const json& v, const std::string& field, long long min, long long max) {
    if (!v.is_number_integer()) bad(field, "expects an integer, got " + shown_json(v));
    if (v.is_number_unsigned() && v.get<std::uint64_t>() > static_cast<std::uint64_t>(max))
        bad(field, "expects an integer from " + std::to_string(min) + " to " + std::to_string(max) + ", got " +
                       shown_json(v));
    const long long n = v.get<long long>();
    if (n < min || n > max)
        bad(field, "expects an integer from " + std::to_string(min) + " to " + std::to_string(max) + ", got " +
                       shown_json(v));
    return n;
}

float finite_float(const json& v, const std::string& field) {
    if (!v.is_number()) bad(field, "expects a number, got " + shown_json(v));
    const double d = v.get<double>();
    if (!std::isfinite(d) || std::fabs(d) > 3.4e38) bad(field, "expects a number in a float's range, got " + shown_json(v));
    return static_cast<float>(d);
}

const json& member(const json& o, const std::string& key, const std::string& where = "") {
    auto it = o.find(key);
    if (it == o.end()) bad(where + "\"" + key + "\"", "is missing");
    return *it;
}

const json& array(const json& v, const std::string& field) {
    if (!v.is_array()) bad(field, "expects an array, got " + shown_json(v));
    return v;
}

std::string at(const std::string& field, std::size_t i) { return field + "[" + std::to_string(i) + "]"; }

}  // namespace

std::uint64_t store_hash(const Store& store) {
    std::uint64_t h = kFnvOffset;
    for (const auto& [key, value] : store.sorted()) {
        fnv(h, key.data(), key.size());
        const unsigned char zero = 0, type = static_cast<unsigned char>(value.type);
        fnv(h, &zero, 1);
        fnv(h, &type, 1);
        std::uint32_t bits = 0;
        if (value.type == StoreType::integer)
            bits = static_cast<std::uint32_t>(value.i);
        else
            std::memcpy(&bits, &value.f, sizeof bits);
        fnv_u32(h, bits);
    }
    return h;
}

// --- The file -------------------------------------------------------------------------------------

std::string Replay::to_json() const {
    json o = json::object();
    o["format"] = kReplayFormat;
    o["version"] = kReplayVersion;
    o["scene"] = scene;
    o["seed"] = seed;
    o["screen"] = json::array({float_json(screen.x), float_json(screen.y)});
    o["insets"] = json::array({float_json(insets.left), float_json(insets.top), float_json(insets.right),
                               float_json(insets.bottom)});
    if (!device.empty()) o["device"] = device;
    o["frames"] = frames;
    json s = json::object();
    for (const auto& [key, value] : store) {
        if (value.type == StoreType::integer)
            s[key] = {{"int", value.i}};
        else
            s[key] = {{"float", store_float_json(value.f)}};
    }
    o["store"] = std::move(s);
    json d = json::array();
    for (const auto& [n, step] : dt) d.push_back(json::array({n, float_json(step)}));
    o["dt"] = std::move(d);
    json ev = json::array();
    for (const auto& e : events) {
        json a = json::array({e.frame, kind_name(e.kind)});
        switch (e.kind) {
            case ReplayEvent::Kind::cancel: a.push_back(e.finger); break;
            case ReplayEvent::Kind::screen:
                a.push_back(float_json(e.position.x));
                a.push_back(float_json(e.position.y));
                break;
            case ReplayEvent::Kind::insets:
                for (float v : {e.insets.left, e.insets.top, e.insets.right, e.insets.bottom}) a.push_back(float_json(v));
                break;
            default:
                a.push_back(e.finger);
                a.push_back(float_json(e.position.x));
                a.push_back(float_json(e.position.y));
        }
        ev.push_back(std::move(a));
    }
    o["events"] = std::move(ev);
    json h = json::array();
    for (const auto& c : hashes) h.push_back(json::array({c.frame, c.second, hex64(c.hash)}));
    o["hashes"] = std::move(h);
    // One event, one hash a line: small to keep, and a line-by-line diff of two recordings shows where
    // they part.
    std::string out = "{";
    bool first = true;
    for (const char* key : {"format", "version", "scene", "seed", "screen", "insets", "device", "frames", "store", "dt"}) {
        if (!o.contains(key)) continue;
        out += first ? "" : ",\n";
        first = false;
        out += json(key).dump() + ": " + o[key].dump();
    }
    for (const char* key : {"events", "hashes"}) {
        out += ",\n" + json(key).dump() + ": [";
        const json& list = o[key];
        for (std::size_t i = 0; i < list.size(); ++i) out += (i ? ",\n " : "\n ") + list[i].dump();
        out += "]";
    }
    out += "}\n";
    return out;
}

std::optional<Replay> Replay::parse(const std::string& file, const std::string& text, std::string* error) {
    auto fail = [&](const std::string& why) -> std::optional<Replay> {
        if (error) *error = file + ": " + why;
        return std::nullopt;
    };
    json o;
    try {
        o = json::parse(text);
    } catch (const json::parse_error& e) {
        return fail(std::string("not a whole replay file (cut short or not JSON): ") + e.what());
    }
    if (!o.is_object()) return fail("not a replay file: expects a JSON object, got " + shown_json(o));
    Replay r;
    try {
        const json& format = member(o, "format");
        if (format != kReplayFormat)
            bad("\"format\"", std::string("expects \"") + kReplayFormat + "\", got " + shown_json(format));
        const long long version = integer(member(o, "version"), "\"version\"", 0, INT32_MAX);
        if (version != kReplayVersion)
            bad("\"version\"", "is " + std::to_string(version) + "; this build plays version " +
                                   std::to_string(kReplayVersion));
        r.scene = static_cast<int>(integer(member(o, "scene"), "\"scene\"", 0, 1000));
        const json& seed = member(o, "seed");
        if (!seed.is_number_integer() || (!seed.is_number_unsigned() && seed.get<long long>() < 0))
            bad("\"seed\"", "expects an integer (0 or more), got " + shown_json(seed));
        r.seed = seed.get<std::uint64_t>();
        const json& screen = array(member(o, "screen"), "\"screen\"");
        if (screen.size() != 2) bad("\"screen\"", "expects [width, height], got " + shown_json(screen));
        r.screen = {finite_float(screen[0], "\"screen\"[0]"), finite_float(screen[1], "\"screen\"[1]")};
        if (r.screen.x < 1 || r.screen.y < 1 || r.screen.x > 16384 || r.screen.y > 16384)
            bad("\"screen\"", "expects a size from 1 to 16384 pixels, got " + shown_json(screen));
        const json& insets = array(member(o, "insets"), "\"insets\"");
        if (insets.size() != 4) bad("\"insets\"", "expects [left, top, right, bottom], got " + shown_json(insets));
        r.insets = {finite_float(insets[0], "\"insets\"[0]"), finite_float(insets[1], "\"insets\"[1]"),
                    finite_float(insets[2], "\"insets\"[2]"), finite_float(insets[3], "\"insets\"[3]")};
        if (o.contains("device")) {
            const json& device = array(o["device"], "\"device\"");
            for (std::size_t i = 0; i < device.size(); ++i) {
                const json& f = device[i];
                if (!f.is_string() || (f != "vibrate" && f != "transfer" && f != "replay"))
                    bad("\"device\"[" + std::to_string(i) + "]",
                        "expects \"vibrate\", \"transfer\" or \"replay\", got " + shown_json(f));
                r.device.push_back(f.get<std::string>());
            }
        }
        r.frames = integer(member(o, "frames"), "\"frames\"", 0, kMaxReplayFrames);

        const json& store = member(o, "store");
        if (!store.is_object()) bad("\"store\"", "expects an object of keys, got " + shown_json(store));
        for (auto it = store.begin(); it != store.end(); ++it) {
            const std::string field = "\"store\".\"" + it.key() + "\"";
            const json& v = it.value();
            if (!v.is_object() || v.size() != 1 || (!v.contains("int") && !v.contains("float")))
                bad(field, "expects {\"int\": n} or {\"float\": x}, got " + shown_json(v));
            if (v.contains("int")) {
                std::string why;
                auto n = store_int_from_json(v["int"], why);
                if (!n) bad(field, why);
                r.store.emplace_back(it.key(), StoreValue::of_int(*n));
            } else {
                auto f = store_float_from_json(v["float"]);
                if (!f) bad(field, "expects a float, got " + shown_json(v["float"]));
                r.store.emplace_back(it.key(), StoreValue::of_float(*f));
            }
        }

        const json& dt = array(member(o, "dt"), "\"dt\"");
        long long stepped = 0;
        for (std::size_t i = 0; i < dt.size(); ++i) {
            const std::string field = at("\"dt\"", i);
            const json& run = array(dt[i], field);
            if (run.size() != 2) bad(field, "expects [frames, seconds], got " + shown_json(run));
            const long long n = integer(run[0], field + "[0]", 1, kMaxReplayFrames);
            const float step = finite_float(run[1], field + "[1]");
            if (!(step > 0.0f && step <= 1.0f)) bad(field + "[1]", "expects seconds in (0, 1], got " + shown_json(run[1]));
            stepped += n;
            if (stepped > r.frames)
                bad("\"dt\"", "holds more frames than \"frames\" (" + std::to_string(r.frames) + ")");
            r.dt.emplace_back(n, step);
        }
        if (stepped != r.frames)
            bad("\"dt\"", "holds " + std::to_string(stepped) + " frames; \"frames\" says " + std::to_string(r.frames));

        const json& events = array(member(o, "events"), "\"events\"");
        long long last = 0;
        for (std::size_t i = 0; i < events.size(); ++i) {
            const std::string field = at("\"events\"", i);
            const json& a = array(events[i], field);
            if (a.size() < 2 || !a[1].is_string())
                bad(field, "expects [frame, kind, ...], got " + shown_json(a));
            ReplayEvent e;
            if (r.frames == 0) bad(field, "comes in a replay of no frames");
            e.frame = integer(a[0], field + "[0]", 0, r.frames - 1);
            if (e.frame < last)
                bad(field + "[0]", "frame " + std::to_string(e.frame) + " comes before frame " + std::to_string(last) +
                                       " of the event ahead of it: events go in frame order");
            last = e.frame;
            const std::string kind = a[1].get<std::string>();
            auto need = [&](std::size_t n, const char* form) {
                if (a.size() != n) bad(field, std::string("expects ") + form + ", got " + shown_json(a));
            };
            if (kind == "down" || kind == "move" || kind == "up") {
                need(5, "[frame, kind, finger, x, y]");
                e.kind = kind == "down" ? ReplayEvent::Kind::down : kind == "move" ? ReplayEvent::Kind::move : ReplayEvent::Kind::up;
                e.finger = static_cast<int>(integer(a[2], field + "[2]", INT32_MIN, INT32_MAX));
                e.position = {finite_float(a[3], field + "[3]"), finite_float(a[4], field + "[4]")};
            } else if (kind == "cancel") {
                need(3, "[frame, \"cancel\", finger]");
                e.kind = ReplayEvent::Kind::cancel;
                e.finger = static_cast<int>(integer(a[2], field + "[2]", INT32_MIN, INT32_MAX));
            } else if (kind == "screen") {
                need(4, "[frame, \"screen\", width, height]");
                e.kind = ReplayEvent::Kind::screen;
                e.position = {finite_float(a[2], field + "[2]"), finite_float(a[3], field + "[3]")};
            } else if (kind == "insets") {
                need(6, "[frame, \"insets\", left, top, right, bottom]");
                e.kind = ReplayEvent::Kind::insets;
                e.insets = {finite_float(a[2], field + "[2]"), finite_float(a[3], field + "[3]"),
                            finite_float(a[4], field + "[4]"), finite_float(a[5], field + "[5]")};
            } else {
                bad(field + "[1]", "expects one of \"down\", \"move\", \"up\", \"cancel\", \"screen\", \"insets\", got " +
                                       shown_json(a[1]));
            }
            r.events.push_back(e);
        }

        const json& hashes = array(member(o, "hashes"), "\"hashes\"");
        last = 0;
        for (std::size_t i = 0; i < hashes.size(); ++i) {
            const std::string field = at("\"hashes\"", i);
            const json& a = array(hashes[i], field);
            if (a.size() != 3 || !a[2].is_string()) bad(field, "expects [frame, second, \"16 hex digits\"], got " + shown_json(a));
            ReplayCheck c;
            c.frame = integer(a[0], field + "[0]", 0, r.frames);
            if (c.frame < last)
                bad(field + "[0]", "frame " + std::to_string(c.frame) + " comes before frame " + std::to_string(last) +
                                       " of the hash ahead of it: hashes go in frame order");
            last = c.frame;
            c.second = integer(a[1], field + "[1]", 0, kMaxReplayFrames);
            const std::string hex = a[2].get<std::string>();
            if (hex.size() != 16 || hex.find_first_not_of("0123456789abcdef") != std::string::npos)
                bad(field + "[2]", "expects 16 lower-case hex digits, got " + shown_json(a[2]));
            c.hash = std::strtoull(hex.c_str(), nullptr, 16);
            r.hashes.push_back(c);
        }
    } catch (const FieldError& e) {
        return fail(e.field + ": " + e.what);
    } catch (const json::exception& e) {
        return fail(std::string("not a replay file: ") + e.what());
    }
    return r;
}

// --- Recording ------------------------------------------------------------------------------------

ReplayRecorder::ReplayRecorder(World& world, int scene, std::uint64_t seed) : world_(world) {
    if (const Device* device = world.system<Device>()) {
        if (device->can_vibrate()) replay_.device.emplace_back("vibrate");
        if (device->can_transfer_progress()) replay_.device.emplace_back("transfer");
        if (device->can_save_replay()) replay_.device.emplace_back("replay");
    }
    replay_.scene = scene;
    replay_.seed = seed;
    replay_.screen = screen_ = world.input().screen_size();
    replay_.insets = insets_ = world.input().safe_insets();
    replay_.store = world.store().sorted();
    world.input().set_event_sink(&pending_);
}

ReplayRecorder::~ReplayRecorder() {
    if (!finished_) world_.input().set_event_sink(nullptr);
}

void ReplayRecorder::check() {
    replay_.hashes.push_back({replay_.frames, last_second_, store_hash(world_.store())});
}

void ReplayRecorder::before_step(float dt) {
    if (finished_) return;
    if (!started_) {
        // The scene has loaded, and what it wrote on loading is part of what the playback must reach.
        started_ = true;
        check();
    }
    const long long f = replay_.frames;
    Input& input = world_.input();
    if (input.screen_size() != screen_) {
        screen_ = input.screen_size();
        ReplayEvent e;
        e.frame = f;
        e.kind = ReplayEvent::Kind::screen;
        e.position = screen_;
        replay_.events.push_back(e);
    }
    if (!(input.safe_insets() == insets_)) {
        insets_ = input.safe_insets();
        ReplayEvent e;
        e.frame = f;
        e.kind = ReplayEvent::Kind::insets;
        e.insets = insets_;
        replay_.events.push_back(e);
    }
    for (const FingerEvent& fe : pending_) {
        ReplayEvent e;
        e.frame = f;
        e.kind = from_finger(fe.kind);
        e.finger = fe.finger;
        e.position = fe.position;
        replay_.events.push_back(e);
    }
    pending_.clear();
    std::uint32_t bits = 0, last_bits = 0;
    std::memcpy(&bits, &dt, sizeof bits);
    if (!replay_.dt.empty()) std::memcpy(&last_bits, &replay_.dt.back().second, sizeof last_bits);
    if (!replay_.dt.empty() && bits == last_bits)
        ++replay_.dt.back().first;
    else
        replay_.dt.emplace_back(1, dt);
    ++replay_.frames;
}

void ReplayRecorder::after_step() {
    if (finished_) return;
    const auto second = static_cast<long long>(std::floor(world_.time().now));
    if (second > last_second_) {
        last_second_ = second;
        check();
    }
}

Replay ReplayRecorder::finish() {
    if (!finished_) {
        finished_ = true;
        world_.input().set_event_sink(nullptr);
        close(replay_);
    }
    return replay_;
}

Replay ReplayRecorder::snapshot() const {
    Replay copy = replay_;
    close(copy);
    return copy;
}

// A hash of the store as it is now ends a recording, unless one was taken at its last frame already
// (a recording never stepped gets the start store's).
void ReplayRecorder::close(Replay& r) const {
    if (r.hashes.empty() || r.hashes.back().frame != r.frames)
        r.hashes.push_back({r.frames, last_second_, store_hash(world_.store())});
}

void offer_recorded_device(const Replay& replay, World& world) {
    Device* device = world.system<Device>();
    if (!device) return;
    for (const std::string& feature : replay.device) {
        if (feature == "vibrate") {
            device->vibrate_output = [](int) {};
        } else if (feature == "transfer") {
            device->export_output = [] {};
            device->import_output = [] {};
        } else if (feature == "replay") {
            device->replay_output = [] {};
        }
    }
}

bool write_replay(const Replay& replay, const std::string& path, std::string* why) {
    const std::string temp = path + ".partial";
    const std::string text = replay.to_json();
    std::FILE* f = std::fopen(temp.c_str(), "wb");
    bool ok = f && std::fwrite(text.data(), 1, text.size(), f) == text.size();
    if (f) ok = std::fclose(f) == 0 && ok;
    if (ok) ok = std::rename(temp.c_str(), path.c_str()) == 0;
    if (!ok) {
        if (why) *why = "cannot write " + path;
        std::remove(temp.c_str());
    }
    return ok;
}

// --- Playback -------------------------------------------------------------------------------------

void load_replay_store(const Replay& replay, Store& store) {
    store.delete_all();
    for (const auto& [key, value] : replay.store) {
        if (value.type == StoreType::integer)
            store.set_int(key, value.i);
        else
            store.set_float(key, value.f);
    }
}

std::optional<ReplayPlayer::Mismatch> ReplayPlayer::compare() {
    while (next_check_ < replay_.hashes.size() && replay_.hashes[next_check_].frame < frame_) ++next_check_;
    std::optional<Mismatch> out;
    while (next_check_ < replay_.hashes.size() && replay_.hashes[next_check_].frame == frame_) {
        const ReplayCheck& c = replay_.hashes[next_check_++];
        if (!out && c.hash != store_hash(world_.store())) out = Mismatch{c.frame, c.second};
    }
    return out;
}

std::optional<ReplayPlayer::Mismatch> ReplayPlayer::check_start() { return compare(); }

float ReplayPlayer::before_step() {
    Input& input = world_.input();
    while (next_event_ < replay_.events.size() && replay_.events[next_event_].frame == frame_) {
        const ReplayEvent& e = replay_.events[next_event_++];
        switch (e.kind) {
            case ReplayEvent::Kind::down: input.finger_down(e.finger, e.position); break;
            case ReplayEvent::Kind::move: input.finger_move(e.finger, e.position); break;
            case ReplayEvent::Kind::up: input.finger_up(e.finger, e.position); break;
            case ReplayEvent::Kind::cancel: input.finger_cancel(e.finger); break;
            case ReplayEvent::Kind::screen: input.set_screen_size(e.position); break;
            case ReplayEvent::Kind::insets: input.set_safe_insets(e.insets); break;
        }
    }
    if (run_left_ <= 0) {
        if (run_left_ == 0) ++run_;
        run_left_ = run_ < replay_.dt.size() ? replay_.dt[run_].first : 0;
    }
    const float dt = run_ < replay_.dt.size() ? replay_.dt[run_].second : 1.0f / 60.0f;
    --run_left_;
    return dt;
}

std::optional<ReplayPlayer::Mismatch> ReplayPlayer::after_step() {
    ++frame_;
    return compare();
}

}  // namespace lt
