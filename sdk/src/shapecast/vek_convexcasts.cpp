#include "shapecast/vek_convexshapecastcharacterinteraction.h"
#include "shapecast/vek_convexshapecastrbcustomtrianglemeshinteraction.h"
#include "shapecast/vek_convexshapecastrbinteraction.h"

#include "character/vek_bone.h"
#include "character/vek_characterelement.h"
#include "character/vek_charactergeometry.h"
#include "rigidbody/collision/vek_flatsurface.h"
#include "rigidbody/vek_gjkcontext.h"
#include "rigidbody/vek_rbelement.h"
#include "shapecast/vek_boxshapecastelement.h"
#include "shapecast/vek_capsuleshapecastelement.h"
#include "shapecast/vek_casthit.h"
#include "shapecast/vek_sphereshapecastelement.h"

namespace vek {
namespace {

constexpr int maxIterations = 10;
constexpr int maxTriangleIterations = 14;

/// A point of the shape, from which the kernel's search starts.
template <typename Geometry>
Point getStartingHint(const Geometry&) {
    return {};
}

RBConvexPolyhedronGeometry::Support getStartingHint(const RBConvexPolyhedronGeometry& polyhedron) {
    return polyhedron.getVertex(0);
}

/// Within the face, and on a flat edge or vertex, the surface is the triangle's plane, whichever way the
/// kernel's last step turned there, as between the edge of a box and a vertex of level ground: the normal
/// becomes the face's, on the side that the kernel's points to. All is in the mesh's frame.
Direction getSurfaceNormal(const RBTriangle& triangle, const Point& point, const Direction& normal) {
    float s = 0;
    float t = 0;
    triangle.getTriangle().getSquaredDistanceTo(point, &s, &t);
    if (normal.isZero() || !isOnFaceOrFlatFeature(triangle, s, t))
        return normal;
    const Direction face = triangle.getTriangle().getNormal();
    return face.dot(normal) < 0 ? -face : face;
}

} // namespace

template <typename CastElement, typename Geometry>
bool ConvexShapeCastRBInteraction<CastElement, Geometry>::forceCast(float limit, float* length, Point* point,
                                                                    Direction* normal, std::intptr_t* data1,
                                                                    int* data2, int* data3) {
    const auto& shape = getCastElement<CastElement>();
    const auto& target = *static_cast<const RBElement*>(getElement2());
    const auto& geometry = *static_cast<const Geometry*>(target.getGeometry());
    if constexpr (std::is_same_v<Geometry, RBConvexPolyhedronGeometry>) {
        if (geometry.getVertexCount() == 0)
            return false;
    }
    return GjkContext<CastElement, Geometry>::cast(
        getCastDirection(), shape.getGlobalFrame(), target.getGlobalGeometryFrame(), &shape, &geometry,
        Point(), getStartingHint(geometry), maxIterations, limit, length, point, normal, data1, data2, data3);
}

template <typename CastElement>
bool ConvexShapeCastCharacterInteraction<CastElement>::forceCast(float limit, float* length, Point* point,
                                                                 Direction* normal, std::intptr_t* data1,
                                                                 int* data2, int* data3) {
    const auto& shape = getCastElement<CastElement>();
    const Frame start = shape.getGlobalFrame();
    const Frame world;

    std::optional<CastHit> nearest;
    for (const CharacterGeometry* capsule :
         static_cast<const CharacterElement*>(getElement2())->getGeometries()) {
        const Point& inCapsule = capsule->getBone1()->getAbsoluteFrame().getOrigin();
        CastHit hit;
        hit.data = reinterpret_cast<std::intptr_t>(capsule);
        if (GjkContext<CastElement, CharacterGeometry>::cast(getCastDirection(), start, world, &shape,
                                                             capsule, Point(), inCapsule, maxIterations,
                                                             limit, &hit.length, &hit.point, &hit.normal) &&
            (!nearest || hit.length < nearest->length))
            nearest = hit;
    }
    return reportHit(nearest, length, point, normal, data1, data2, data3);
}

template <typename CastElement>
bool ConvexShapeCastRBCustomTriangleMeshInteraction<CastElement>::forceCast(float limit, float* length,
                                                                            Point* point, Direction* normal,
                                                                            std::intptr_t* data1, int* data2,
                                                                            int* data3) {
    const auto& shape = getCastElement<CastElement>();
    const auto& target = *static_cast<const RBElement*>(getElement2());
    const Frame start = shape.getGlobalFrame();
    const Frame meshFrame = target.getGlobalGeometryFrame();

    if (auto* mesh = static_cast<RBCustomTriangleMeshGeometry*>(target.getGeometry());
        mesh != m_triangles.getGeometry())
        m_triangles.setGeometry(mesh);
    constexpr float roomToMove = 1.5f;
    m_triangles.collectTriangles(meshFrame.transformToLocal(shape.getBounds()).getAABB(), roomToMove);

    std::optional<CastHit> nearest;
    const RBTriangle* hitTriangle = nullptr;
    for (unsigned i = 0; i < m_triangles.getTriangleCount(); ++i) {
        const RBTriangle& record = m_triangles.getCachedTriangle(i)->getRBTriangle();
        const Triangle& triangle = record.getTriangle();
        GjkContext<CastElement, Triangle> gjk(start, meshFrame, &shape, &triangle, Point(),
                                              triangle.getVertex(0), maxTriangleIterations, false);
        CastHit hit;
        if (gjk.rayCast(getCastDirection(), &hit.length, &hit.point, &hit.normal, limit) &&
            hit.length < limit) {
            nearest = {hit.length, hit.point, Direction(Vector(hit.normal)), record.getIndex(),
                       record.getExtraData()};
            hitTriangle = &record;
            limit = hit.length;
        }
    }
    if (nearest) {
        nearest->normal = meshFrame.transformToParent(
            getSurfaceNormal(*hitTriangle, meshFrame.transformToLocal(nearest->point),
                             meshFrame.transformToLocal(nearest->normal)));
    }
    return reportHit(nearest, length, point, normal, data1, data2, data3);
}

template class ConvexShapeCastRBInteraction<SphereShapeCastElement, RBSphereGeometry>;
template class ConvexShapeCastRBInteraction<SphereShapeCastElement, RBCapsuleGeometry>;
template class ConvexShapeCastRBInteraction<SphereShapeCastElement, RBBoxGeometry>;
template class ConvexShapeCastRBInteraction<SphereShapeCastElement, RBConvexPolyhedronGeometry>;
template class ConvexShapeCastRBCustomTriangleMeshInteraction<SphereShapeCastElement>;
template class ConvexShapeCastCharacterInteraction<SphereShapeCastElement>;

template class ConvexShapeCastRBInteraction<CapsuleShapeCastElement, RBSphereGeometry>;
template class ConvexShapeCastRBInteraction<CapsuleShapeCastElement, RBCapsuleGeometry>;
template class ConvexShapeCastRBInteraction<CapsuleShapeCastElement, RBBoxGeometry>;
template class ConvexShapeCastRBInteraction<CapsuleShapeCastElement, RBConvexPolyhedronGeometry>;
template class ConvexShapeCastRBCustomTriangleMeshInteraction<CapsuleShapeCastElement>;
template class ConvexShapeCastCharacterInteraction<CapsuleShapeCastElement>;

template class ConvexShapeCastRBInteraction<BoxShapeCastElement, RBSphereGeometry>;
template class ConvexShapeCastRBInteraction<BoxShapeCastElement, RBCapsuleGeometry>;
template class ConvexShapeCastRBInteraction<BoxShapeCastElement, RBBoxGeometry>;
template class ConvexShapeCastRBInteraction<BoxShapeCastElement, RBConvexPolyhedronGeometry>;
template class ConvexShapeCastRBCustomTriangleMeshInteraction<BoxShapeCastElement>;
template class ConvexShapeCastCharacterInteraction<BoxShapeCastElement>;

} // namespace vek
