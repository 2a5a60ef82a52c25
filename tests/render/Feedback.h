#pragma once

#include <GL/gl.h>

#include <cstddef>
#include <functional>
#include <vector>

// One vertex as GL feedback reports it in GL_3D_COLOR mode: window coordinates (x, y in pixels
// from the viewport's lower left corner, z the depth in 0..1) and the RGBA colour.
struct FeedbackVertex {
    float x, y, z;
    float r, g, b, a;
};

// One feedback record. Lines come as single segments (Mesa reports no stipple resets, so a
// loop is recognised by its segments chaining end to start). Polygons carry their corners;
// pass-through markers their value.
struct FeedbackRecord {
    enum Kind { Point, Line, Polygon, PassThrough, Other };
    Kind kind;
    std::vector<FeedbackVertex> vertices;
    float passValue = 0.0f;
};

// Runs draw in GL_FEEDBACK mode and parses what it emitted. Fails the calling test when the
// buffer of `capacity` floats overflowed.
std::vector<FeedbackRecord> captureFeedback(const std::function<void()>& draw,
                                            std::size_t capacity = 1 << 20);

// A run of consecutive line segments, each starting where the previous one ended, as points
// (the first segment's start, then every segment's end). A run ends when it returns to its
// start, so consecutive loops come out separately.
struct Polyline {
    std::vector<FeedbackVertex> points;
    // At least two segments and back at the start (within 1e-3 in window coordinates).
    bool closed() const;
};
std::vector<Polyline> polylines(const std::vector<FeedbackRecord>& records);

// The records split at every pass-through marker: section 0 holds what came before the first
// marker, section i what came after marker i.
std::vector<std::vector<FeedbackRecord>> sections(const std::vector<FeedbackRecord>& records);

std::size_t countKind(const std::vector<FeedbackRecord>& records, FeedbackRecord::Kind kind);
