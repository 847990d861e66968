// Bezier path shape, auto controls, the arc-length table and queries on it.
#include "engine/path/bezier_path.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace lt {

namespace {

// Shapes a chain of cubic Bezier segments through anchors and measures it by distance. Controls
// are given or computed from the anchors; sampling then turns each segment into vertices about
// evenly spaced along it, and a Span records its first vertex, start distance, length and bounding
// sphere. Queries by distance wrap the distance, find the interval that holds it and interpolate
// between two vertices, so they follow this polyline and not the exact curve. A change to anchors,
// controls, closure or spacing has to refresh the table before the next query.
constexpr float kTiny = 1e-12f;

bool is_finite(const vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Vectors shorter than about 1e-6 take the fallback, and so do those with a NaN, whose comparison
// fails.
vec3 normalized_or(vec3 v, vec3 fallback) {
    const float l2 = glm::dot(v, v);
    return l2 > kTiny ? v / std::sqrt(l2) : fallback;
}

vec3 bezier(const vec3& p0, const vec3& c0, const vec3& c1, const vec3& p1, float t) {
    const float u = 1.0f - t;
    return (u * u * u) * p0 + (3.0f * u * u * t) * c0 + (3.0f * u * t * t) * c1 + (t * t * t) * p1;
}

}  // namespace

namespace {

// A spacing below the minimum (or NaN) is the minimum.
float usable_spacing(float spacing) { return spacing >= BezierPath::kMinSpacing ? spacing : BezierPath::kMinSpacing; }

}  // namespace

// The order matters: controls depend on closed_, and the table needs both the controls and the
// requested spacing.
BezierPath::BezierPath(std::vector<vec3> anchors, bool closed, float vertex_spacing)
    : anchors_(std::move(anchors)), closed_(closed) {
    requested_spacing_ = usable_spacing(vertex_spacing);
    compute_auto_controls();
    rebuild_table();
}

BezierPath::BezierPath(std::vector<vec3> anchors, std::vector<vec3> controls, bool closed, float vertex_spacing)
    : anchors_(std::move(anchors)), closed_(closed) {
    requested_spacing_ = usable_spacing(vertex_spacing);
    // Two controls per segment: four anchors need 6 when open and 8 when closed. Any other number
    // is refused as a whole, controls_accepted_ records that, and computed controls take its
    // place.
    if (controls.size() == 2u * static_cast<std::size_t>(segment_count())) {
        controls_ = std::move(controls);
        auto_controls_ = false;
    } else {
        controls_accepted_ = false;
        compute_auto_controls();
    }
    rebuild_table();
}

// Builds anchors and controls without the table, which is enough for planned_vertices to measure
// segments but leaves nothing for distance queries.
BezierPath::BezierPath(ShapeOnly, std::vector<vec3> anchors, const std::vector<vec3>* controls, bool closed)
    : anchors_(std::move(anchors)), closed_(closed) {
    if (controls && controls->size() == 2u * static_cast<std::size_t>(segment_count())) {
        controls_ = *controls;
        auto_controls_ = false;
    } else {
        compute_auto_controls();
    }
}

// Estimates the table's size without sampling the curve. The result is not capped, so it can
// exceed kMaxVertices where the built table would widen its spacing instead.
double BezierPath::planned_vertices(const std::vector<vec3>& anchors, const std::vector<vec3>* controls, bool closed,
                                    float vertex_spacing) {
    const BezierPath shape(ShapeOnly{}, anchors, controls, closed);
    if (shape.segment_count() == 0) return anchors.empty() ? 0.0 : 1.0;
    return shape.table_estimate(usable_spacing(vertex_spacing));
}

// Length of the control polygon, which the curve's arc never exceeds. Infinity marks a segment too
// long or not finite, which the callers treat as a jump without length.
double BezierPath::segment_net(int s) const {
    constexpr double kMaxSegment = 1e30;
    const auto p = segment(s);
    double net = 0.0;
    // Summed in doubles because squaring a large float overflows: 1e25 squared is beyond a float's
    // range.
    for (int k = 0; k < 3; ++k) net += glm::length(glm::dvec3(p[k + 1]) - glm::dvec3(p[k]));
    // The power form's coefficients are what sampling evaluates: they must be finite floats too.
    const vec3 a = -p[0] + 3.0f * p[1] - 3.0f * p[2] + p[3];
    const vec3 b = 3.0f * p[0] - 6.0f * p[1] + 3.0f * p[2];
    const vec3 c = 3.0f * (p[1] - p[0]);
    const bool finite = is_finite(a) && is_finite(b) && is_finite(c) && is_finite(p[0]) && is_finite(p[3]);
    return finite && net <= kMaxSegment ? net : INFINITY;
}

double BezierPath::table_estimate(double spacing) const {
    // Per segment its first vertex and one per spacing along its arc, which the control polygon
    // bounds; then the end vertex.
    double n = 1.0;
    for (int s = 0; s < segment_count(); ++s) {
        const double net = segment_net(s);
        // A segment with a net of 10 at spacing 0.5 counts 22; two of them and the end vertex make
        // 45. An unusable segment still gets its 2.
        n += std::isfinite(net) ? net / spacing + 2.0 : 2.0;
    }
    return n;
}

// Gives the requested spacing while the estimate fits in kMaxVertices, otherwise the widest needed
// to make it fit.
float BezierPath::effective_spacing() const {
    const double wanted = requested_spacing_;
    if (table_estimate(wanted) <= static_cast<double>(kMaxVertices)) return requested_spacing_;
    double total = 0.0;
    for (int s = 0; s < segment_count(); ++s)
        if (const double net = segment_net(s); std::isfinite(net)) total += net;
    // The share that does not depend on spacing, two per segment and the end vertex, comes off
    // first. The rest is spread over the total length: room for 1000 over a length of 5000 gives a
    // spacing of 5.
    const double room = static_cast<double>(kMaxVertices) - 2.0 * segment_count() - 1.0;
    // With so many segments that no room is left, the huge spacing leaves each segment only its
    // first vertex.
    if (room < 1.0) return std::numeric_limits<float>::max();
    const double spacing = total / room * (1.0 + 1e-6);  // a hair over, against rounding
    return static_cast<float>(std::min(spacing, static_cast<double>(std::numeric_limits<float>::max())));
}

// Four anchors make three segments when open and four when closed. Two closed anchors make two,
// out and back.
int BezierPath::segment_count() const {
    const int n = anchor_count();
    if (n < 2) return 0;
    return closed_ ? n : n - 1;
}

// The index must be in [0, segment_count()); it is not checked here. The modulo lets the closing
// segment end at anchor 0.
std::array<vec3, 4> BezierPath::segment(int i) const {
    const std::size_t s = static_cast<std::size_t>(i);
    const std::size_t next = (s + 1) % anchors_.size();
    return {anchors_[s], controls_[2 * s], controls_[2 * s + 1], anchors_[next]};
}

vec3 BezierPath::evaluate(int i, float t) const {
    const auto p = segment(i);
    return bezier(p[0], p[1], p[2], p[3], t);
}

// The derivative by t, not a unit vector. Its length varies along a segment, so equal steps of t
// are not equal distances.
vec3 BezierPath::derivative(int i, float t) const {
    const auto p = segment(i);
    const float u = 1.0f - t;
    return (3.0f * u * u) * (p[1] - p[0]) + (6.0f * u * t) * (p[2] - p[1]) + (3.0f * t * t) * (p[3] - p[2]);
}

void BezierPath::compute_auto_controls() {
    const std::size_t n = anchors_.size();
    const int segments = segment_count();
    controls_.assign(2u * static_cast<std::size_t>(segments), vec3(0.0f));
    if (segments == 0) return;

    // Tangent at each anchor: perpendicular to the bisector of the directions to its neighbours,
    // which is the true tangent when the three lie on a circle.
    std::vector<vec3> tangent(n, vec3(0, 0, 1));
    // With neighbours at -X and +Z of the anchor, the unit directions differ by (1, 0, 1), so the
    // tangent is about (0.71, 0, 0.71).
    auto interior = [&](std::size_t i, std::size_t prev, std::size_t next) {
        const vec3 a = anchors_[i];
        const vec3 to_next = normalized_or(anchors_[next] - a, vec3(0.0f));
        const vec3 to_prev = normalized_or(anchors_[prev] - a, vec3(0.0f));
        // Used when the difference vanishes: either the path doubles straight back, or both
        // neighbours lie on the anchor, where +Z is the last resort.
        vec3 fallback = glm::dot(to_next, to_next) > 0.0f ? to_next : -to_prev;
        if (glm::dot(fallback, fallback) == 0.0f) fallback = vec3(0, 0, 1);
        tangent[i] = normalized_or(to_next - to_prev, fallback);
    };
    if (closed_) {
        for (std::size_t i = 0; i < n; ++i) interior(i, (i + n - 1) % n, (i + 1) % n);
    } else {
        // Interior tangents come first because the open ends are derived from them.
        for (std::size_t i = 1; i + 1 < n; ++i) interior(i, i - 1, i + 1);
        // An open end mirrors its neighbour's tangent across the chord between them: the circle
        // through the last three anchors carries on to the end.
        const vec3 first_chord = normalized_or(anchors_[1] - anchors_[0], vec3(0, 0, 1));
        const vec3 last_chord = normalized_or(anchors_[n - 1] - anchors_[n - 2], vec3(0, 0, 1));
        // Two anchors have no interior tangent to mirror, so the path is a straight line.
        if (n == 2) {
            tangent[0] = tangent[1] = first_chord;
        } else {
            const vec3 t1 = tangent[1];
            // Reflects t1 about the chord: with the chord along +Z, (0.6, 0, 0.8) becomes (-0.6,
            // 0, 0.8).
            tangent[0] = normalized_or(2.0f * glm::dot(t1, first_chord) * first_chord - t1, first_chord);
            const vec3 tl = tangent[n - 2];
            tangent[n - 1] = normalized_or(2.0f * glm::dot(tl, last_chord) * last_chord - tl, last_chord);
        }
    }

    // Handle length of a circular arc whose tangent makes angle a with the chord of length L:
    // (2/3) L tan(a/2) / sin(a) = 2L / (3 (1 + cos a)); 1/3 of the chord for a straight segment.
    for (int s = 0; s < segments; ++s) {
        const std::size_t i = static_cast<std::size_t>(s);
        const std::size_t j = (i + 1) % n;
        const vec3 a = anchors_[i];
        const vec3 b = anchors_[j];
        const vec3 chord = b - a;
        const float length = std::sqrt(glm::dot(chord, chord));
        // Anchors on top of each other have no chord direction, and dividing by the length would
        // fail; the handles sit on the anchors instead.
        if (length <= 1e-6f) {
            controls_[2 * i] = a;
            controls_[2 * i + 1] = b;
            continue;
        }
        const vec3 dir = chord / length;
        // Clamping at 0 treats a tangent that points away from the chord as perpendicular, which
        // limits the handle to two thirds of the chord and keeps the divisor at 3 or more.
        const float cos0 = std::clamp(glm::dot(tangent[i], dir), 0.0f, 1.0f);
        const float cos1 = std::clamp(glm::dot(tangent[j], dir), 0.0f, 1.0f);
        // For a chord of 3, a tangent along it gives a handle of 1 and a perpendicular one a
        // handle of 2.
        controls_[2 * i] = a + tangent[i] * (2.0f * length / (3.0f * (1.0f + cos0)));
        controls_[2 * i + 1] = b - tangent[j] * (2.0f * length / (3.0f * (1.0f + cos1)));
    }
}

vec3 BezierPath::tangent_at(int s, float t) const {
    const vec3 d = derivative(s, t);
    if (glm::dot(d, d) > kTiny) return glm::normalize(d);
    // The curve stops for an instant where a handle sits on its anchor: look a little along it.
    constexpr float kStep = 1e-3f;
    // Looking ahead in the first half and back in the second keeps t within [0, 1]; both
    // differences point forward along the path.
    const vec3 chord = t < 0.5f ? evaluate(s, t + kStep) - evaluate(s, t) : evaluate(s, t) - evaluate(s, t - kStep);
    return normalized_or(chord, vec3(0, 0, 1));
}

// Appends the segment's vertices and their distances from its start, and fills the span's length
// and sphere. The segment's end is not appended: the next segment's first vertex or the path's end
// vertex stands there. The caller sets span.first, and finish_from later sets span.start and the
// distances along the whole path.
void BezierPath::sample_segment(int s, std::vector<PathVertex>& out, std::vector<float>& local, Span& span) const {
    // Walk the segment in fine steps (half the spacing) and drop a vertex each time the walked arc
    // passes the next multiple of the spacing, at the parameter found by interpolation. The cubic is
    // evaluated in power form: a t^3 + b t^2 + c t + p0.
    const auto p = segment(s);
    const double net = segment_net(s);
    const vec3 a = -p[0] + 3.0f * p[1] - 3.0f * p[2] + p[3];
    const vec3 b = 3.0f * p[0] - 6.0f * p[1] + 3.0f * p[2];
    const vec3 c = 3.0f * (p[1] - p[0]);
    auto at = [&](float t) { return ((a * t + b) * t + c) * t + p[0]; };

    const std::size_t begin = out.size();
    auto emit = [&](float t, const vec3& position) {
        PathVertex v;
        v.position = position;
        v.tangent = tangent_at(s, t);
        float d = 0.0f;
        // Measured straight from vertex to vertex, so distances match the polyline that queries
        // walk. The comparison with begin is needed because out may already hold earlier segments.
        if (out.size() > begin) d = local.back() + glm::length(position - out.back().position);
        out.push_back(v);
        local.push_back(d);
    };
    emit(0.0f, p[0]);
    if (!std::isfinite(net)) {
        // A jump: the segment's start alone, and no length.
        span.length = 0.0f;
        span.center = is_finite(p[0]) ? p[0] : vec3(0.0f);
        span.radius = 0.0f;
        return;
    }
    // In floats, as the table has always been sampled; a usable segment (at most 1e30 long) keeps
    // every figure here finite.
    const float net_f = glm::length(p[1] - p[0]) + glm::length(p[2] - p[1]) + glm::length(p[3] - p[2]);
    constexpr int kMaxSteps = 50000;
    // A net of 10 at spacing 0.5 takes 40 steps. The limit is compared as a float before the cast,
    // since converting a value too large for an int is undefined.
    const float wanted_steps = std::ceil(net_f / (spacing_ * 0.5f));
    const int steps = wanted_steps >= static_cast<float>(kMaxSteps) ? kMaxSteps : std::max(2, static_cast<int>(wanted_steps));
    // The polyline is no longer than the control polygon: this many marks at most, whatever rounding does.
    const double max_marks = std::floor(net / static_cast<double>(spacing_)) + 1.0;
    double marks = 0.0;
    double arc = 0.0;
    double next_mark = spacing_;
    vec3 prev = p[0];
    float prev_t = 0.0f;
    for (int k = 1; k <= steps; ++k) {
        const float t = static_cast<float>(k) / static_cast<float>(steps);
        // The last step lands exactly on the anchor, free of rounding in the power form.
        const vec3 q = k == steps ? p[3] : at(t);
        const double step = glm::length(q - prev);
        // A loop, because one fine step can pass several marks when the step count is capped or
        // the curve moves fast in t.
        while (step > 0.0 && arc + step >= next_mark && marks < max_marks) {
            // With spacing 1, 0.8 walked and a step of 0.4, the mark at 1 lies halfway through the
            // step, so tt is midway between prev_t and t.
            const float tt = prev_t + static_cast<float>((next_mark - arc) / step) * (t - prev_t);
            emit(tt, at(tt));
            next_mark += spacing_;
            marks += 1.0;
        }
        arc += step;
        prev = q;
        prev_t = t;
    }
    // A mark that fell within a hair of the segment's end would make a needless sliver interval.
    if (out.size() - begin > 1 && glm::length(p[3] - out.back().position) < spacing_ * 0.01f) {
        out.pop_back();
        local.pop_back();
    }
    // Adds the stretch from the last vertex to the segment's end; with a single vertex this is the
    // whole chord.
    span.length = local.back() + glm::length(p[3] - out.back().position);

    // The end point is included because the final interval runs to it. A sphere holding all the
    // vertices also holds the straight lines between them, which closest_local relies on to rule
    // out segments.
    vec3 lo = p[3], hi = p[3];
    for (std::size_t i = begin; i < out.size(); ++i) {
        lo = glm::min(lo, out[i].position);
        hi = glm::max(hi, out[i].position);
    }
    span.center = (lo + hi) * 0.5f;
    float r2 = glm::dot(p[3] - span.center, p[3] - span.center);
    for (std::size_t i = begin; i < out.size(); ++i) {
        const vec3 d = out[i].position - span.center;
        r2 = std::max(r2, glm::dot(d, d));
    }
    span.radius = std::sqrt(r2);
}

void BezierPath::rebuild_table() {
    vertices_.clear();
    local_.clear();
    spans_.clear();
    length_ = 0.0f;
    // Must precede sampling, which reads spacing_ both for its steps and for its marks.
    spacing_ = effective_spacing();
    const int segments = segment_count();
    // One anchor leaves a single vertex and no spans, so queries have to test the vertex count
    // before they touch spans_.
    if (segments == 0) {
        if (!anchors_.empty()) {
            vertices_.push_back({anchors_[0], vec3(0, 0, 1), 0.0f});
            local_.push_back(0.0f);
        }
        return;
    }
    spans_.resize(static_cast<std::size_t>(segments));
    for (int s = 0; s < segments; ++s) {
        Span& span = spans_[static_cast<std::size_t>(s)];
        span.first = static_cast<std::uint32_t>(vertices_.size());
        sample_segment(s, vertices_, local_, span);
    }
    // The end vertex, where the last segment ends.
    vertices_.push_back({evaluate(segments - 1, 1.0f), tangent_at(segments - 1, 1.0f), 0.0f});
    // Keeps local_ in step with vertices_, index for index.
    local_.push_back(spans_.back().length);
    finish_from(0);
}

// Replaces the vertices of segments s0 to s1 within the existing table. The segment count and
// spacing_ must be those the table was built with; update_table checks this first.
void BezierPath::resample(int s0, int s1) {
    const int segments = segment_count();
    std::vector<PathVertex> fresh;
    std::vector<float> fresh_local;
    const std::uint32_t begin = spans_[static_cast<std::size_t>(s0)].first;
    // The path's end vertex belongs to no segment, so it is left out of the replaced range.
    const std::uint32_t end = s1 + 1 < segments ? spans_[static_cast<std::size_t>(s1 + 1)].first
                                                : static_cast<std::uint32_t>(vertices_.size() - 1);
    for (int s = s0; s <= s1; ++s) {
        Span& span = spans_[static_cast<std::size_t>(s)];
        span.first = begin + static_cast<std::uint32_t>(fresh.size());
        sample_segment(s, fresh, fresh_local, span);
    }
    const auto b = static_cast<std::ptrdiff_t>(begin);
    const auto e = static_cast<std::ptrdiff_t>(end);
    // Signed, as the run may shrink: 12 fresh vertices for 10 old ones move every later span's
    // first by 2, 8 for 10 by -2.
    const std::ptrdiff_t grown = static_cast<std::ptrdiff_t>(fresh.size()) - (e - b);
    vertices_.erase(vertices_.begin() + b, vertices_.begin() + e);
    vertices_.insert(vertices_.begin() + b, fresh.begin(), fresh.end());
    local_.erase(local_.begin() + b, local_.begin() + e);
    local_.insert(local_.begin() + b, fresh_local.begin(), fresh_local.end());
    for (std::size_t s = static_cast<std::size_t>(s1) + 1; s < spans_.size(); ++s)
        spans_[s].first = static_cast<std::uint32_t>(static_cast<std::ptrdiff_t>(spans_[s].first) + grown);
    // The end vertex was not in the replaced range, so it has to follow the last segment's new end
    // separately.
    if (s1 == segments - 1) {
        PathVertex& last = vertices_.back();
        last.position = evaluate(segments - 1, 1.0f);
        last.tangent = tangent_at(segments - 1, 1.0f);
        local_.back() = spans_.back().length;
    }
    finish_from(s0);
}

// Needs correct first, length and local_ values for every span from s0 on, and correct figures in
// the one before it. Segments of length 4 and 6 start at 0 and 4, and the end vertex gets 10.
void BezierPath::finish_from(int s0) {
    // Distances are rebuilt from each segment's own figures, so repeated edits never drift.
    float start = 0.0f;
    if (s0 > 0) {
        const Span& before = spans_[static_cast<std::size_t>(s0 - 1)];
        start = before.start + before.length;
    }
    for (std::size_t s = static_cast<std::size_t>(s0); s < spans_.size(); ++s) {
        Span& span = spans_[s];
        span.start = start;
        const std::uint32_t stop =
            s + 1 < spans_.size() ? spans_[s + 1].first : static_cast<std::uint32_t>(vertices_.size() - 1);
        for (std::uint32_t i = span.first; i < stop; ++i) vertices_[i].distance = start + local_[i];
        start += span.length;
    }
    vertices_.back().distance = start;
    length_ = start;
}

// Called after anchors_ and controls_ have changed, with copies of their old values to compare
// against.
void BezierPath::update_table(const std::vector<vec3>& old_anchors, const std::vector<vec3>& old_controls) {
    const int segments = segment_count();
    // A longer or shorter path can change the effective spacing, and then even the untouched
    // segments are sampled wrongly and all must be redone.
    if (spans_.size() != static_cast<std::size_t>(segments) || old_controls.size() != controls_.size() ||
        old_anchors.size() != anchors_.size() || effective_spacing() != spacing_) {
        rebuild_table();
        return;
    }
    // The changed segments; one unbroken run is resampled in place, anything else from scratch.
    const std::size_t n = anchors_.size();
    // Changed segments 2, 3 and 4 are resampled together. On a closed path of six, a change to 0
    // and 5 alone is not one run and rebuilds everything.
    int first = -1, last = -1;
    bool broken = false;
    for (int s = 0; s < segments; ++s) {
        const std::size_t i = static_cast<std::size_t>(s);
        const std::size_t j = (i + 1) % n;
        const bool changed = anchors_[i] != old_anchors[i] || anchors_[j] != old_anchors[j] ||
                             controls_[2 * i] != old_controls[2 * i] || controls_[2 * i + 1] != old_controls[2 * i + 1];
        if (!changed) continue;
        if (first < 0) first = s;
        else if (last != s - 1) broken = true;
        last = s;
    }
    if (first < 0) return;
    if (broken) {
        rebuild_table();
    } else {
        resample(first, last);
    }
}

bool BezierPath::set_anchor(int i, vec3 position) {
    if (i < 0 || i >= anchor_count()) return false;
    const std::size_t a = static_cast<std::size_t>(i);
    const std::vector<vec3> old_anchors = anchors_;
    const std::vector<vec3> old_controls = controls_;
    if (!auto_controls_) {
        // Carry the anchor's own handles: the out-handle of segment i and the in-handle of the
        // segment ending here.
        const vec3 offset = position - anchors_[a];
        const int segments = segment_count();
        // On an open path the last anchor starts no segment and has no out-handle.
        if (i < segments) controls_[2 * a] += offset;
        // On a closed path anchor 0 ends the closing segment; on an open one this gives -1 and no
        // in-handle moves.
        const int before = closed_ ? (i + anchor_count() - 1) % anchor_count() : i - 1;
        if (before >= 0 && before < segments) controls_[2 * static_cast<std::size_t>(before) + 1] += offset;
    }
    anchors_[a] = position;
    // Every control is computed again, but few differ. Moving anchor 5 of a long open path turns
    // the tangents at 4, 5 and 6, so only segments 3 to 6 are resampled.
    if (auto_controls_) compute_auto_controls();
    update_table(old_anchors, old_controls);
    return true;
}

void BezierPath::set_closed(bool closed) {
    if (closed == closed_) return;
    // Set before anything else because segment_count, and with it the number of controls, depends
    // on it.
    closed_ = closed;
    if (!auto_controls_) {
        // The closing segment's handles are not known: a third of the way along its chord.
        if (closed && anchor_count() >= 2) {
            const vec3 a = anchors_.back();
            const vec3 b = anchors_.front();
            controls_.push_back(a + (b - a) / 3.0f);
            controls_.push_back(b + (a - b) / 3.0f);
        } else if (!closed && controls_.size() >= 2) {
            // Opening drops the closing segment's handles for good; closing again makes a straight
            // segment, not the former curve.
            controls_.resize(controls_.size() - 2);
        }
    } else {
        compute_auto_controls();
    }
    rebuild_table();
}

void BezierPath::set_vertex_spacing(float spacing) {
    requested_spacing_ = usable_spacing(spacing);
    rebuild_table();
}

// Maps any distance to one within the path, together with whether travel there runs backwards.
// Stop mode takes infinities to the nearer end; the other modes cannot, since the remainder of an
// infinity is NaN.
PathPlace BezierPath::place(float distance, EndOfPath mode) const {
    const float length = length_;
    if (length <= 0.0f) return {};
    if (std::isnan(distance)) distance = 0.0f;
    switch (mode) {
        case EndOfPath::stop:
            return {std::clamp(distance, 0.0f, length), false};
        case EndOfPath::reverse: {
            if (!std::isfinite(distance)) return {};
            // A period is the way there and back. On a length of 10, distance 13 gives 7
            // backwards, and -3 becomes 17 and then 3 backwards.
            const float period = 2.0f * length;
            float m = std::fmod(distance, period);
            if (m < 0.0f) m += period;
            if (m > length) return {std::clamp(period - m, 0.0f, length), true};
            return {m, false};
        }
        case EndOfPath::loop:
        default: {
            if (!std::isfinite(distance)) return {};
            // On a length of 10, distance 23 gives 3 and -3 gives 7. Exactly 10 gives 0, so the
            // end reads as the start.
            float m = std::fmod(distance, length);
            if (m < 0.0f) m += length;
            return {std::min(m, length), false};
        }
    }
}

// Finds the interval from vertex i to i + 1 that holds the distance. There must be at least one
// span.
std::size_t BezierPath::interval_at(float distance) const {
    // The segment by its start distance, then the vertex by the even spacing within it. The polyline
    // is a little shorter than the arc, so the true vertex is at or just below the guess.
    auto it = std::upper_bound(spans_.begin(), spans_.end(), distance,
                               [](float d, const Span& span) { return d < span.start; });
    // The search finds the first span starting beyond the distance, so the one before it holds the
    // distance. Distances below 0 use the first span.
    const std::size_t s = it == spans_.begin() ? 0 : static_cast<std::size_t>(it - spans_.begin()) - 1;
    const Span& span = spans_[s];
    const std::size_t lo = span.first;
    const std::size_t hi = s + 1 < spans_.size() ? spans_[s + 1].first : vertices_.size() - 1;  // exclusive
    // At spacing 0.5, a place 1.3 into the segment guesses vertex 2; the two walks below correct
    // the guess.
    const float into = (distance - span.start) / spacing_;
    std::size_t i = lo + (into > 0.0f ? static_cast<std::size_t>(into) : 0);
    // Each segment has at least one vertex, so hi - 1 is never below lo. The end vertex guarantees
    // that i + 1 exists for callers.
    i = std::min(i, hi - 1);
    while (i > lo && vertices_[i].distance > distance) --i;
    while (i + 1 < hi && vertices_[i + 1].distance <= distance) ++i;
    return i;
}

vec3 BezierPath::point_at_distance(float distance, EndOfPath mode) const {
    if (vertices_.empty()) return vec3(0.0f);
    if (vertices_.size() == 1) return vertices_[0].position;
    const float d = place(distance, mode).distance;
    const std::size_t i = interval_at(d);
    const PathVertex& a = vertices_[i];
    const PathVertex& b = vertices_[i + 1];
    const float span = b.distance - a.distance;
    // An interval without length yields its first vertex and avoids dividing by zero.
    const float t = span > 0.0f ? std::clamp((d - a.distance) / span, 0.0f, 1.0f) : 0.0f;
    return a.position + (b.position - a.position) * t;
}

vec3 BezierPath::direction_at_distance(float distance, EndOfPath mode) const {
    vec3 point, direction;
    sample_at_distance(distance, mode, point, direction);
    return direction;
}

void BezierPath::sample_at_distance(float distance, EndOfPath mode, vec3& point, vec3& direction) const {
    if (vertices_.size() < 2) {
        point = vertices_.empty() ? vec3(0.0f) : vertices_[0].position;
        direction = vec3(0, 0, 1);
        return;
    }
    const PathPlace p = place(distance, mode);
    const std::size_t i = interval_at(p.distance);
    const PathVertex& a = vertices_[i];
    const PathVertex& b = vertices_[i + 1];
    const float span = b.distance - a.distance;
    const float t = span > 0.0f ? std::clamp((p.distance - a.distance) / span, 0.0f, 1.0f) : 0.0f;
    point = a.position + (b.position - a.position) * t;
    // Opposite tangents can cancel halfway between the vertices; the first one is used then.
    const vec3 dir = normalized_or(a.tangent + (b.tangent - a.tangent) * t, a.tangent);
    // On the way back in reverse mode the point is the same but the direction of travel is
    // flipped.
    direction = p.backward ? -dir : dir;
}

float BezierPath::closest_distance_to(vec3 point) const { return closest_local(point); }

// Compares squared distances to every interval of the segments that could be nearest, and returns
// the distance along the path, not the distance to the point.
float BezierPath::closest_local(vec3 point) const {
    if (vertices_.size() < 2) return 0.0f;
    float best = INFINITY;
    float result = 0.0f;
    auto scan = [&](std::size_t s) {
        const std::size_t lo = spans_[s].first;
        const std::size_t hi = s + 1 < spans_.size() ? spans_[s + 1].first : vertices_.size() - 1;
        for (std::size_t i = lo; i < hi; ++i) {
            const vec3 a = vertices_[i].position;
            const vec3 ab = vertices_[i + 1].position - a;
            const float len2 = glm::dot(ab, ab);
            const float t = len2 > 0.0f ? std::clamp(glm::dot(point - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
            const vec3 off = a + ab * t - point;
            const float d2 = glm::dot(off, off);
            const float d = vertices_[i].distance + t * (vertices_[i + 1].distance - vertices_[i].distance);
            // On a tie the smaller path distance wins, whatever order segments are scanned in.
            // Where a closed path meets itself this gives 0 and not the full length.
            if (d2 < best || (d2 == best && d < result)) {
                best = d2;
                result = d;
            }
        }
    };
    // The squared gap from the point to a segment's sphere: a centre 10 away with radius 4 gives
    // 36, and a point inside gives 0.
    auto floor2 = [&](std::size_t s) {
        const float gap = std::max(0.0f, glm::length(point - spans_[s].center) - spans_[s].radius);
        return gap * gap;
    };
    // The segment whose sphere comes nearest first, for a tight bound; then the others that its
    // sphere does not rule out.
    std::size_t nearest = 0;
    float nearest_floor = INFINITY;
    for (std::size_t s = 0; s < spans_.size(); ++s) {
        const float f = floor2(s);
        if (f < nearest_floor) {
            nearest_floor = f;
            nearest = s;
        }
    }
    scan(nearest);
    // A segment whose floor equals the best is still scanned, since it may hold a tie at a smaller
    // distance.
    for (std::size_t s = 0; s < spans_.size(); ++s)
        if (s != nearest && floor2(s) <= best) scan(s);
    return result;
}

// The point is in the space that to_space maps the path into, but the result stays a distance in
// the path's own units.
float BezierPath::closest_distance_to(vec3 point, const mat4& to_space) const {
    if (vertices_.size() < 2) return 0.0f;
    // A turn, a move and an even scale keep which point is nearest: search in the path's own space.
    const glm::mat3 m(to_space);
    const float l0 = glm::dot(m[0], m[0]);
    // Relative to the scale, so tiny and huge matrices are judged alike. The columns must be
    // equally long and perpendicular to each other.
    const float tolerance = 1e-5f * l0;
    const bool similar = std::fabs(glm::dot(m[1], m[1]) - l0) <= tolerance &&
                         std::fabs(glm::dot(m[2], m[2]) - l0) <= tolerance &&
                         std::fabs(glm::dot(m[0], m[1])) <= tolerance && std::fabs(glm::dot(m[0], m[2])) <= tolerance &&
                         std::fabs(glm::dot(m[1], m[2])) <= tolerance && l0 > 0.0f;
    if (similar) return closest_local(vec3(glm::inverse(to_space) * vec4(point, 1.0f)));

    // Under an uneven scale or a shear the nearest point can differ and the spheres no longer
    // hold, so every interval is tested in the target space.
    float best = INFINITY;
    float result = 0.0f;
    vec3 a = vec3(to_space * vec4(vertices_[0].position, 1.0f));
    for (std::size_t i = 0; i + 1 < vertices_.size(); ++i) {
        const vec3 b = vec3(to_space * vec4(vertices_[i + 1].position, 1.0f));
        const vec3 ab = b - a;
        const float len2 = glm::dot(ab, ab);
        const float t = len2 > 0.0f ? std::clamp(glm::dot(point - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
        const vec3 off = a + ab * t - point;
        const float d2 = glm::dot(off, off);
        if (d2 < best) {
            best = d2;
            result = vertices_[i].distance + t * (vertices_[i + 1].distance - vertices_[i].distance);
        }
        // Each interval starts where the last one ended, so every vertex is transformed once.
        a = b;
    }
    return result;
}

quat look_rotation(vec3 direction) {
    const float l2 = glm::dot(direction, direction);
    // A direction too short to use, or one with a NaN, gives no rotation.
    if (!(l2 > kTiny)) return identity_rotation();
    const vec3 f = direction / std::sqrt(l2);
    vec3 r = glm::cross(vec3(0, 1, 0), f);
    const float r2 = glm::dot(r, r);
    // Looking straight up or down leaves no sideways direction to derive, so +X is taken.
    r = r2 > 1e-10f ? r / std::sqrt(r2) : vec3(1, 0, 0);
    const vec3 u = glm::cross(f, r);
    // The columns are where X, Y and Z go, so the object's +Z ends up along the direction.
    return glm::normalize(glm::quat_cast(glm::mat3(r, u, f)));
}

}  // namespace lt
