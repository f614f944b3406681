/*
 * Ties an interaction to two entities, either of which may be null. Joining and leaving enter it
 * in and strike it from both entities' lists, while the debugger links exist independently of
 * that. Replacing an entity keeps both in step.
 */
#include "vek_entityinteraction.h"

#include "serialize/vek_serializeinputadapter.h"
#include "serialize/vek_serializeoutputadapter.h"
#include "vek_entity.h"
#include "vek_remotedebug.h"

namespace vek {

EntityInteraction::EntityInteraction() {
    RemoteDebug::createObject(this, DebugObjectType::Interaction, className());
}

EntityInteraction::EntityInteraction(Entity* entity1, Entity* entity2)
    : m_entity1(entity1), m_entity2(entity2) {
    RemoteDebug::createObject(this, DebugObjectType::Interaction, className());
    for (const Entity* entity : {entity1, entity2})
        if (entity)
            RemoteDebug::addChild(entity, this);
    publish(true);
}

void EntityInteraction::serialize(SerializeOutputAdapter* out) {
    Item::serialize(out);
    // A flag precedes each reference because null is allowed: with only the second entity set, the
    // stream holds false, true, reference. The reader relies on this order.
    for (Entity* entity : {m_entity1, m_entity2}) {
        out->writeBool(entity != nullptr);
        if (entity)
            out->writeReference(entity);
    }
}

void EntityInteraction::serialize(SerializeInputAdapter* in) {
    Item::serialize(in);
    for (Entity** slot : {&m_entity1, &m_entity2})
        *slot = in->readBool() ? in->readRequiredReferenceTo<Entity>() : nullptr;
    publish(false);
}

void EntityInteraction::setEntity1(Entity* entity) {
    replaceEntity(m_entity1, entity, "Entity 1");
}

void EntityInteraction::setEntity2(Entity* entity) {
    replaceEntity(m_entity2, entity, "Entity 2");
}

void EntityInteraction::joinEntities() {
    for (Entity* entity : {m_entity1, m_entity2})
        if (entity)
            entity->insertPersistentInteraction(this);
}

void EntityInteraction::leaveEntities() {
    for (Entity* entity : {m_entity1, m_entity2})
        if (entity)
            entity->removePersistentInteraction(this);
}

// With entities A and B, replacing A by C leaves A and B, then joins C and B.
void EntityInteraction::replaceEntity(Entity*& slot, Entity* entity, const char* label) {
    if (slot)
        RemoteDebug::removeChild(slot, this);

    // Leaving must come before the slot changes, or the old entity would keep a pointer to this
    // interaction. Outside an engine there are no entries to move.
    const bool inserted = m_tie.phase != Phase::Outside;
    if (inserted)
        leaveEntities();
    slot = entity;
    if (inserted)
        joinEntities();

    if (entity)
        RemoteDebug::addChild(entity, this);
    VEK_REPUBLISH(this, label, entity);
}

void EntityInteraction::publish(bool first) const {
    VEK_WRITE_PARAMETER(this, first, "Entity 1", m_entity1);
    VEK_WRITE_PARAMETER(this, first, "Entity 2", m_entity2);
}

} // namespace vek
