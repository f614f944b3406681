#include "character/vek_charactergeometry.h"

#include "character/vek_character.h"
#include "vek_remotedebug.h"

#include <cmath>
#include <utility>

namespace vek {
namespace {

/// The pieces of a capsule's surface, in the order in which their intersections are reported.
enum class Piece { Cylinder, EndCap, StartCap };

/// The stretch of a line that lies within a capsule, gathered from points of the capsule on that line.
struct Chord {
    struct Crossing {
        float t;
        Piece piece;
    };

    void include(float t, Piece piece) {
        if (t < entry.t)
            entry = {t, piece};
        if (t > exit.t)
            exit = {t, piece};
    }

    Crossing entry{maxFloat, Piece::Cylinder};
    Crossing exit{-maxFloat, Piece::Cylinder};
};

/// The equation |offset + t·direction| = radius.
class RadiusEquation {
public:
    RadiusEquation(const Vector& offset, const Vector& direction, float radius)
        : m_a(direction.getLengthSquared()),
          m_b(offset.dot(direction)),
          m_discriminant(square(m_b) - m_a * (offset.getLengthSquared() - square(radius))) {}

    float getDiscriminant() const { return m_discriminant; }

    template <typename Visitor>
    void forEachRoot(Visitor visit) const {
        if (m_a > 0 && m_discriminant >= 0) {
            const float spread = std::sqrt(m_discriminant);
            visit((-m_b - spread) / m_a);
            visit((-m_b + spread) / m_a);
        }
    }

private:
    float m_a;
    float m_b;
    float m_discriminant;
};

} // namespace

CharacterGeometry::CharacterGeometry(Bone* bone1, Bone* bone2, float radius, unsigned collisionGroupMask)
    : m_bone1(bone1), m_bone2(bone2), m_radius(radius), m_collisionGroupMask(collisionGroupMask) {
    RemoteDebug::createObject(this, DebugObjectType::Generic, "CharacterGeometry");
    VEK_PUBLISH(this, "Radius", m_radius);
    VEK_PUBLISH(this, "Bone 1", m_bone1);
    VEK_PUBLISH(this, "Bone 2", m_bone2);
}

CharacterGeometry::~CharacterGeometry() {
    RemoteDebug::removeObject(this);
}

void CharacterGeometry::setRadius(float radius) {
    VEK_REPUBLISH(this, "Radius", radius);
    m_radius = radius;
    if (Character* character = m_bone1->getCharacter())
        character->invalidateBounds();
}

Point CharacterGeometry::getAxisPointNear(const Point& point) const {
    const Vector axis = getVector();
    const float along = axis.dot(point - getStart());
    if (along <= 0)
        return getStart();
    const float lengthSquared = axis.getLengthSquared();
    return along < lengthSquared ? getStart() + axis * (along / lengthSquared) : getEnd();
}

Point CharacterGeometry::getClosestPoint(const Point& point, bool* inside, Vector* normal, int*, int*,
                                         ElementInteraction*) const {
    const Point onAxis = getAxisPointNear(point);
    const Direction away(point - onAxis);
    const Vector outwards = away.isZero() ? Direction(getVector()).getPerpendicular() : away;
    if (inside)
        *inside = away.getOriginalLength() < m_radius;
    if (normal)
        *normal = outwards;
    return onAxis + outwards * m_radius;
}

// The capsule is convex and the union of a cylinder and two spheres, so the line enters it at the least of
// their intersections and leaves at the greatest. Unlike cutting the spheres down to caps, this leaves no
// seam for rounding to open.
int CharacterGeometry::findIntersections(const Point& origin, const Vector& direction, float* t) const {
    const Direction axis(getVector());
    const Vector offset = origin - getStart();
    const RadiusEquation cylinder(axis.getPerpendicularProjection(offset),
                                  axis.getPerpendicularProjection(direction), m_radius);
    if (cylinder.getDiscriminant() < 0)
        return 0;

    Chord chord;
    cylinder.forEachRoot([&](float root) {
        const float along = axis.dot(offset + direction * root);
        if (along >= 0 && along <= axis.getOriginalLength())
            chord.include(root, Piece::Cylinder);
    });
    if (chord.entry.t == chord.exit.t && cylinder.getDiscriminant() == 0) {
        t[0] = chord.entry.t;
        return 1;
    }

    for (const Piece cap : {Piece::EndCap, Piece::StartCap}) {
        const RadiusEquation sphere(cap == Piece::EndCap ? origin - getEnd() : offset, direction, m_radius);
        sphere.forEachRoot([&](float root) { chord.include(root, cap); });
    }
    if (!(chord.entry.t < chord.exit.t))
        return 0;

    t[0] = chord.entry.t;
    t[1] = chord.exit.t;
    if (chord.exit.piece < chord.entry.piece)
        std::swap(t[0], t[1]);
    return 2;
}

} // namespace vek
