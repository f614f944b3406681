#pragma once

#include "vek_direction.h"
#include "vek_memorymanager.h"
#include "vek_point.h"
#include "vek_vector.h"

#include <cmath>

namespace vek {

class Matrix;

/// The points p with n·p + d = 0, for a unit normal n.
///
/// Input that defines no normal gives the invalid plane, whose four values are all 0.
class VEK_API Plane {
    VEK_ALLOCATED(Plane)

public:
    /// The plane z = 0, facing +z.
    Plane() = default;

    /// From the normal's x, y, z and d, which are scaled together until the normal has unit length.
    Plane(float x, float y, float z, float d) : m_x(x), m_y(y), m_z(z), m_d(d) { normalize(); }
    explicit Plane(const float* values) : Plane(values[0], values[1], values[2], values[3]) {}

    Plane(const Point& point, const Vector& normal)
        : Plane(normal.getX(), normal.getY(), normal.getZ(), -normal.dot(point)) {}

    /// These two take the normal as it is, without normalizing it again.
    Plane(const Point& point, const Direction& normal) : Plane(normal, -normal.dot(point)) {}
    Plane(const Direction& normal, float d)
        : m_x(normal.getX()), m_y(normal.getY()), m_z(normal.getZ()), m_d(d) {
        if (normal.isZero())
            setInvalid();
    }

    /// Faces the side from which the three points run counter-clockwise.
    Plane(const Point& a, const Point& b, const Point& c) : Plane(a, (b - a).cross(c - a)) {}

    /// The least-squares plane through three or more points. It may face either way.
    Plane(const Point* points, int count);

    Direction getNormal() const { return Direction(m_x, m_y, m_z, true); }
    float getD() const { return m_d; }

    /// The point of the plane that is nearest to (0, 0, 0).
    Point getPoint() const { return Point(-m_d * m_x, -m_d * m_y, -m_d * m_z); }

    /// The signed distance, positive on the side that the plane faces.
    float getNormalProjection(float x, float y, float z) const { return m_x * x + m_y * y + m_z * z + m_d; }
    float getNormalProjection(const Point& point) const {
        return getNormalProjection(point.getX(), point.getY(), point.getZ());
    }

    float getDistanceTo(float x, float y, float z) const { return std::abs(getNormalProjection(x, y, z)); }
    float getDistanceTo(const Point& point) const { return std::abs(getNormalProjection(point)); }

    /// Whether the points lie strictly on opposite sides.
    bool intersectsLine(const Point& a, const Point& b) const {
        return getNormalProjection(a) * getNormalProjection(b) < 0.0f;
    }

    /// Finds where the infinite line `from + t·(to − from)` crosses the plane. For a parallel line it returns
    /// false and leaves `t` alone. `t` may be null.
    bool getLineIntersection(const Point& from, Point to, float* t) const;

    /// These compare component by component; planes that face opposite ways are not parallel.
    bool isParallellTo(const Plane& other) const {
        return m_x == other.m_x && m_y == other.m_y && m_z == other.m_z;
    }
    bool isEpsilonParallellTo(const Plane& other, float tolerance) const;
    bool epsilonEquals(const Plane& other, float tolerance) const;
    bool operator==(const Plane& other) const = default;

    bool isValid() const { return m_x != 0.0f || m_y != 0.0f || m_z != 0.0f || m_d != 0.0f; }
    void setInvalid() { m_x = m_y = m_z = m_d = 0.0f; }

    /// The same plane, facing the other way.
    Plane operator-() const { return Plane(-m_x, -m_y, -m_z, -m_d); }

protected:
    void normalize();

    /// The eigenvectors of a symmetric matrix as columns, ordered by falling eigenvalue. On failure it
    /// returns the identity and leaves `eigenvalues` alone.
    static Matrix solveEigen3(Matrix symmetric, Point& eigenvalues);

private:
    float m_x = 0.0f;
    float m_y = 0.0f;
    float m_z = 1.0f;
    float m_d = 0.0f;
};

} // namespace vek
