#include "rigidbody/vek_rbheightfieldgeometry.h"

#include "vek_flushableobjectagent.h"
#include "vek_profiler.h"
#include "vek_rayhits.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

namespace vek {
namespace {

/// The fractions, in ascending order, at which a coordinate passes a whole number strictly between the values
/// it has at the fractions `entry` and `exit`.
class WholeNumberCrossings {
public:
    WholeNumberCrossings(float start, float end, float entry, float exit) : m_entry(entry), m_exit(exit) {
        // Mirrored so that the coordinate rises.
        m_start = end < start ? -start : start;
        m_end = end < start ? -end : end;
        m_line = static_cast<std::int64_t>(std::floor(m_start));
        advance();
    }

    /// `maxFloat` after the last.
    float getFraction() const { return m_fraction; }

    void advance() {
        const float line = static_cast<float>(++m_line);
        m_fraction =
            line < m_end ? m_entry + (m_exit - m_entry) * ((line - m_start) / (m_end - m_start)) : maxFloat;
    }

    bool operator<(const WholeNumberCrossings& other) const { return m_fraction < other.m_fraction; }

private:
    float m_entry;
    float m_exit;
    float m_start;
    float m_end;
    std::int64_t m_line;
    float m_fraction = 0;
};

} // namespace

bool RBHeightFieldGeometry::getLineIntersections(const Point& from, const Point& to, Array<float>* fractions,
                                                 Array<Direction>* normals, int*, Array<int>* indices,
                                                 Array<int>* extraData) const {
    const ProfilerScope scope(ProfilerTask::RaycastHeightField);
    const LineSegment segment(normalized(from), normalized(to));
    static Scratch<Array<float>> scratch;
    Array<float>& cuts = scratch.take();
    if (!hasCells() || !trace(segment.getOrigin(), normalized(to), &cuts))
        return false;

    // Between two cuts the segment is over one triangle, so its height above the surface is linear. A
    // segment crosses where that height changes sign, and touches where it comes to 0 from either side. A
    // stretch on the surface counts where the segment arrives on it, or where it leaves it if it began on it.
    const HitList hits{fractions, normals, indices, extraData};
    const unsigned earlierCount = fractions->getCount();
    float after = deltaheight(segment.getPointAt(cuts[0]));
    bool beganOnSurface = after == 0;
    for (unsigned i = 1; i < cuts.getCount(); ++i) {
        const float before = std::exchange(after, deltaheight(segment.getPointAt(cuts[i])));
        const bool crosses = (before < 0 && after > 0) || (before > 0 && after < 0);
        const bool arrives = after == 0 && (before < 0 || before > 0);
        const bool leaves = beganOnSurface && before == 0 && (after < 0 || after > 0);
        beganOnSurface = beganOnSurface && after == 0;
        if (crosses || arrives || leaves) {
            const float fraction = cuts[i - 1] + -before * (cuts[i] - cuts[i - 1]) / (after - before);
            hits.append(fraction, normalAt(segment.getPointAt(fraction)));
        }
    }
    return fractions->getCount() > earlierCount;
}

/// Finds the fractions between which a segment is over the grid. False if it never is.
bool RBHeightFieldGeometry::clip(const Point& from, const Point& to, float& entry, float& exit) const {
    // Distances from a border are positive on the grid's side.
    const auto clipToBorder = [&](float fromDistance, float toDistance) {
        if (fromDistance < 0 && toDistance < 0)
            return false;
        if (fromDistance < 0)
            entry = std::max(entry, fromDistance / (fromDistance - toDistance));
        else if (toDistance < 0)
            exit = std::min(exit, fromDistance / (fromDistance - toDistance));
        return entry <= exit;
    };

    entry = 0;
    exit = 1;
    const float columns = static_cast<float>(m_xResolution - 1);
    const float rows = static_cast<float>(m_zResolution - 1);
    return clipToBorder(from.getX(), to.getX()) && clipToBorder(columns - from.getX(), columns - to.getX()) &&
           clipToBorder(from.getZ(), to.getZ()) && clipToBorder(rows - from.getZ(), rows - to.getZ());
}

/// Appends, in ascending order, the fractions at which a segment enters the grid, passes from over one
/// triangle to over another, and leaves. False if it misses the grid.
bool RBHeightFieldGeometry::trace(const Point& from, const Point& to, Array<float>* fractions) const {
    float entry = 0;
    float exit = 0;
    if (!clip(from, to, entry, exit))
        return false;

    // The triangles' edges lie on the lines where x, z or x + z is whole. Merging the three needs no sort.
    const LineSegment segment(from, to);
    const Point start = clampToGrid(segment.getPointAt(entry));
    const Point end = clampToGrid(segment.getPointAt(exit));
    WholeNumberCrossings families[] = {
        {start.getX(), end.getX(), entry, exit},
        {start.getZ(), end.getZ(), entry, exit},
        {start.getX() + start.getZ(), end.getX() + end.getZ(), entry, exit},
    };

    fractions->append(entry);
    for (;;) {
        WholeNumberCrossings& next = *std::min_element(std::begin(families), std::end(families));
        if (next.getFraction() >= exit)
            break;
        fractions->append(next.getFraction());
        next.advance();
    }
    fractions->append(exit);
    return true;
}

} // namespace vek
