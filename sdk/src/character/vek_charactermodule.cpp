/*
 * Connects characters to the engine. While inserted, the module keeps its tag readers and its
 * collision pairings registered, and it creates the character classes by their ID. In each step it
 * resolves the characters' internal collisions before the interactions and updates the characters
 * after the engine's update. raycast() is independent of these steps and searches the engine's
 * items for the nearest capsule hit.
 */
#include "character/vek_charactermodule.h"

#include "character/vek_character.h"
#include "character/vek_characterelement.h"
#include "character/vek_characterinteraction.h"
#include "character/vek_characterjointball.h"
#include "character/vek_characterjointhinge.h"
#include "character/vek_characterrbboxdetector.h"
#include "character/vek_characterrbcapsuledetector.h"
#include "character/vek_characterrbconvexpolyhedrondetector.h"
#include "character/vek_characterrbcustomtrianglemeshdetector.h"
#include "character/vek_characterrbspheredetector.h"
#include "character/vek_characterrigidbody.h"
#include "character/vek_charactertagreader.h"
#include "reader/vek_tagregistration.h"
#include "vek_engine.h"
#include "vek_livewalk.h"
#include "vek_profiler.h"
#include "vek_remotedebug.h"

namespace vek {
namespace {

// Fixes the character as the first element of the pair, so the table below names just the detector
// and the other element.
template <typename Detector>
constexpr InteractionRegistration against(ElementId other) {
    return interactionBetween<Detector>(ElementId::Character, other);
}

// The height field and both kinds of triangle mesh share one detector. onRemove() unregisters by
// this same table, so an entry added here needs no further code.
constexpr InteractionRegistration interactions[] = {
    against<CharacterInteraction>(ElementId::Character),
    against<CharacterRBSphereDetector>(ElementId::Sphere),
    against<CharacterRBCapsuleDetector>(ElementId::Capsule),
    against<CharacterRBBoxDetector>(ElementId::Box),
    against<CharacterRBConvexPolyhedronDetector>(ElementId::ConvexPolyhedron),
    against<CharacterRBCustomTriangleMeshDetector>(ElementId::HeightField),
    against<CharacterRBCustomTriangleMeshDetector>(ElementId::CustomTriangleMesh),
    against<CharacterRBCustomTriangleMeshDetector>(ElementId::TriangleMesh),
};

constexpr TagRegistration tagReaders[] = {
    {"/character", newTagReader<CharacterTagReader>},
};

} // namespace

CharacterModule::CharacterModule() {
    RemoteDebug::createObject(this, DebugObjectType::Generic, className());
}

Item* CharacterModule::createInstanceOf(unsigned classID) {
    // A new class of this module has to be added to this list before it can be created by its ID.
    return createOneOf<Character, CharacterElement, Bone, CharacterJointBall, CharacterJointHinge,
                       CharacterRigidBody>(classID);
}

void CharacterModule::onInsert() {
    addTagReaders(getEngine(), tagReaders);
    registerInteractions(interactions);
}

void CharacterModule::onRemove() {
    removeTagReaders(getEngine(), tagReaders);
    unregisterInteractions(interactions);
}

void CharacterModule::onItemInserted(Item* item) {
    // The engine and its items have readers of their own, so an item that comes in later needs
    // them added here.
    addTagReaders(item, tagReaders);
}

void CharacterModule::onItemRemoved(Item* item) {
    removeTagReaders(item, tagReaders);
}

void CharacterModule::beforeInteract(float) {
    for (Entity* entity : getEngine()->getActiveEntities())
        if (auto* character = itemCast<Character>(entity); character && character->hasInternalCollisions())
            character->resolveInternalCollisions();
}

void CharacterModule::afterUpdate(float dt) {
    const ProfilerScope scope(ProfilerTask::Update);
    forEachLive(getEngine()->getActiveEntities(), [dt](Entity* entity) {
        if (auto* character = itemCast<Character>(entity))
            character->update(dt);
    });
}

bool CharacterModule::raycast(const Point& origin, const Direction& direction, CharacterGeometry** geometry,
                              Point* point, Direction* normal) const {
    // Also serves as the sign of a miss: it stays at maxFloat until a hit is accepted.
    float nearest = maxFloat;
    const auto castAgainst = [&](const CharacterElement& element) {
        CharacterGeometry* hitGeometry;
        float distance;
        Point hitPoint;
        Direction hitNormal;
        // The distance is uninitialized unless the cast succeeds, so the order of these two tests
        // matters. Of hits at 5, 3 and 4, the one at 3 is kept, and on a tie the first one found
        // stays.
        if (!element.raycast(origin, direction, &hitGeometry, &distance, &hitPoint, &hitNormal) ||
            distance >= nearest)
            return;

        nearest = distance;
        // Any output may be null. The outputs are written for accepted hits alone, so a miss
        // leaves the caller's variables as they were.
        if (geometry)
            *geometry = hitGeometry;
        if (point)
            *point = hitPoint;
        if (normal)
            *normal = hitNormal;
    };

    // Without an engine there is nothing to search, and the result is a miss.
    if (const Engine* engine = getEngine())
        for (const Item* item : engine->getItems())
            if (const auto* character = itemCast<Character>(item))
                for (const Element* element : character->getElements())
                    if (const auto* capsules = itemCast<CharacterElement>(element))
                        castAgainst(*capsules);
    return nearest < maxFloat;
}

} // namespace vek
