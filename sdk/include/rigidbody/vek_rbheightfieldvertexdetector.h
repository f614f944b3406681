#pragma once

#include "rigidbody/vek_rbmultiplecontactcollisiondetector.h"

#include <span>

namespace vek {

class RBHeightFieldGeometry;

/// What the box and the polyhedron detectors for height fields share: each vertex of element 1 is tested
/// against the triangle straight below it. Vertices beside the grid have no contact, and a peak can enter a
/// face unnoticed. It runs even when neither body is dynamic.
///
/// Points are in cell coordinates (u, y, v), in which grid vertex (i, j) lies at u = i, v = j and heights are
/// not scaled. Vectors are along the field's axes, and not scaled at all. Whatever can make a contact
/// requires a module and the `update` of this step.
class VEK_API RBHeightFieldVertexDetector : public RBMultipleContactCollisionDetector {
public:
    void onInsert() override;

protected:
    /// How the two faces at a grid edge lean along x (axis 0) or z (axis 2): the height that each loses over
    /// one cell. The names hold on a ridge; in a valley the least is the greater. Where a face is missing, at
    /// the border of the grid, its bound is infinite.
    struct Crease {
        int axis;
        float leastFall;
        float greatestFall;
    };

    RBHeightFieldVertexDetector() = default;

    /// Whether there is a module, and a field with cells.
    bool hasSurface() const;

    /// The size of a cell along x and z, with 1 for y.
    Vector getCellSize() const;

    /// Follows the field to where it is now. The result takes element 1's points to cell coordinates; it
    /// scales, so it has no `transformToLocal`.
    Frame update();

    /// The collision epsilon, plus how far body 1 will sink along the field's y axis in this step.
    float getMargin(float dt) const;

    /// Makes a contact if the point is over the grid and less than `margin` above it.
    void handlePoint(const Point& point, float margin);

    /// `normal` points out of the field and has any length. `gap` is measured along the field's y axis.
    void addContactPoint(const Point& point, const Vector& normal, float gap, float margin);

    /// @name Edge tracing
    /// For derived classes that also want contacts between their edges and those of the grid. They set
    /// `m_edgeDirection` before each `handleEdge`.
    /// @{

    /// Whether the point is over the grid, or at most one cell beyond its last lines.
    bool clip(const Point& point) const;

    /// Cuts a segment down to its part over the grid. False when it has none.
    bool clip(Point& start, Point& end) const;

    /// Hands each grid line and cell diagonal that a segment crosses to its intercept. A segment parallel to
    /// any of them is ignored.
    void handleEdge(const Point& a, const Point& b, float margin);

    /// A crossing at the height `y` makes a contact if it is less than `margin` above the grid edge, and not
    /// above both of its ends. They are at (i, j + t), at (i + t, j), and at (i + a, j + b) on a diagonal.
    void uintercept(int i, int j, float t, float y, float margin);
    void vintercept(int i, int j, float t, float y, float margin);
    void dintercept(int i, int j, float a, float b, float y, float margin);

    Vector m_edgeDirection;
    /// @}

private:
    struct GridEdge;

    /// Adjusts the upward normal of an edge contact to the faces at that edge. False drops the contact.
    virtual bool fitToCreases(Vector& /*normal*/, std::span<const Crease> /*creases*/) const { return true; }

    const RBHeightFieldGeometry& getField() const;
    void crossStrip(const Point& from, const Point& to, int minorAxis, float margin);
    void crossLine(int axis, int line, const Point& point, float margin);
    void crossDiagonal(int diagonal, const Point& point, float margin);
    void interceptLine(int axis, int line, int cell, float t, float y, float margin);
    void intercept(const GridEdge& edge, float fraction, const Point& point, std::span<const Crease> creases,
                   float margin);

    /// The field's world frame, with its origin at grid vertex (0, 0).
    Frame m_gridFrame;
};

} // namespace vek
