#pragma once

#include "rigidbody/vek_rbconvexpolyhedronelement.h"
#include "rigidbody/vek_rbheightfieldelement.h"
#include "rigidbody/vek_rbtrianglemeshelement.h"
#include "support/world.h"

#include <vector>

namespace vek::test {

/// A polyhedron in the shape of a box around `centre`.
inline RBConvexPolyhedronGeometry* addBoxPolyhedron(World& world, const Vector& halfExtents,
                                                    const Point& centre = {}) {
    std::vector<Point> corners;
    for (int i = 0; i < 8; ++i)
        corners.push_back(centre + halfExtents.multiplyComponentWise(
                                       Vector(i & 1 ? 1 : -1, i & 2 ? 1 : -1, i & 4 ? 1 : -1)));
    const int faces[] = {0, 4, 6, 2, -1, 1, 3, 7, 5, -1, 0, 1, 5, 4, -1,
                         2, 6, 7, 3, -1, 0, 2, 3, 1, -1, 4, 5, 7, 6, -1};
    return world.add<RBConvexPolyhedronGeometry>(corners.data(), 8u, faces, unsigned{std::size(faces)});
}

/// A body whose shape is a box, but which collides as any polyhedron does.
inline RigidBody* addPolyhedron(World& world, const World::Pose& pose, const Vector& halfExtents,
                                float mass = 1) {
    return world.addShape<RBConvexPolyhedronElement>(pose, addBoxPolyhedron(world, halfExtents), mass,
                                                     World::boxInertia(halfExtents, mass));
}

using HeightFunction = std::function<float(float x, float z)>;

inline float level(float, float) {
    return 0;
}

/// The vertices of `cells` by `cells` squares that cover `size` by `size` around the origin, with x fastest.
inline std::vector<Point> gridPoints(int cells, float size, const HeightFunction& height) {
    std::vector<Point> points;
    for (int row = 0; row <= cells; ++row) {
        for (int column = 0; column <= cells; ++column) {
            const float x = size * (static_cast<float>(column) / cells - 0.5f);
            const float z = size * (static_cast<float>(row) / cells - 0.5f);
            points.emplace_back(x, height(x, z), z);
        }
    }
    return points;
}

inline void loadGrid(RBHeightFieldGeometry& field, int cells, float size, const HeightFunction& height) {
    std::vector<float> heights;
    for (const Point& point : gridPoints(cells, size, height))
        heights.push_back(point.getY());
    field.loadGeometry(heights.data(), cells + 1, cells + 1, size, size);
}

/// With `isSoup`, every triangle has vertices of its own, as meshes exported with a normal per face do.
inline void loadGrid(RBTriangleMeshGeometry& mesh, int cells, float size, const HeightFunction& height,
                     bool isSoup = false) {
    std::vector<int> indices;
    for (int row = 0; row < cells; ++row) {
        for (int column = 0; column < cells; ++column) {
            const int near = row * (cells + 1) + column;
            const int far = near + cells + 1;
            indices.insert(indices.end(), {near, far, near + 1, near + 1, far, far + 1});
        }
    }
    std::vector<Point> points = gridPoints(cells, size, height);
    if (isSoup) {
        std::vector<Point> corners;
        for (int& index : indices) {
            corners.push_back(points[static_cast<std::size_t>(index)]);
            index = static_cast<int>(corners.size()) - 1;
        }
        points = std::move(corners);
    }
    mesh.loadGeometry(points.data(), static_cast<unsigned>(points.size()), indices.data(),
                      static_cast<unsigned>(indices.size() / 3));
}

/// The kinds of ground that are made of triangles.
inline constexpr ElementId triangleSources[] = {ElementId::HeightField, ElementId::TriangleMesh,
                                                ElementId::CustomTriangleMesh};

/// A static body of one of the `triangleSources`, around the origin.
inline RigidBody* addTerrain(World& world, ElementId kind, int cells = 4, float size = 20,
                             const HeightFunction& height = level) {
    if (kind == ElementId::HeightField) {
        auto* field = world.add<RBHeightFieldGeometry>();
        loadGrid(*field, cells, size, height);
        return world.addShape<RBHeightFieldElement>(Point(), field);
    }
    auto* mesh = world.add<RBTriangleMeshGeometry>();
    loadGrid(*mesh, cells, size, height);
    return kind == ElementId::TriangleMesh ? world.addShape<RBTriangleMeshElement>(Point(), mesh)
                                           : world.addShape<RBCustomTriangleMeshElement>(Point(), mesh);
}

} // namespace vek::test
