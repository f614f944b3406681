#pragma once

#include "rigidbody/vek_rbmultiplecontactcollisiondetector.h"

#include <cstdint>

namespace vek {

class OBB;

/// Collides two boxes by the separating-axis test, whether or not either is dynamic.
///
/// Along a face normal, the deepest corner, edge or face of the other box is cut to that face and gives up to
/// eight contacts; a lone corner beside the face gives none. Crossed edges give one. The elements change
/// places whenever needed for element 1 to own the face.
class VEK_API RBBoxDetector : public RBMultipleContactCollisionDetector {
    VEK_ITEM(RBBoxDetector, RBMultipleContactCollisionDetector, 2061)

public:
    RBBoxDetector() { announce(); }

    void onInsert() override;
    void onInteract(float dt) override;

protected:
    /// The first axis found to separate the boxes, or else that of the least penetration. 1 to 3 are the axes
    /// of `a`, 4 to 6 those of `b`, and 7 + 3j + i is axis i of `a` crossed with axis j of `b`.
    int findSeparatingAxis(const OBB& a, const OBB& b) const;

    /// The point midway between two lines where they come closest; `point1` if they are nearly parallel. The
    /// directions are of unit length.
    static Point intersect(const Point& point1, const Vector& direction1, const Point& point2,
                           const Vector& direction2);

    /// The squared distance between the same lines, and in `s` and `t` how far along each it is reached. If
    /// they are nearly parallel, or that is beyond either extent, it writes nothing and returns `maxFloat`.
    static float minDistSqr(const Point& point1, const Vector& direction1, const Point& point2,
                            const Vector& direction2, float extent1, float extent2, float* s, float* t);

private:
    /// The frames of geometry 1 in the world and of geometry 2 in geometry 1, in the form that the test works
    /// with.
    struct Placement;

    void detect(float dt);
    void collideWithFace(const Placement& placement, float dt);
    void collideEdges(const Frame& frame1, const Frame& frame2In1, float dt);
    float getMargin(const Vector& normal, float dt) const;

    /// The axis of the last test, which the next one tries early; 0 before the first.
    std::int16_t m_lastAxis = 0;

    /// Whether the elements are in the reverse of their first order.
    bool m_exchanged = false;
};

} // namespace vek
