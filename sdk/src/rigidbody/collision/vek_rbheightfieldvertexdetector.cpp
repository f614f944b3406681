/*
 * Turns points and edges of a shape into contacts with a height field whose cells are each split
 * into two triangles along a diagonal. The work is done in grid coordinates, where u and v count
 * cells from a corner of the field and y stays a length. update() stores the grid's frame, which
 * getMargin() and addContactPoint() read, so it has to run before them. Points are tested by their
 * height over the surface, while handleEdge() walks a segment through the grid and passes its
 * crossings with grid lines and diagonals to intercept(), which also reads m_edgeDirection.
 */
#include "rigidbody/vek_rbheightfieldvertexdetector.h"

#include "rigidbody/collision/vek_edgeclip.h"
#include "rigidbody/vek_rbheightfieldgeometry.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace vek {
namespace {

// Component indices: u runs along x and v along z, which leaves y for the height.
constexpr int uAxis = 0;
constexpr int vAxis = 2;

int otherAxis(int axis) {
    return axis == uAxis ? vAxis : uAxis;
}

/// The index of the last grid line across an axis.
int getLastLine(const RBHeightFieldGeometry& field, int axis) {
    return static_cast<int>(axis == uAxis ? field.getXResolution() : field.getZResolution()) - 1;
}

/// The cell at a coordinate along an axis. The last line belongs to the last cell.
std::optional<int> findCell(const RBHeightFieldGeometry& field, int axis, float coordinate) {
    const int lastLine = getLastLine(field, axis);
    // The test comes before the cast, which would truncate -0.5 to cell 0; a NaN fails it too.
    // With 4 as the last line, coordinate 4 gives cell 3, and the caller is left with a fraction
    // of 1.
    if (coordinate >= 0 && coordinate <= static_cast<float>(lastLine))
        return std::min(static_cast<int>(coordinate), lastLine - 1);
    return std::nullopt;
}

/// Calls `visit(n, point)` wherever a quantity that runs linearly from `first` at `from` to `second` at `to`
/// passes a whole number n from 0 to `limit`. The ends do not count.
template <typename Visit>
void forEachWholeValue(const Point& from, const Point& to, float first, float second, int limit,
                       Visit visit) {
    // The clamp starts n at 0 or above and keeps the cast within the range of int. From 1.3 to 4
    // the visits are 2 and 3. If both values are equal, the loop ends before the division by their
    // difference.
    const float low = clamp(std::min(first, second), -1, static_cast<float>(limit));
    const float high = std::max(first, second);
    for (int n = static_cast<int>(std::floor(low)) + 1; n <= limit && static_cast<float>(n) < high; ++n)
        visit(n, from + (to - from) * ((static_cast<float>(n) - first) / (second - first)));
}

/// Moves a negative fraction into the cell before.
void borrowCell(int& cell, float& fraction) {
    // A fraction of -0.25 in cell 3 becomes 0.75 in cell 2. Cell 0 can become -1, so callers check
    // the range after this call, not before.
    if (fraction < 0 && cell >= 0) {
        fraction += 1;
        --cell;
    }
}

} // namespace

/// An edge of the grid: the heights at its ends, and the cells that it runs along u and v.
struct RBHeightFieldVertexDetector::GridEdge {
    float startHeight;
    float endHeight;
    // Has no y part: intercept() scales it to lengths and adds the rise between the two heights.
    Vector run;
};

void RBHeightFieldVertexDetector::onInsert() {
    // The rest of the class takes the field as element 2 and the moving shape as element 1.
    putSecond(ElementId::HeightField);
    RBMultipleContactCollisionDetector::onInsert();
}

const RBHeightFieldGeometry& RBHeightFieldVertexDetector::getField() const {
    return getGeometry2<RBHeightFieldGeometry>();
}

bool RBHeightFieldVertexDetector::hasSurface() const {
    return getModule() && getField().hasCells();
}

// The y component is 1 so that scaling by this size, or by its inverse, leaves heights alone.
// There must be two grid lines or more each way, or the division is by zero.
Vector RBHeightFieldVertexDetector::getCellSize() const {
    const RBHeightFieldGeometry& field = getField();
    return {field.getXSize() / static_cast<float>(getLastLine(field, uAxis)), 1,
            field.getZSize() / static_cast<float>(getLastLine(field, vAxis))};
}

// Returns the frame of element 1 in grid coordinates. Its axes are scaled along with its origin,
// so they need not have unit length: with cells 2 wide, a point 6 from the corner along x has u =
// 3.
Frame RBHeightFieldVertexDetector::update() {
    const Vector size(getField().getXSize(), 0, getField().getZSize());
    m_gridFrame = getFrame2();
    // The field is centred on its own origin, so grid point (0, 0) lies half its size back along x
    // and z.
    m_gridFrame.translate(m_gridFrame.transformToParent(size * -0.5f));

    const Frame inGrid = m_gridFrame.transformToLocal(getFrame1());
    const Vector toCells = getCellSize().invert();
    return {
        inGrid.getXAxis().multiplyComponentWise(toCells), inGrid.getYAxis().multiplyComponentWise(toCells),
        inGrid.getZAxis().multiplyComponentWise(toCells), inGrid.getOrigin().multiplyComponentWise(toCells)};
}

float RBHeightFieldVertexDetector::getMargin(float dt) const {
    const float climbRate = m_gridFrame.getYAxis().dot(getRigidBody1()->getVelocity());
    // Only a descent widens the margin: sinking at 3 with a step of 0.02 adds 0.06, and rising
    // adds nothing.
    return getCollisionEpsilon() + std::max(0.f, -climbRate * dt);
}

void RBHeightFieldVertexDetector::handlePoint(const Point& point, float margin) {
    const RBHeightFieldGeometry& field = getField();
    if (!field.isOverGrid(point))
        return;
    if (const float gap = field.deltaheight(point); gap < margin)
        addContactPoint(point, field.normalAt(point), gap, margin);
}

void RBHeightFieldVertexDetector::addContactPoint(const Point& point, const Vector& normal, float gap,
                                                  float) {
    const Direction outward(normal);
    // The gap is vertical, and the normal's y turns it into a distance from the surface's plane:
    // on a 45 degree slope a gap of 0.1 counts as about 0.07. The error reaches zero at half the
    // tolerance above the surface.
    const float error = outward.getY() * gap - 0.5f * getCollisionEpsilon();
    // The point goes back from cells to lengths before the frame is applied. The normal is negated
    // because the constraint takes it pointing from the shape into the field.
    insertContactConstraint(m_gridFrame.transformToParent(point.multiplyComponentWise(getCellSize())),
                            m_gridFrame.transformToParent(-outward), error, noFeature);
}

bool RBHeightFieldVertexDetector::clip(const Point& point) const {
    return point[uAxis] >= 0 && point[uAxis] <= static_cast<float>(getField().getXResolution()) &&
           point[vAxis] >= 0 && point[vAxis] <= static_cast<float>(getField().getZResolution());
}

bool RBHeightFieldVertexDetector::clip(Point& start, Point& end) const {
    EdgeClip edge(start, end);
    for (const int axis : {uAxis, vAxis}) {
        const auto border = static_cast<float>(getLastLine(getField(), axis));
        // The values passed are signed distances to the two borders across this axis, negative
        // inside the grid.
        if (!edge.cut(-start[axis], -end[axis]) || !edge.cut(start[axis] - border, end[axis] - border))
            return false;
    }
    start = edge.getStart();
    end = edge.getEnd();
    return true;
}

// The walk goes up the axis along which the segment is longer, one strip of cells at a time.
void RBHeightFieldVertexDetector::handleEdge(const Point& a, const Point& b, float margin) {
    const Vector extent = b - a;
    const int major = std::abs(extent[uAxis]) >= std::abs(extent[vAxis]) ? uAxis : vAxis;
    const int minor = otherAxis(major);
    if (!getField().hasCells() || !std::isfinite(extent.getLengthSquared()) ||
        std::abs(extent[minor]) < epsilon)
        return;
    // Here u + v stays constant, as for an extent of (2, -2): the segment runs parallel to the
    // diagonals and is dropped whole. The check above leaves a major extent of at least epsilon,
    // so this division and those below have a nonzero divisor.
    if (std::abs(extent[minor] / extent[major] + 1) < epsilon)
        return;

    const Point& start = extent[major] > 0 ? a : b;
    const Point& end = extent[major] > 0 ? b : a;
    const auto pointAt = [&](float coordinate) {
        Point point = start + extent * ((coordinate - start[major]) / extent[major]);
        // Set exactly, because the loop ends by comparing this coordinate with `last`; a rounded
        // value just short of it would cause another step.
        point[major] = coordinate;
        return point;
    };

    // Only the strips of the grid are walked, and the one before it, which ends in line 0.
    const auto lastLine = static_cast<float>(getLastLine(getField(), major));
    const float last = std::min(end[major], lastLine);
    Point from = pointAt(clamp(start[major], -1, lastLine));
    for (int line = static_cast<int>(std::floor(from[major])) + 1; from[major] < last; ++line) {
        const Point to = pointAt(std::min(static_cast<float>(line), last));
        crossStrip(from, to, minor, margin);
        if (static_cast<float>(line) <= last)
            crossLine(major, line, to, margin);
        from = to;
    }
}

/// The crossings strictly inside a strip. The diagonals are the lines on which u + v is whole.
void RBHeightFieldVertexDetector::crossStrip(const Point& from, const Point& to, int minorAxis,
                                             float margin) {
    const RBHeightFieldGeometry& field = getField();
    forEachWholeValue(from, to, from[minorAxis], to[minorAxis], getLastLine(field, minorAxis),
                      [&](int line, const Point& point) { crossLine(minorAxis, line, point, margin); });
    // From (1, 0.6) to (2, 1.4) the sum runs from 1.6 to 3.4, which crosses diagonals 2 and 3. A
    // crossing right at the end of a strip is left to crossLine().
    forEachWholeValue(from, to, from[uAxis] + from[vAxis], to[uAxis] + to[vAxis],
                      getLastLine(field, uAxis) + getLastLine(field, vAxis),
                      [&](int diagonal, const Point& point) { crossDiagonal(diagonal, point, margin); });
}

void RBHeightFieldVertexDetector::crossLine(int axis, int line, const Point& point, float margin) {
    const int along = otherAxis(axis);
    if (const std::optional<int> cell = findCell(getField(), along, point[along]))
        interceptLine(axis, line, *cell, point[along] - static_cast<float>(*cell), point.getY(), margin);
}

void RBHeightFieldVertexDetector::crossDiagonal(int diagonal, const Point& point, float margin) {
    if (const std::optional<int> column = findCell(getField(), uAxis, point[uAxis])) {
        const float fraction = point[uAxis] - static_cast<float>(*column);
        // Since u + v equals the diagonal's number, the row follows from the column: on diagonal 5
        // at u = 2.3, column 2 gives row 2 with fractions 0.3 and 0.7, so v = 2.7. dintercept()
        // rejects rows off the grid.
        dintercept(*column, diagonal - 1 - *column, fraction, 1 - fraction, point.getY(), margin);
    }
}

void RBHeightFieldVertexDetector::uintercept(int i, int j, float t, float y, float margin) {
    interceptLine(uAxis, i, j, t, y, margin);
}

void RBHeightFieldVertexDetector::vintercept(int i, int j, float t, float y, float margin) {
    // Here j is the line and i the cell along it, so the two trade places.
    interceptLine(vAxis, j, i, t, y, margin);
}

/// A crossing of the line on which the coordinate `axis` equals `line`, at `cell + t` along it.
void RBHeightFieldVertexDetector::interceptLine(int axis, int line, int cell, float t, float y,
                                                float margin) {
    const RBHeightFieldGeometry& field = getField();
    const int along = otherAxis(axis);
    const int lastLine = getLastLine(field, axis);
    borrowCell(cell, t);
    if (!field.hasCells() || line < 0 || line > lastLine || cell < 0 || cell >= getLastLine(field, along))
        return;

    const auto height = [&](int onLine, int vertex) {
        return axis == uAxis ? field.heightOf(onLine, vertex) : field.heightOf(vertex, onLine);
    };
    GridEdge edge{height(line, cell), height(line, cell + 1), {}};
    edge.run[along] = 1;

    // A line on the grid's border has no cell beyond it. An infinite bound takes the place of the
    // height difference there, and no height outside the grid is read.
    constexpr float unbounded = std::numeric_limits<float>::infinity();
    const Crease crease{axis, line > 0 ? height(line - 1, cell) - edge.startHeight : -unbounded,
                        line < lastLine ? edge.startHeight - height(line + 1, cell) : unbounded};

    Point point(0, y, 0);
    point[axis] = static_cast<float>(line);
    point[along] = static_cast<float>(cell) + t;
    intercept(edge, t, point, {&crease, 1}, margin);
}

void RBHeightFieldVertexDetector::dintercept(int i, int j, float a, float b, float y, float margin) {
    const RBHeightFieldGeometry& field = getField();
    borrowCell(j, b);
    borrowCell(i, a);
    if (i < 0 || i >= getLastLine(field, uAxis) || j < 0 || j >= getLastLine(field, vAxis))
        return;

    const float h00 = field.heightOf(i, j);
    const float h10 = field.heightOf(i + 1, j);
    const float h01 = field.heightOf(i, j + 1);
    const float h11 = field.heightOf(i + 1, j + 1);
    // Each pair holds the fall in height over one cell along the axis, first in the triangle with
    // h00 and then in the one with h11. With h00 = 1 and h10 = 3, the first value along u is -2.
    const Crease creases[] = {{uAxis, h00 - h10, h01 - h11}, {vAxis, h00 - h01, h10 - h11}};
    const Point point(static_cast<float>(i) + a, y, static_cast<float>(j) + b);
    // The diagonal runs from h01 to h10, one cell forward in u and one back in v, so `a` is also
    // the fraction along it: at 0.3 the height is 0.7 of h01 plus 0.3 of h10.
    intercept({h01, h10, {1, 0, -1}}, a, point, creases, margin);
}

void RBHeightFieldVertexDetector::intercept(const GridEdge& edge, float fraction, const Point& point,
                                            std::span<const Crease> creases, float margin) {
    const float rise = edge.endHeight - edge.startHeight;
    const float gap = point.getY() - (edge.startHeight + fraction * rise);
    // Written as a negation so that a NaN gap is rejected as well.
    if (point.getY() > std::max(edge.startHeight, edge.endHeight) || !(gap < margin))
        return;

    // The contact normal is perpendicular to both edges. The sign of a cross product depends on
    // the directions of its operands, so the result is turned upward, as addContactPoint()
    // multiplies the gap by its y.
    Vector normal = m_edgeDirection.cross(edge.run.multiplyComponentWise(getCellSize()) + Vector(0, rise, 0));
    if (normal.getY() <= 0)
        normal = -normal;
    if (fitToCreases(normal, creases))
        addContactPoint(point, normal, gap, margin);
}

} // namespace vek
