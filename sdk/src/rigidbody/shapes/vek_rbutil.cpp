/*
 * Derives a body's inertia tensor from the box around its shapes, and scales shapes in place. For
 * the tensor, `ShapeBounds` gathers points of each element in body space, and `solidBoxTensor`
 * treats the resulting box as solid and uniform. Scaling runs from body to element to geometry,
 * with an optional set passed down so that a geometry shared by several elements is scaled once.
 */
#include "rigidbody/vek_rbutil.h"

#include "debug/vek_settingcheck.h"
#include "rigidbody/vek_rbboxgeometry.h"
#include "rigidbody/vek_rbcapsulegeometry.h"
#include "rigidbody/vek_rbelement.h"
#include "rigidbody/vek_rbheightfieldgeometry.h"
#include "rigidbody/vek_rbspheregeometry.h"
#include "rigidbody/vek_rbtrianglemeshgeometry.h"
#include "vek_elementid.h"
#include "vek_pointbounds.h"

#include <limits>

namespace vek {
namespace {

/// The box, in body space, around the shapes of a body's elements.
class ShapeBounds {
public:
    void include(const RBElement& element) {
        const RBGeometry* geometry = element.getGeometry();
        const Frame frame = element.getLocalGeometryFrame();
        if (!geometry)
            return;

        // The element id alone decides the cast, so it must agree with the class of the geometry.
        // Boxes are measured through their vertices, like any convex polyhedron. Other kinds of
        // element add nothing to the bounds.
        switch (element.getElementId()) {
        case ElementId::Sphere:
            return includeBall(frame.getOrigin(),
                               static_cast<const RBSphereGeometry*>(geometry)->getRadius());
        case ElementId::Capsule:
            return include(*static_cast<const RBCapsuleGeometry*>(geometry), frame);
        case ElementId::ConvexPolyhedron:
        case ElementId::Box:
            return include(*static_cast<const RBConvexPolyhedronGeometry*>(geometry), frame);
        case ElementId::TriangleMesh:
            return include(*static_cast<const RBTriangleMeshGeometry*>(geometry), frame);
        case ElementId::HeightField:
            return include(*static_cast<const RBHeightFieldGeometry*>(geometry), frame);
        default:
            return;
        }
    }

    Vector getSize() const { return m_bounds.getSize(); }

private:
    // Two opposite corners are enough for an axis-aligned box: centre (1, 0, 0) and radius 2 give
    // (-1, -2, -2) and (3, 2, 2). A ball needs no rotation, only its centre in body space.
    void includeBall(const Point& centre, float radius) {
        const Vector reach(radius, radius, radius);
        m_bounds.include(centre - reach);
        m_bounds.include(centre + reach);
    }

    // The extent runs from the middle of the capsule to the centre of one end cap, so balls at
    // both ends bound the whole shape.
    void include(const RBCapsuleGeometry& capsule, const Frame& frame) {
        includeBall(frame.transformToParent(Point(capsule.getExtent())), capsule.getRadius());
        includeBall(frame.transformToParent(Point(-capsule.getExtent())), capsule.getRadius());
    }

    void include(const RBConvexPolyhedronGeometry& polyhedron, const Frame& frame) {
        for (const RBConvexPolyhedronGeometry::Vertex& vertex : polyhedron.getVertices())
            m_bounds.include(vertex.getPoint(frame));
    }

    void include(const RBTriangleMeshGeometry& mesh, const Frame& frame) {
        for (unsigned i = 0; i < mesh.getVertexCount(); ++i)
            m_bounds.include(frame.transformToParent(mesh.getVertex(i)));
    }

    void include(const RBHeightFieldGeometry& field, const Frame& frame) {
        if (!field.hasCells())
            return;
        // Centres the grid on the origin: with 5 vertices over a size of 8, vertex 0 lies at -4,
        // vertex 1 at -2 and vertex 4 at 4. The resolution must be at least 2, because one less is
        // the divisor.
        const auto position = [](unsigned vertex, unsigned resolution, float size) {
            return (static_cast<float>(vertex) / static_cast<float>(resolution - 1) - 0.5f) * size;
        };
        const float* height = field.getHeightFieldData();
        // Heights are stored with x running fastest, so the loops must stay nested this way for
        // `height` to keep in step.
        for (unsigned j = 0; j < field.getZResolution(); ++j) {
            const float z = position(j, field.getZResolution(), field.getZSize());
            for (unsigned i = 0; i < field.getXResolution(); ++i) {
                const float x = position(i, field.getXResolution(), field.getXSize());
                m_bounds.include(frame.transformToParent(Point(x, *height++, z)));
            }
        }
    }

    PointBounds m_bounds;
};

/// False for the side of a box around nothing, and for one at either end of the range of floats.
bool isMeasurable(float side) {
    return side >= 0 && side < maxFloat && side != std::numeric_limits<float>::min();
}

// Each moment is mass / 12 times the squares of the two sides across its axis. Size (2, 4, 6) and
// mass 12 give 52, 40 and 20. One side that is not measurable yields the default tensor.
InertiaTensor solidBoxTensor(const Vector& size, float mass) {
    constexpr float twelfth = 1.0f / 12;
    if (!isMeasurable(size.getX()) || !isMeasurable(size.getY()) || !isMeasurable(size.getZ()))
        return InertiaTensor();
    const auto moment = [&](int a, int b) { return (square(size[a]) + square(size[b])) * mass * twelfth; };
    return InertiaTensor(moment(1, 2), moment(0, 2), moment(0, 1));
}

void scaleHeightField(RBHeightFieldGeometry& field, float factor) {
    // Reloading the grid at no size or a negative one would empty it.
    if (!acceptsSetting(factor, SettingRange::Positive, "RBUtil::scale"))
        return;
    // The scaled heights go into a buffer of their own, since the field's data is still being read
    // and `loadGeometry` then replaces the grid.
    Buffer<float> heights(field.getXResolution() * field.getZResolution(), "Undefined");
    for (unsigned i = 0; i < heights.getCount(); ++i)
        heights[i] = field.getHeightFieldData()[i] * factor;
    field.loadGeometry(heights.getData(), static_cast<int>(field.getXResolution()),
                       static_cast<int>(field.getZResolution()), factor * field.getXSize(),
                       factor * field.getZSize());
}

} // namespace

// Uses the mass the body has now, so call it again after changing the mass or the shapes. Elements
// that are not `RBElement`s are passed over.
void RBUtil::computeInertiaTensor(RigidBody* body) {
    ShapeBounds bounds;
    for (const Element* element : body->getElements()) {
        if (const RBElement* shape = itemCast<RBElement>(element))
            bounds.include(*shape);
    }
    body->setInertiaTensor(solidBoxTensor(bounds.getSize(), body->getMass()));
}

// Without a set, a geometry is scaled on every call: a sphere of radius 1 shared by two elements
// ends at 4 for a factor of 2, but at 2 with a set. Use one set for a whole operation and a fresh
// one for the next, or geometries already listed are skipped.
void RBUtil::scale(RBGeometry* geometry, float factor, Set<RBGeometry*>* scaled) {
    if (!geometry || (scaled && !scaled->insert(geometry)))
        return;

    switch (geometry->getClassID()) {
    case RBSphereGeometry::classID(): {
        auto* sphere = static_cast<RBSphereGeometry*>(geometry);
        return sphere->setRadius(factor * sphere->getRadius());
    }
    case RBCapsuleGeometry::classID(): {
        auto* capsule = static_cast<RBCapsuleGeometry*>(geometry);
        capsule->setRadius(factor * capsule->getRadius());
        return capsule->setExtent(capsule->getExtent() * factor);
    }
    case RBBoxGeometry::classID(): {
        auto* box = static_cast<RBBoxGeometry*>(geometry);
        return box->setCorner(box->getCorner() * factor);
    }
    case RBHeightFieldGeometry::classID():
        return scaleHeightField(*static_cast<RBHeightFieldGeometry*>(geometry), factor);
    case RBConvexPolyhedronGeometry::classID():
        return static_cast<RBConvexPolyhedronGeometry*>(geometry)->scale(factor);
    case RBTriangleMeshGeometry::classID():
        return static_cast<RBTriangleMeshGeometry*>(geometry)->scaleVertices(factor);
    }
}

// The offset grows with the shape, so that the parts of a body keep their arrangement; the
// rotation stays. This happens for each element, even if its shared geometry was scaled before.
void RBUtil::scale(RBElement* element, float factor, Set<RBGeometry*>* scaled) {
    Frame frame = element->getLocalGeometryFrame();
    frame.setOrigin(frame.getOrigin() * factor);
    element->setLocalGeometryFrame(frame);
    scale(element->getGeometry(), factor, scaled);
}

// Does not itself adjust the mass or the inertia tensor; `computeInertiaTensor` can follow.
void RBUtil::scale(RigidBody* body, float factor, Set<RBGeometry*>* scaled) {
    for (Element* element : body->getElements()) {
        if (RBElement* shape = itemCast<RBElement>(element))
            scale(shape, factor, scaled);
    }
}

} // namespace vek
