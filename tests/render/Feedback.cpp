/*
 * Runs OpenGL drawing code in feedback mode and turns the floats it returns into typed records
 * that tests can examine. The capture walks the buffer with one shared position, which each vertex
 * read moves forward, so tokens and their data must be consumed strictly in order. The remaining
 * functions work on the finished records alone: they join lines into polylines, split the list at
 * pass-through markers or count one kind.
 */
#include "tests/render/Feedback.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// GL_3D_COLOR in RGBA mode: x, y, z and four colour components per vertex.
constexpr int floatsPerVertex = 7;
// Applied to each axis separately, in window coordinates.
constexpr float closeTolerance = 1e-3f;

// Advances `at` past the vertex, so successive calls read successive vertices. Seven floats must
// remain in the buffer.
FeedbackVertex readVertex(const std::vector<GLfloat>& buffer, std::size_t& at) {
    FeedbackVertex v{buffer[at],     buffer[at + 1], buffer[at + 2], buffer[at + 3],
                     buffer[at + 4], buffer[at + 5], buffer[at + 6]};
    at += floatsPerVertex;
    return v;
}

}  // namespace

std::vector<FeedbackRecord> captureFeedback(const std::function<void()>& draw,
                                            std::size_t capacity) {
    std::vector<GLfloat> buffer(capacity);
    // The buffer has to be set before feedback mode is entered; OpenGL rejects the mode change
    // otherwise.
    glFeedbackBuffer(static_cast<GLsizei>(capacity), GL_3D_COLOR, buffer.data());
    glRenderMode(GL_FEEDBACK);
    draw();
    // Leaving feedback mode returns the number of floats written, or a negative value if they did
    // not fit.
    const GLint used = glRenderMode(GL_RENDER);
    std::vector<FeedbackRecord> records;
    EXPECT_GE(used, 0) << "feedback buffer of " << capacity << " floats overflowed";
    if (used < 0) return records;

    std::size_t at = 0;
    const std::size_t end = static_cast<std::size_t>(used);
    while (at < end) {
        const GLint token = static_cast<GLint>(buffer[at++]);
        FeedbackRecord record{FeedbackRecord::Other, {}, 0.0f};
        switch (token) {
            case GL_POINT_TOKEN:
                record.kind = FeedbackRecord::Point;
                record.vertices.push_back(readVertex(buffer, at));
                break;
            case GL_LINE_TOKEN:
            case GL_LINE_RESET_TOKEN:
                record.kind = FeedbackRecord::Line;
                record.vertices.push_back(readVertex(buffer, at));
                record.vertices.push_back(readVertex(buffer, at));
                break;
            case GL_POLYGON_TOKEN: {
                record.kind = FeedbackRecord::Polygon;
                // The vertex count precedes the vertices: a triangle takes 1 + 1 + 3 * 7 = 23
                // floats.
                const int count = static_cast<int>(buffer[at++]);
                for (int i = 0; i < count; ++i) record.vertices.push_back(readVertex(buffer, at));
                break;
            }
            case GL_PASS_THROUGH_TOKEN:
                record.kind = FeedbackRecord::PassThrough;
                record.passValue = buffer[at++];
                break;
            case GL_BITMAP_TOKEN:
            case GL_DRAW_PIXEL_TOKEN:
            case GL_COPY_PIXEL_TOKEN:
                // The record stays Other, but its vertex must still be read to reach the next
                // token.
                record.vertices.push_back(readVertex(buffer, at));
                break;
            // The length of an unknown token's data is unknown, so reading stops with the records
            // gathered so far.
            default:
                ADD_FAILURE() << "unknown feedback token " << token;
                return records;
        }
        records.push_back(record);
    }
    return records;
}

static bool samePoint(const FeedbackVertex& a, const FeedbackVertex& b) {
    return std::fabs(a.x - b.x) < closeTolerance && std::fabs(a.y - b.y) < closeTolerance &&
           std::fabs(a.z - b.z) < closeTolerance;
}

bool Polyline::closed() const {
    // Two points are not enough, so a zero-length line does not count as closed.
    return points.size() > 2 && samePoint(points.front(), points.back());
}

// Lines A-B, B-C, C-A give one closed polyline of four points; a following line from A starts a
// new one, as does a line after any other kind of record.
std::vector<Polyline> polylines(const std::vector<FeedbackRecord>& records) {
    std::vector<Polyline> result;
    bool open = false;
    for (const FeedbackRecord& record : records) {
        if (record.kind != FeedbackRecord::Line) {
            open = false;
            continue;
        }
        if (open && samePoint(result.back().points.back(), record.vertices[0])) {
            result.back().points.push_back(record.vertices[1]);
        } else {
            result.push_back(Polyline{{record.vertices[0], record.vertices[1]}});
        }
        open = !result.back().closed();
    }
    return result;
}
// Markers are dropped and empty sections kept, so n markers give n + 1 sections.
std::vector<std::vector<FeedbackRecord>> sections(const std::vector<FeedbackRecord>& records) {
    std::vector<std::vector<FeedbackRecord>> result(1);
    for (const FeedbackRecord& record : records) {
        if (record.kind == FeedbackRecord::PassThrough) {
            result.emplace_back();
        } else {
            result.back().push_back(record);
        }
    }
    return result;
}

std::size_t countKind(const std::vector<FeedbackRecord>& records, FeedbackRecord::Kind kind) {
    std::size_t n = 0;
    for (const FeedbackRecord& record : records) n += record.kind == kind ? 1 : 0;
    return n;
}
