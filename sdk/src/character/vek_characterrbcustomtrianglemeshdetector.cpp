/*
 * Collides capsules with a triangle mesh through tracks, each of which pairs one capsule with its
 * own triangle contact manager and remembers the axis and radius last used. In a step, tracks are
 * matched to the capsules, the capsules are run over the triangles near them, contacts of capsules
 * behind a piercing are cleared, and the rest are handed over. The managers carry state from step
 * to step, so changes they cannot notice, such as a swapped geometry or a jump, have to be
 * signalled to them.
 */
#include "character/vek_characterrbcustomtrianglemeshdetector.h"

#include "vek_profiler.h"

#include <cmath>

namespace vek {
namespace {

constexpr unsigned contactsPerPatch = 2;

/// An axis that is nearer than this to a triangle meets it.
constexpr float piercingDistance = 0.0001f;

/// How far any point of one segment is, at most, from its counterpart on the other.
float getLargestShift(const LineSegment& from, const LineSegment& to) {
    // Counterparts share one parameter along their segments, so the shift between them is largest
    // at one of the ends: ends that moved 0.1 and 0.3 give 0.3.
    return std::sqrt(std::max(from.getOrigin().getSquaredDistanceTo(to.getOrigin()),
                              from.getEndPoint().getSquaredDistanceTo(to.getEndPoint())));
}

} // namespace

CharacterRBCustomTriangleMeshDetector::CharacterRBCustomTriangleMeshDetector() {
    RemoteDebug::createObject(this, DebugObjectType::Generic, className());
}

void CharacterRBCustomTriangleMeshDetector::onRemove() {
    CharacterRBCollisionDetector::onRemove();
    clear();
}

void CharacterRBCustomTriangleMeshDetector::onDeactivate() {
    CharacterRBCollisionDetector::onDeactivate();
    if (flushesOnDeactivation()) {
        clear();
        m_tracks.shrink();
    }
}

void CharacterRBCustomTriangleMeshDetector::onInteract(float dt) {
    const ProfilerScope scope(ProfilerTask::CharacterTriangleCollision);
    CharacterRBCollisionDetector::onInteract(dt);
    if (!getModule()) {
        clear();
        return;
    }

    // The order matters. testCapsule indexes the tracks, so they must match first; `pierces` must
    // be settled for every capsule before any is released; and cleared contacts must be gone
    // before the handover.
    matchTracksToCapsules();
    const Frame frame = getRBElement()->getGlobalGeometryFrame();
    forEachCapsule(dt, [&](const Capsule& capsule) { testCapsule(capsule, frame, dt); });
    releaseCapsulesBeyondPiercings();
    handOverContacts();
}

/// Drops all but the first `count`.
void CharacterRBCustomTriangleMeshDetector::keepTracks(unsigned count) {
    if (count >= m_tracks.getCount())
        return;
    for (unsigned index = count; index < m_tracks.getCount(); ++index) {
        // The manager is taken off the debugger and emptied while it still exists, because its
        // track owns it.
        RBTriangleContactManager* const manager = m_tracks[index].manager.get();
        RemoteDebug::removeChild(this, manager);
        manager->clear();
    }
    m_tracks.truncate(count);
}

void CharacterRBCustomTriangleMeshDetector::matchTracksToCapsules() {
    const Array<CharacterGeometry*>& capsules = getCharacterElement()->getGeometries();
    // After trimming and appending there is one track per capsule, at the same index. testCapsule
    // relies on this when it looks up a track by capsule.index.
    keepTracks(capsules.getCount());
    while (m_tracks.getCount() < capsules.getCount()) {
        Track track;
        track.manager.reset(VEK_NEW RBTriangleContactManager(this));
        RemoteDebug::addChild(this, track.manager.get());
        track.manager->setElement(getRBElement());
        track.manager->getContactManager()->setMaximumContactCount(contactsPerPatch);
        m_tracks.append(std::move(track));
    }

    for (unsigned index = 0; index < capsules.getCount(); ++index) {
        Track& track = m_tracks[index];
        const RigidBody* const carrier = capsules[index]->getRigidBody();
        // Contacts belong to one geometry on one body. If a geometry leaves the middle of the
        // list, later ones move down an index and would inherit the contacts of their neighbours.
        if (track.geometry != capsules[index] || track.carrier != carrier)
            track.manager->clear();
        track.geometry = capsules[index];
        track.carrier = carrier;
        track.pierces = false;
    }
}

void CharacterRBCustomTriangleMeshDetector::testCapsule(const Capsule& capsule, const Frame& frame,
                                                        float dt) {
    Track& track = m_tracks[capsule.index];
    RBTriangleContactManager& manager = *track.manager;
    const LineSegment axis(frame.transformToLocal(capsule.start), frame.transformToLocal(capsule.end));
    // At a speed of 3 and a dt of 0.01, the motion is 0.03 long, and `movement` is that plus the
    // capsule's epsilon. Everything here is in the mesh's frame.
    const Vector motion = frame.transformToLocal(track.carrier->getVelocity()) * dt;
    const float movement = motion.getLength() + capsule.epsilon;

    // The manager skips the triangles that `movement` cannot have brought near, and that knows nothing of
    // rotation, animation, a moving mesh or a jump.
    if (getLargestShift(track.axis, axis) > movement || track.radius != capsule.radius)
        manager.voidTriangleDistances();
    track.axis = axis;
    track.radius = capsule.radius;

    // The box covers the axis and its whole sweep. In one dimension, an axis from 0 to 2 that
    // moves by 1 gives centre 1.5 and half-extent 1.5, which spans 0 to 3; the radius is added
    // afterwards.
    AABB box(axis.getPointAt(0.5f) + motion * 0.5f, (axis.getExtent().abs() + motion.abs()) * 0.5f);
    box.enlarge(capsule.radius);
    manager.begin(box, movement);
    while (const RBCachedTriangle* cached = manager.getNextTriangle())
        testTriangle(capsule, frame, cached->getRBTriangle().getTriangle(), capsule.getReach(movement));
    manager.finish(dt);
}

/// The triangle is in the mesh's frame.
void CharacterRBCustomTriangleMeshDetector::testTriangle(const Capsule& capsule, const Frame& frame,
                                                         const Triangle& triangle, float reach) {
    const Track& track = m_tracks[capsule.index];
    const LineSegment& axis = track.axis;
    float along = 0;
    float s = 0;
    float t = 0;
    // An axis without length is treated as a point. `along` then stays 0, and that still gives the
    // right point on the axis.
    const float distance = std::sqrt(axis.getExtent().getLengthSquared() > 0
                                         ? triangle.getSquaredDistanceTo(axis, &along, &s, &t)
                                         : triangle.getSquaredDistanceTo(axis.getOrigin(), &s, &t));
    const Point onTriangle = triangle.getPointAt(s, t);

    // The strict tests on `s` and `t` accept only crossings within the face, not on its rim.
    if (distance < piercingDistance && s > 0 && t > 0 && s + t < 1) {
        const Direction faceNormal = triangle.getNormal();
        const float startHeight = faceNormal.dot(axis.getOrigin() - triangle.getOrigin());
        const float endHeight = faceNormal.dot(axis.getEndPoint() - triangle.getOrigin());
        // The ends must lie on opposite sides: heights 0.3 and -0.2 have a negative product. An
        // end exactly in the plane gives 0 and is handled as an ordinary contact.
        if (startHeight * endHeight < 0) {
            reportPiercing(capsule, frame.transformToParent(onTriangle), frame.transformToParent(faceNormal),
                           startHeight);
            return;
        }
    }

    // Triangles beyond reach are reported as well, since the manager needs their distances to
    // decide what it may skip later.
    track.manager->reportClosestFeature(s, t, distance - capsule.radius);
    if (distance > reach)
        return;
    const Point onAxis = axis.getPointAt(along);
    // Where axis and triangle meet, their difference gives no normal, so no contact is made.
    if (const Direction away(onAxis - onTriangle); !away.isZero()) {
        const Direction normal = frame.transformToParent(away);
        track.manager->reportContact(frame.transformToParent(onTriangle),
                                     frame.transformToParent(onAxis) - normal * capsule.radius, normal,
                                     capsule.geometry->getRigidBody(), getCharacter()->getMaterial());
    }
}

/// `startHeight` is that of the capsule's start above the triangle, along its `normal`.
void CharacterRBCustomTriangleMeshDetector::reportPiercing(const Capsule& capsule, const Point& crossing,
                                                           Direction normal, float startHeight) {
    // The side where the limb comes from counts as the outside, whichever way the triangle faces.
    // It is judged by the origin of the parent bone, or of the bone itself if it has no parent.
    const Bone* const bone = capsule.geometry->getBone1();
    const Bone* const limbOrigin = bone->getParent() ? bone->getParent() : bone;
    if (normal.dot(limbOrigin->getAbsoluteFrame().getOrigin() - crossing) < 0) {
        normal = -normal;
        // The height is measured along the normal, so it has to change sign with it; 0.3 becomes
        // -0.3, and the start is now the sunk end.
        startHeight = -startHeight;
    }
    const Point& sunkEnd = startHeight < 0 ? capsule.start : capsule.end;

    Track& track = m_tracks[capsule.index];
    track.pierces = true;
    track.manager->reportClosestFeature(RBTriangleContactManager::Feature::Face, 0, -1);
    // The contact spans the whole sunk part. With the sunk end 0.2 behind the face and a radius of
    // 0.1, its second point lies 0.3 behind.
    track.manager->reportContact(crossing, sunkEnd - normal * capsule.radius, normal,
                                 capsule.geometry->getRigidBody(), getCharacter()->getMaterial());
}

// A capsule that is wholly behind the mesh would otherwise hold its limb there.
void CharacterRBCustomTriangleMeshDetector::releaseCapsulesBeyondPiercings() {
    // The capsules released are those that begin at the bone where a piercing one ends, unless
    // they pierce the mesh themselves.
    for (const Track& piercing : m_tracks)
        if (piercing.pierces)
            for (const Track& track : m_tracks)
                if (!track.pierces && track.geometry->getBone1() == piercing.geometry->getBone2())
                    track.manager->clear();
}

void CharacterRBCustomTriangleMeshDetector::handOverContacts() {
    for (const Track& track : m_tracks) {
        for (unsigned index = 0; index < track.manager->getContactCount(); ++index) {
            RBContactConstraint* const contact = track.manager->getContact(index);
            // Evaluated at each contact's own point, and set before the manager hands the contacts
            // over.
            contact->setRelativeSurfaceVelocity(-track.geometry->getVirtualVelocity(contact->getPoint()));
        }
        track.manager->getContactManager()->handOver(getRBElement(), nullptr);
    }
}

} // namespace vek
