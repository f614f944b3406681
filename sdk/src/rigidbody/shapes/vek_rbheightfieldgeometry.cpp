/*
 * Keeps a regular grid of heights, centred on the origin in x and z, and answers height, normal,
 * closest-point and triangle queries on it. Point queries turn x and z into grid coordinates,
 * where a cell is one unit wide, then pick a cell and one of its two triangles. A box query walks
 * the cells under the box and marks which edges and vertices of each triangle lie flat against
 * their neighbours. Loading, from memory or from a snapshot, ends in announceGrid, directly or
 * through unload, so that the extent box follows the heights.
 */
#include "rigidbody/vek_rbheightfieldgeometry.h"

#include "serialize/vek_serializeinputadapter.h"
#include "serialize/vek_serializeoutputadapter.h"
#include "vek_coordinatelimit.h"
#include "vek_debug.h"
#include "vek_debuggertriangles.h"
#include "vek_remotedebug.h"

#include <algorithm>
#include <utility>

namespace vek {
namespace {

constexpr const char* heightsAllocationType = "HeightFieldData";

// The sides come in as 64 bits because a 32-bit product can wrap: 65536 by 65536 would give 0.
// Each side is also tested alone, since a 0 on one side would hide a huge value on the other.
bool isWithinLimits(std::uint64_t xResolution, std::uint64_t zResolution) {
    constexpr unsigned limit = RBHeightFieldGeometry::maxVertexCount;
    return xResolution <= limit && zResolution <= limit && xResolution * zResolution <= limit;
}

// A NaN fails the first comparison and infinity the second.
bool isPositiveSize(float size) {
    return size > 0 && size <= maxFloat;
}

/// One direction of a grid that has cells.
struct GridAxis {
    // Must be 2 or more wherever getCell is called, or `resolution - 2` wraps round.
    unsigned resolution;
    float size;

    float getCellCount() const { return static_cast<float>(resolution - 1); }
    float getCellsPerUnit() const { return getCellCount() / size; }
    // With 5 vertices over a size of 8, coordinate 1 becomes (1 + 4) * 4 / 8 = 2.5, the middle of
    // cell 2. getPosition goes the other way: vertex 3 lies at 3 * 8 / 4 - 4 = 2.
    float toGrid(float coordinate) const { return (coordinate + size * 0.5f) * getCellCount() / size; }
    float getPosition(unsigned vertex) const {
        return static_cast<float>(vertex) * size / getCellCount() - size * 0.5f;
    }

    /// The cell at a grid coordinate, or the nearest one.
    unsigned getCell(float gridCoordinate) const {
        // The far border belongs to the last cell: with 5 vertices, grid coordinate 4 gives cell
        // 3. The clamp has to come before the cast, as converting a negative or too large float to
        // unsigned is undefined.
        return std::min(static_cast<unsigned>(clamp(gridCoordinate, 0, getCellCount())), resolution - 2);
    }

    /// The first and the last cell under an interval.
    std::pair<unsigned, unsigned> getCells(float low, float high) const {
        const auto cellUnder = [&](float coordinate) {
            return getCell((coordinate + size * 0.5f) * getCellCount() * (1 / size));
        };
        // An interval off the grid still yields the border cell: with 5 vertices over a size of 8,
        // 10 to 12 gives cells 3 to 3. The max keeps the last cell from coming before the first.
        const unsigned first = cellUnder(low);
        return {first, std::max(first, cellUnder(high))};
    }
};

/// Brings a coordinate beyond half of `size` to just within it.
float keepWithin(float coordinate, float size) {
    const float border = size * 0.5f;
    // A coordinate on the border or inside it comes back unchanged, and getClosestPoint relies on
    // that when it compares for equality. With a size of 8, 5 becomes 4 - epsilon.
    if (coordinate > border)
        return border - epsilon;
    return coordinate < -border ? epsilon - border : coordinate;
}

} // namespace

/// A place in a cell, with the heights at the cell's corners: `h10` is one step along x from `h00`.
struct RBHeightFieldGeometry::CellPoint {
    // Offsets from the corner of `h00` in cells, from 0 to 1, because locate clamps the point to
    // the grid first.
    float x, z;
    float h00, h10, h01, h11;

    // The diagonal itself, where x + z is 1, counts as part of the first triangle.
    bool isInFirstTriangle() const { return x + z <= 1; }
};

RBHeightFieldGeometry::RBHeightFieldGeometry() {
    RemoteDebug::createObject(this, DebugObjectType::TriangleMesh, className());
}

RBHeightFieldGeometry::RBHeightFieldGeometry(const float* heights, int xResolution, int zResolution,
                                             float xSize, float zSize)
    : RBHeightFieldGeometry() {
    // The result is dropped here: after a refused load the object exists with an empty grid.
    loadGeometry(heights, xResolution, zResolution, xSize, zSize);
}

RBHeightFieldGeometry::RBHeightFieldGeometry(const double* heights, int xResolution, int zResolution,
                                             float xSize, float zSize)
    : RBHeightFieldGeometry() {
    loadGeometry(heights, xResolution, zResolution, xSize, zSize);
}

bool RBHeightFieldGeometry::loadGeometry(const float* heights, int xResolution, int zResolution, float xSize,
                                         float zSize) {
    return load(heights, xResolution, zResolution, xSize, zSize);
}

bool RBHeightFieldGeometry::loadGeometry(const double* heights, int xResolution, int zResolution, float xSize,
                                         float zSize) {
    return load(heights, xResolution, zResolution, xSize, zSize);
}

template <typename Real>
bool RBHeightFieldGeometry::load(const Real* heights, int xResolution, int zResolution, float xSize,
                                 float zSize) {
    m_xResolution = static_cast<unsigned>(xResolution);
    m_zResolution = static_cast<unsigned>(zResolution);
    m_xSize = xSize;
    m_zSize = zSize;

    // The old heights stay until the new ones are copied: they may be the same array.
    const unsigned count = m_xResolution * m_zResolution;
    // The product above may have wrapped if the sides are too large, so count is used only once
    // fits is known to be true. An empty grid fits whatever its sizes are.
    const bool fits = isWithinLimits(m_xResolution, m_zResolution) &&
                      (count == 0 || (isPositiveSize(xSize) && isPositiveSize(zSize)));
    // Null heights give an empty buffer, whose count then differs from a nonzero count and has the
    // load refused. Null with a count of 0 loads an empty grid.
    Buffer<float> copy(fits && heights ? count : 0, heightsAllocationType);
    const auto refuse = [&](const char* reason) {
        Debug::error("RBHeightFieldGeometry: cannot load a grid of ", xResolution, " by ", zResolution,
                     " heights over ", xSize, " by ", zSize, reason);
        unload();
        return false;
    };
    if (!fits || copy.getCount() != count)
        return refuse("");
    // The test runs on the source type, before narrowing: a double beyond the range of float must
    // not reach the cast below.
    if (!std::all_of(heights, heights + count, [](Real height) { return isWithinCoordinateLimit(height); }))
        return refuse(": a height is not finite, or is more than 2^30 from the origin");

    // The extremes start the wrong way round so that the first height replaces both. An empty grid
    // takes 0 instead, which keeps its box from being inside out.
    m_minHeight = copy.isEmpty() ? 0 : maxFloat;
    m_maxHeight = copy.isEmpty() ? 0 : -maxFloat;
    for (unsigned i = 0; i < count; ++i) {
        copy[i] = static_cast<float>(heights[i]);
        m_minHeight = std::min(m_minHeight, copy[i]);
        m_maxHeight = std::max(m_maxHeight, copy[i]);
    }
    m_heights = std::move(copy);
    announceGrid();
    return true;
}

void RBHeightFieldGeometry::unload() {
    m_heights = {};
    m_xResolution = m_zResolution = 0;
    m_xSize = m_zSize = m_minHeight = m_maxHeight = 0;
    announceGrid();
}

AABB RBHeightFieldGeometry::getGridBox() const {
    // Heights from 2 to 6 over 8 by 10 give the centre (0, 4, 0) and half sizes (4, 2, 5).
    return AABB(Point(0, (m_minHeight + m_maxHeight) * 0.5f, 0),
                Vector(m_xSize, m_maxHeight - m_minHeight, m_zSize) * 0.5f);
}

void RBHeightFieldGeometry::announceGrid() {
    // The box is derived from the sizes and the lowest and highest height, so these must be final
    // before this call.
    setExtent(getGridBox());
    if (RemoteDebug::isConnected())
        publishGrid();
}

/// Debuggers are sent the cells split along the other diagonal.
void RBHeightFieldGeometry::publishGrid() const {
    // Without cells both counts are 0, the loops do not run, and vertex never divides by them.
    const unsigned columns = hasCells() ? m_xResolution - 1 : 0;
    const unsigned rows = hasCells() ? m_zResolution - 1 : 0;
    const auto vertex = [&](unsigned column, unsigned row) {
        return Point(static_cast<float>(column) * (m_xSize / static_cast<float>(columns)) - m_xSize * 0.5f,
                     heightOf(column, row),
                     static_cast<float>(row) * (m_zSize / static_cast<float>(rows)) - m_zSize * 0.5f);
    };

    DebuggerTriangles block(2 * columns * rows, "RBHeightFieldGeometry DebuggerData");
    for (unsigned j = 0; j < rows; ++j) {
        for (unsigned i = 0; i < columns; ++i) {
            block.append(vertex(i, j), vertex(i + 1, j + 1), vertex(i, j + 1));
            block.append(vertex(i, j), vertex(i + 1, j), vertex(i + 1, j + 1));
        }
    }
    block.publish(this);
}

float RBHeightFieldGeometry::getHeightAtPoint(const Point& point) const {
    const Point onGrid = normalized(point);
    // The border counts as over the grid. Elsewhere, or without cells, the surface is reported as
    // lying as low as a float can go.
    return isOverGrid(onGrid) ? heightAt(onGrid) : -maxFloat;
}

Direction RBHeightFieldGeometry::getNormalAtPoint(const Point& point) const {
    const Point onGrid = normalized(point);
    return isOverGrid(onGrid) ? normalAt(onGrid) : Direction(0, 1, 0, true);
}

Point RBHeightFieldGeometry::getClosestPoint(const Point& point, bool* inside, Direction* normal, int*, int*,
                                             int*, ElementInteraction*) const {
    // Only x and z are brought onto the grid, and y is then the surface height there. The result
    // is thus straight above or below a point over the grid, not the nearest surface point in
    // space.
    Point closest(keepWithin(point.getX(), m_xSize), 0, keepWithin(point.getZ(), m_zSize));
    const Point onGrid = normalized(closest);
    closest.setY(hasCells() ? heightAt(onGrid) : -maxFloat);
    if (normal)
        *normal = hasCells() ? normalAt(onGrid) : Direction(0, 1, 0, true);
    // Inside means strictly below the surface and not moved by keepWithin. With an x size of 8, a
    // point at x = 5 is moved and so is never inside, however low it is.
    if (inside)
        *inside =
            point.getY() < closest.getY() && point.getX() == closest.getX() && point.getZ() == closest.getZ();
    return closest;
}

void RBHeightFieldGeometry::collectTriangles(const AABB& box, Array<RBTriangle>* triangles, int*,
                                             ElementInteraction*) const {
    // GridAxis needs at least one cell in each direction. Triangles are appended, so what the
    // array already holds stays.
    if (!hasCells())
        return;

    const GridAxis xAxis{m_xResolution, m_xSize};
    const GridAxis zAxis{m_zResolution, m_zSize};
    const Point low = box.getMinimum();
    const Point high = box.getMaximum();
    const auto [firstColumn, lastColumn] = xAxis.getCells(low.getX(), high.getX());
    const auto [firstRow, lastRow] = zAxis.getCells(low.getZ(), high.getZ());

    const auto offer = [&](const Point& a, const Point& b, const Point& c, unsigned index) {
        // The cells were chosen by x and z alone; this drops triangles wholly below or above the
        // box. One that just touches it is kept.
        const bool isBelow = std::max({a.getY(), b.getY(), c.getY()}) < low.getY();
        const bool isAbove = std::min({a.getY(), b.getY(), c.getY()}) > high.getY();
        if (isBelow || isAbove)
            return;
        // Undoes the numbering in the loop below. With an x resolution of 5, column 3 of row 2 has
        // the indices 26 and 27; 27 / 2 = 13, 13 % 5 = 3, 13 / 5 = 2, and the odd index means the
        // second triangle.
        const unsigned cell = index / 2;
        RBTriangle triangle(a, b, c, static_cast<int>(index), 0, nullptr);
        triangle.setFlatFeatures(
            findFlatFeatures(cell % m_xResolution, cell / m_xResolution, index % 2 != 0));
        triangles->append(triangle);
    };

    for (unsigned j = firstRow; j <= lastRow; ++j) {
        const float z0 = zAxis.getPosition(j);
        const float z1 = zAxis.getPosition(j + 1);
        float x1 = xAxis.getPosition(firstColumn);
        for (unsigned i = firstColumn; i <= lastColumn; ++i) {
            // The right side of one column becomes the left side of the next, so neighbouring
            // cells share the very same coordinate.
            const float x0 = std::exchange(x1, xAxis.getPosition(i + 1));
            const Point p10(x1, heightOf(i + 1, j), z0);
            const Point p01(x0, heightOf(i, j + 1), z1);
            const unsigned index = 2 * (j * m_xResolution + i);
            // The vertex order has to match getCellNormal and the tables in findFlatFeatures,
            // which number edges and vertices by it.
            offer(Point(x0, heightOf(i, j), z0), p01, p10, index);
            offer(p01, Point(x1, heightOf(i + 1, j + 1), z1), p10, index + 1);
        }
    }
}

std::optional<Direction> RBHeightFieldGeometry::getCellNormal(long column, long row, bool second) const {
    // Cast before subtracting, so that a resolution of 0 gives -1 and every cell is refused.
    // Signed indices let callers ask for cells past the border and get no normal.
    const auto cells = [](unsigned resolution) { return static_cast<long>(resolution) - 1; };
    if (column < 0 || row < 0 || column >= cells(m_xResolution) || row >= cells(m_zResolution))
        return std::nullopt;
    const GridAxis xAxis{m_xResolution, m_xSize};
    const GridAxis zAxis{m_zResolution, m_zSize};
    const auto vertex = [&](long dx, long dz) {
        const auto i = static_cast<unsigned>(column + dx);
        const auto j = static_cast<unsigned>(row + dz);
        return Point(xAxis.getPosition(i), heightOf(i, j), zAxis.getPosition(j));
    };
    const Triangle triangle = second ? Triangle(vertex(0, 1), vertex(1, 1), vertex(1, 0))
                                     : Triangle(vertex(0, 0), vertex(0, 1), vertex(1, 0));
    return triangle.getNormal();
}

/// The first triangle of cell (i, j) has the grid vertices (i, j), (i, j + 1) and (i + 1, j); the second
/// (i, j + 1), (i + 1, j + 1) and (i + 1, j). Every triangle of the grid faces up.
unsigned char RBHeightFieldGeometry::findFlatFeatures(unsigned column, unsigned row, bool second) const {
    struct Neighbour {
        long dx, dz;
        bool second;
    };
    const long i = column;
    const long j = row;
    const auto normalOf = [&](const Neighbour& triangle) {
        return getCellNormal(i + triangle.dx, j + triangle.dz, triangle.second);
    };
    // The cell must be on the grid, since the optional is dereferenced without a test.
    const Direction normal = *getCellNormal(i, j, second);
    // A missing neighbour is not flat, so edges and vertices on the border of the grid are never
    // marked.
    const auto liesFlat = [&](const std::optional<Direction>& other) {
        return other && RBTriangle::areFlat(normal, *other);
    };

    // Across edges 0, 1 and 2, and the grid vertices 0, 1 and 2, as offsets from this cell.
    static constexpr Neighbour firstAcross[] = {{-1, 0, true}, {0, -1, true}, {0, 0, true}};
    // In both tables edge 0 joins vertices 0 and 1, edge 1 joins 0 and 2, and edge 2 joins 1 and
    // 2. The diagonal is therefore edge 2 of the first triangle but edge 1 of the second.
    static constexpr Neighbour secondAcross[] = {{0, 1, false}, {0, 0, false}, {1, 0, false}};
    static constexpr long firstVertices[][2] = {{0, 0}, {0, 1}, {1, 0}};
    static constexpr long secondVertices[][2] = {{0, 1}, {1, 1}, {1, 0}};
    // The six triangles around a grid vertex, each sharing an edge with the next, as offsets from it.
    static constexpr Neighbour fan[] = {{0, 0, false},  {-1, 0, true},  {-1, 0, false},
                                        {-1, -1, true}, {0, -1, false}, {0, -1, true}};

    // Tells a slight bend that still passes areFlat from a true plane; a NaN counts as folded. It
    // dereferences its argument, so liesFlat must have accepted that first.
    const auto isFolded = [&](const std::optional<Direction>& other) {
        return !(normal.dot(*other) > RBTriangle::planeCosine);
    };

    unsigned char features = 0;
    for (unsigned k = 0; k < 3; ++k) {
        const std::optional<Direction> across = normalOf((second ? secondAcross : firstAcross)[k]);
        if (liesFlat(across))
            features |= RBTriangle::flatEdge(k) | (isFolded(across) ? RBTriangle::flatFold : 0);

        // For the second triangle of cell (3, 2), vertex 1 is grid vertex (4, 3). Entry 3 of the
        // fan, offset by (-1, -1), then leads back to that same triangle.
        const long* offset = (second ? secondVertices : firstVertices)[k];
        std::optional<Direction> around[std::size(fan)];
        for (std::size_t n = 0; n < std::size(fan); ++n)
            around[n] = getCellNormal(i + offset[0] + fan[n].dx, j + offset[1] + fan[n].dz, fan[n].second);
        bool isFlat = true;
        // A vertex is flat only if all six triangles exist, lie flat with this one and with the
        // next in the ring. The remainder closes the ring by pairing entry 5 with entry 0.
        for (std::size_t n = 0; n < std::size(fan) && isFlat; ++n) {
            const std::optional<Direction>& next = around[(n + 1) % std::size(fan)];
            isFlat = liesFlat(around[n]) && next && RBTriangle::areFlat(*around[n], *next);
        }
        if (isFlat) {
            features |= RBTriangle::flatVertex(k);
            if (std::any_of(std::begin(around), std::end(around), isFolded))
                features |= RBTriangle::flatFold;
        }
    }
    return features;
}

Point RBHeightFieldGeometry::normalized(const Point& point) const {
    return Point(GridAxis{m_xResolution, m_xSize}.toGrid(point.getX()), point.getY(),
                 GridAxis{m_zResolution, m_zSize}.toGrid(point.getZ()));
}

Point RBHeightFieldGeometry::clampToGrid(const Point& point) const {
    return Point(clamp(point.getX(), 0, static_cast<float>(m_xResolution - 1)), point.getY(),
                 clamp(point.getZ(), 0, static_cast<float>(m_zResolution - 1)));
}

bool RBHeightFieldGeometry::isOverGrid(const Point& point) const {
    const Point clamped = clampToGrid(point);
    // Clamping leaves a coordinate within the grid as it was, so equality means that it is over
    // the grid. A NaN equals nothing and is therefore off it.
    return hasCells() && clamped.getX() == point.getX() && clamped.getZ() == point.getZ();
}

RBHeightFieldGeometry::CellPoint RBHeightFieldGeometry::locate(const Point& point) const {
    const Point clamped = clampToGrid(point);
    // With 5 vertices a side, grid point (2.25, 4) gives cell (2, 3) and offsets 0.25 and 1, so
    // the corners one step on are still on the grid. Callers check hasCells first.
    const unsigned i = GridAxis{m_xResolution, m_xSize}.getCell(clamped.getX());
    const unsigned j = GridAxis{m_zResolution, m_zSize}.getCell(clamped.getZ());
    return {clamped.getX() - static_cast<float>(i),
            clamped.getZ() - static_cast<float>(j),
            heightOf(i, j),
            heightOf(i + 1, j),
            heightOf(i, j + 1),
            heightOf(i + 1, j + 1)};
}

float RBHeightFieldGeometry::heightAt(const Point& point) const {
    const CellPoint p = locate(point);
    // Each triangle is interpolated from its right-angled corner, `h00` or `h11`. Heights 1, 3 and
    // 5 at `h00`, `h10` and `h01` give 1 + 4 * 0.5 + 2 * 0.25 = 3.5 at x = 0.25, z = 0.5. On the
    // diagonal both formulas mix only `h10` and `h01`, so the surface has no step there.
    if (p.isInFirstTriangle())
        return p.h00 + (p.h01 - p.h00) * p.z + (p.h10 - p.h00) * p.x;
    return p.h11 + (p.h10 - p.h11) * (1 - p.z) + (p.h01 - p.h11) * (1 - p.x);
}

Direction RBHeightFieldGeometry::normalAt(const Point& point) const {
    const CellPoint p = locate(point);
    // Height differences are per cell and have to become slopes per unit of length. With 5
    // vertices over a size of 8 the scale is 0.5, so a rise from 1 to 3 along x gives an x part of
    // -1 beside a y of 1.
    const float xScale = GridAxis{m_xResolution, m_xSize}.getCellsPerUnit();
    const float zScale = GridAxis{m_zResolution, m_zSize}.getCellsPerUnit();
    if (p.isInFirstTriangle())
        return Direction((p.h00 - p.h10) * xScale, 1, (p.h00 - p.h01) * zScale);
    return Direction((p.h01 - p.h11) * xScale, 1, (p.h10 - p.h11) * zScale);
}

// The record has no extent box, which follows from the rest.
void RBHeightFieldGeometry::serialize(SerializeOutputAdapter* out) {
    RBGeometry::serialize(out);
    out->writeReal(m_reserved);
    out->writeReal(m_xSize);
    out->writeReal(m_zSize);
    out->writeUInt32(m_xResolution);
    out->writeUInt32(m_zResolution);
    out->writeReal(m_maxHeight);
    out->writeReal(m_minHeight);
    // The reader sizes its buffer from the two resolutions, which therefore have to come before
    // the heights.
    out->writeReals(m_heights);
}

void RBHeightFieldGeometry::serialize(SerializeInputAdapter* in) {
    RBGeometry::serialize(in);
    m_reserved = in->readReal();
    m_xSize = in->readReal();
    m_zSize = in->readReal();
    m_xResolution = in->readUInt32();
    m_zResolution = in->readUInt32();
    m_maxHeight = in->readReal();
    m_minHeight = in->readReal();

    // The old heights go first, so that they can never stand in for a grid of another shape.
    m_heights = {};
    const unsigned count = m_xResolution * m_zResolution;
    // Both tests come before the allocation, so a refused count never reserves memory.
    if (in->expect(isWithinLimits(m_xResolution, m_zResolution)) && in->expectRoomFor(count, sizeof(float))) {
        m_heights = Buffer<float>(count, heightsAllocationType);
        in->readReals(m_heights);
    }
    // The lowest and highest height are taken as stored, where load works them out. They pass the
    // same limit as the heights because the extent box is built from them.
    const auto isSound = [](float height) { return isWithinCoordinateLimit(height); };
    if (in->expect(m_heights.getCount() == count &&
                   std::all_of(m_heights.begin(), m_heights.end(), isSound) && isSound(m_minHeight) &&
                   isSound(m_maxHeight)))
        announceGrid();
    else
        unload();
}

} // namespace vek
