#pragma once

#include "character/vek_characterrbcollisiondetector.h"
#include "rigidbody/vek_rbtrianglecontactmanager.h"

#include <memory>

namespace vek {

/// Makes a character touch a height field or a triangle mesh.
///
/// Each capsule keeps its contacts from step to step. One whose axis pierces a triangle is pushed back to the
/// side that its limb comes from, and the capsules that continue from it make no contacts meanwhile.
///
/// The contacts have the character's default material and do not name their capsules. `hasContact` is always
/// false, so the character neither wakes the mesh's body nor joins its island.
class VEK_API CharacterRBCustomTriangleMeshDetector : public CharacterRBCollisionDetector {
    VEK_ITEM(CharacterRBCustomTriangleMeshDetector, CharacterRBCollisionDetector, 8022)

public:
    CharacterRBCustomTriangleMeshDetector();

    void onInteract(float dt) override;
    void onRemove() override;
    void onDeactivate() override;

protected:
    /// Releases the triangles and the contacts of all capsules.
    void clear() { keepTracks(0); }

private:
    /// What is kept for the capsule of one index.
    struct Track {
        std::unique_ptr<RBTriangleContactManager> manager;
        /// What the contacts were made for. Either may have been deleted since.
        const CharacterGeometry* geometry = nullptr;
        const RigidBody* carrier = nullptr;
        /// The capsule at the last step, in the mesh's frame.
        LineSegment axis;
        float radius = 0;
        bool pierces = false;
    };

    void keepTracks(unsigned count);
    void matchTracksToCapsules();
    void testCapsule(const Capsule& capsule, const Frame& frame, float dt);
    void testTriangle(const Capsule& capsule, const Frame& frame, const Triangle& triangle, float reach);
    void reportPiercing(const Capsule& capsule, const Point& crossing, Direction normal, float startHeight);
    void releaseCapsulesBeyondPiercings();
    void handOverContacts();

    Array<Track> m_tracks;
};

} // namespace vek
