// A chain of cubic bezier segments and its arc-length table, in the path's own local space.
//
// Shape: anchors joined by cubic segments, each with two control points (the out-handle of its first
// anchor and the in-handle of its second). A closed path adds a last segment from the last anchor back
// to the first. Controls are either given, two per segment, or computed ("auto controls"): each
// anchor's tangent is perpendicular to the bisector of its two neighbours, and each handle is as long
// as a circular arc through those tangents needs, so anchors laid on a circle give a circle and two
// anchors a straight line travelled at an even pace.
//
// Table: each segment is sampled on its own, with vertices every `vertex_spacing` along its arc from
// its first anchor (the last interval of a segment is the shorter remainder), plus the exact end of
// the path. Each vertex has its distance from the path's start along the vertex polyline and the unit
// tangent of the curve there. Point and direction at a distance interpolate linearly between the two
// vertices around it. Sampling segments apart lets an edit resample only the segments it changed.
//
// The table holds at most kMaxVertices: a path too long for its spacing gets a wider one (the
// loader refuses such data before; this keeps edits made in code bounded too). A segment with a
// point that is not finite, or longer than 1e30, is a jump: no vertices inside it.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "engine/core/math.h"

namespace lt {

// What a distance below 0 or beyond the end means. The values are those of scene data (0, 1, 2).
enum class EndOfPath : std::int32_t {
    loop = 0,     // wraps modulo the length; a negative distance counts back from the end
    reverse = 1,  // ping-pong: out to the end, back to the start, out again
    stop = 2,     // clamps to the start or the end
};

struct PathVertex {
    vec3 position{0.0f};
    vec3 tangent{0.0f, 0.0f, 1.0f};  // unit, in the direction of growing distance
    float distance = 0.0f;           // from the start, along the vertex polyline
};

// A distance mapped onto the path: where on [0, length] it lands and which way it is travelling.
struct PathPlace {
    float distance = 0.0f;
    bool backward = false;  // in the return half of a reverse ping-pong
};

class BezierPath {
public:
    static constexpr float kDefaultSpacing = 0.1f;
    static constexpr float kMinSpacing = 0.001f;
    static constexpr std::size_t kMaxVertices = 1000000;

    // How many vertices the table of such a path can hold at most (an upper bound, computed without
    // building it); `controls` null or of the wrong count means auto controls, as in the constructors.
    static double planned_vertices(const std::vector<vec3>& anchors, const std::vector<vec3>* controls, bool closed,
                                   float vertex_spacing);

    BezierPath() = default;
    // Anchors joined smoothly by auto controls.
    BezierPath(std::vector<vec3> anchors, bool closed, float vertex_spacing = kDefaultSpacing);
    // Anchors with their controls given: two per segment (segments = anchors - 1, or anchors when
    // closed), in the order out-handle of anchor i, in-handle of anchor i + 1. Any other count falls
    // back to auto controls; check `controls_accepted()`.
    BezierPath(std::vector<vec3> anchors, std::vector<vec3> controls, bool closed,
               float vertex_spacing = kDefaultSpacing);

    // --- Shape -----------------------------------------------------------------------------------
    int anchor_count() const { return static_cast<int>(anchors_.size()); }
    vec3 anchor(int i) const { return anchors_[static_cast<std::size_t>(i)]; }
    const std::vector<vec3>& anchors() const { return anchors_; }
    // Two per segment, as in the constructor (computed ones too).
    const std::vector<vec3>& controls() const { return controls_; }
    bool closed() const { return closed_; }
    bool auto_controls() const { return auto_controls_; }
    bool controls_accepted() const { return controls_accepted_; }
    int segment_count() const;
    // Segment i as p0, out-handle, in-handle, p1.
    std::array<vec3, 4> segment(int i) const;
    // The curve point of segment i at parameter t in [0, 1].
    vec3 evaluate(int segment, float t) const;

    // Moves an anchor and rebuilds the table. With auto controls the handles around it are computed
    // again; with given controls the anchor's own handles move along with it, keeping their shape.
    // An index out of range changes nothing and returns false.
    bool set_anchor(int i, vec3 position);
    void set_closed(bool closed);
    void set_vertex_spacing(float spacing);

    // --- Table -----------------------------------------------------------------------------------
    float length() const { return length_; }
    // The spacing in use: the one asked for, or wider when the table would hold too many vertices.
    float vertex_spacing() const { return spacing_; }
    const std::vector<PathVertex>& vertices() const { return vertices_; }

    PathPlace place(float distance, EndOfPath mode) const;
    vec3 point_at_distance(float distance, EndOfPath mode) const;
    // Unit direction of travel: the tangent, turned around while coming back in reverse mode.
    vec3 direction_at_distance(float distance, EndOfPath mode) const;
    // Both at once.
    void sample_at_distance(float distance, EndOfPath mode, vec3& point, vec3& direction) const;
    // The distance in [0, length] whose point on the vertex polyline is nearest; ties go to the
    // smaller distance. For a point on or near the curve this is its place to well within a spacing.
    float closest_distance_to(vec3 point) const;
    // The same, with the table's vertices taken through a matrix first (world space queries).
    float closest_distance_to(vec3 point, const mat4& to_space) const;

private:
    // Per segment: where its vertices begin in the table, its distance from the path's start, its
    // polyline length, and a sphere around its vertices (to skip it in closest-point searches).
    struct Span {
        std::uint32_t first = 0;
        float start = 0.0f;
        float length = 0.0f;
        vec3 center{0.0f};
        float radius = 0.0f;
    };

    struct ShapeOnly {};
    BezierPath(ShapeOnly, std::vector<vec3> anchors, const std::vector<vec3>* controls, bool closed);

    void compute_auto_controls();
    // Length of segment s's control polygon (at least its arc length), or infinity for a jump.
    double segment_net(int s) const;
    double table_estimate(double spacing) const;
    // The requested spacing, or the least wider one that keeps the table within kMaxVertices.
    float effective_spacing() const;
    void rebuild_table();
    // Samples segment s into the lists (distances from the segment's start); fills the span's length
    // and sphere.
    void sample_segment(int s, std::vector<PathVertex>& out, std::vector<float>& local, Span& span) const;
    // Resamples segments s0..s1 (inclusive) in place.
    void resample(int s0, int s1);
    // Distances of every span and vertex from segment s0 on, and the end vertex.
    void finish_from(int s0);
    // After anchors or controls changed: resample what differs from the old shape.
    void update_table(const std::vector<vec3>& old_anchors, const std::vector<vec3>& old_controls);
    // Index i of the table interval [i, i + 1] holding the distance (in [0, length]).
    std::size_t interval_at(float distance) const;
    vec3 derivative(int segment, float t) const;
    vec3 tangent_at(int segment, float t) const;
    float closest_local(vec3 point) const;

    std::vector<vec3> anchors_;
    std::vector<vec3> controls_;
    std::vector<PathVertex> vertices_;
    std::vector<float> local_;  // per vertex: distance from its segment's start
    std::vector<Span> spans_;
    float requested_spacing_ = kDefaultSpacing;
    float spacing_ = kDefaultSpacing;
    float length_ = 0.0f;
    bool closed_ = false;
    bool auto_controls_ = true;
    bool controls_accepted_ = true;
};

// The rotation whose forward (+Z) is the direction, keeping world up (+Y) and no roll. A vertical
// direction keeps the yaw of +Z forward.
quat look_rotation(vec3 direction);

}  // namespace lt
