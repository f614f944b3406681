#pragma once

#include "rigidbody/vek_rbcustomtrianglemeshgeometry.h"
#include "vek_buffer.h"

#include <optional>

namespace vek {

/// Terrain: a regular grid of heights along y, centred on the geometry's origin in x and z.
///
/// Cell (i, j) is split along the diagonal from vertex (i + 1, j) to vertex (i, j + 1) into the triangles
/// with the indices 2 (j xResolution + i) and the one after it. A grid with a resolution below 2 has no
/// surface.
class VEK_API RBHeightFieldGeometry : public RBCustomTriangleMeshGeometry {
    VEK_ITEM(RBHeightFieldGeometry, RBCustomTriangleMeshGeometry, 2014)

public:
    /// As many as triangle indices can tell apart.
    static constexpr unsigned maxVertexCount = 1u << 30;

    RBHeightFieldGeometry();
    /// Loads as `loadGeometry` does. A grid that it refuses is left empty: `getXResolution` is 0.
    /// @{
    RBHeightFieldGeometry(const float* heights, int xResolution, int zResolution, float xSize, float zSize);
    RBHeightFieldGeometry(const double* heights, int xResolution, int zResolution, float xSize, float zSize);
    /// @}

    /// Copies `xResolution` by `zResolution` heights, row by row with x fastest. A grid that cannot be
    /// loaded, such as one of heights spread over a size that is not positive, or a height that is not finite
    /// or lies beyond the `coordinateLimit`, leaves the field empty, with an error message, and gives false.
    /// @{
    bool loadGeometry(const float* heights, int xResolution, int zResolution, float xSize, float zSize);
    bool loadGeometry(const double* heights, int xResolution, int zResolution, float xSize, float zSize);
    /// @}

    const float* getHeightFieldData() const { return m_heights.getData(); }
    unsigned getXResolution() const { return m_xResolution; }
    unsigned getZResolution() const { return m_zResolution; }
    float getXSize() const { return m_xSize; }
    float getZSize() const { return m_zSize; }
    float getMinHeight() const { return m_minHeight; }
    float getMaxHeight() const { return m_maxHeight; }
    bool hasCells() const { return m_xResolution >= 2 && m_zResolution >= 2; }

    /// The box, in the parent space of `frame`, around the grid placed there.
    AABB getBoundsAt(const Frame& frame) const { return frame.transformToParent(getGridBox()).getAABB(); }

    /// The height of the surface at the point's x and z; -FLT_MAX beside the grid.
    float getHeightAtPoint(const Point& point) const;

    /// The normal of the surface at the point's x and z; straight up beside the grid.
    Direction getNormalAtPoint(const Point& point) const;

    /// A box beside the grid gets triangles of the nearest row or column.
    void collectTriangles(const AABB& box, Array<RBTriangle>* triangles, int*,
                          ElementInteraction*) const override;

    /// Appends the crossings in ascending order, with 0 for both integers. True when there is one. A segment
    /// that touches the surface from above or below crosses it once there; one that runs along the surface
    /// crosses it where it comes onto it, or where it leaves it if it starts on it.
    bool getLineIntersections(const Point& from, const Point& to, Array<float>* fractions,
                              Array<Direction>* normals, int*, Array<int>* indices,
                              Array<int>* extraData) const override;

    /// The surface point straight above or below `point`, or on the nearest border for a point beside the
    /// grid, which is never inside. The integers are not written.
    Point getClosestPoint(const Point& point, bool* inside, Direction* normal, int*, int*, int*,
                          ElementInteraction*) const override;

    void serialize(SerializeOutputAdapter* out) override;
    void serialize(SerializeInputAdapter* in) override;

private:
    friend class RBHeightFieldVertexDetector;

    struct CellPoint;

    template <typename Real>
    bool load(const Real* heights, int xResolution, int zResolution, float xSize, float zSize);
    void unload();
    AABB getGridBox() const;
    void announceGrid();
    void publishGrid() const;
    float heightOf(unsigned column, unsigned row) const { return m_heights[row * m_xResolution + column]; }

    /// Takes a point to grid coordinates, in which cells have size 1 and vertex (0, 0) is at x = z = 0.
    Point normalized(const Point& point) const;

    /// These take grid coordinates. A point beside the grid stands for the nearest on its border.
    /// @{
    CellPoint locate(const Point& point) const;

    /// The unit normal of the first or the second triangle of a cell, or none outside the grid.
    std::optional<Direction> getCellNormal(long column, long row, bool second) const;
    unsigned char findFlatFeatures(unsigned column, unsigned row, bool second) const;
    float heightAt(const Point& point) const;
    Direction normalAt(const Point& point) const;
    float deltaheight(const Point& point) const { return point.getY() - heightAt(point); }
    Point clampToGrid(const Point& point) const;
    /// @}

    /// These take grid coordinates too.
    /// @{
    bool isOverGrid(const Point& point) const;
    bool clip(const Point& from, const Point& to, float& entry, float& exit) const;
    bool trace(const Point& from, const Point& to, Array<float>* fractions) const;
    /// @}

    Buffer<float> m_heights;
    float m_reserved = 0; ///< Only passes through snapshots.
    unsigned m_xResolution = 0;
    unsigned m_zResolution = 0;
    float m_xSize = 0;
    float m_zSize = 0;
    float m_minHeight = 0;
    float m_maxHeight = 0;
};

} // namespace vek
