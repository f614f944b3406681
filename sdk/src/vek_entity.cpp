/*
 * Holds an entity's type and activity and its links to actions and persistent interactions. While
 * the entity is in an engine, activity changes and notification requests go through that engine;
 * outside one, activity changes at once and notification requests are dropped. Actions and
 * persistent interactions vote on whether the entity may wake or sleep.
 */
#include "vek_entity.h"

#include "serialize/vek_serializeinputadapter.h"
#include "serialize/vek_serializeoutputadapter.h"
#include "vek_action.h"
#include "vek_engine.h"
#include "vek_entityinteraction.h"
#include "vek_remotedebug.h"

#include <algorithm>
#include <functional>

namespace vek {
namespace {

// The question is a pointer to a member function, put to each voter in turn. One refusal decides,
// and without voters the answer is yes.
template <typename Container, typename Question>
bool allAgree(const Container& voters, Question question) {
    return voters.isEmpty() || std::all_of(voters.begin(), voters.end(), std::mem_fn(question));
}

} // namespace

Entity::Entity(unsigned type, bool active) : m_active(active), m_type(type) {
    RemoteDebug::createObject(this, DebugObjectType::Generic, className());
    publish(true);
}

void Entity::serialize(SerializeOutputAdapter* out) {
    Item::serialize(out);
    out->writeUInt32(m_type);
    out->writeBool(m_active);
}

// Reads in the order of writing. The flag is set directly, without telling an engine.
void Entity::serialize(SerializeInputAdapter* in) {
    Item::serialize(in);
    m_type = in->readUInt32();
    m_active = in->readBool();
    publish(false);
}

void Entity::setType(unsigned type) {
    m_type = type;
    VEK_REPUBLISH(this, "Type", m_type);
}

// Outside an engine an unchanged value is not stored or published again.
void Entity::setActive(bool active) {
    if (Engine* engine = getEngine())
        engine->setActive(this, active);
    else if (active != m_active)
        storeActive(active);
}

void Entity::requestActivation() {
    if (Engine* engine = getEngine())
        engine->requestActivation(this);
    else
        setActive(true);
}

void Entity::requestDeactivation() {
    if (Engine* engine = getEngine())
        engine->requestDeactivation(this);
    else
        setActive(false);
}

bool Entity::canActivate() const {
    return allAgree(m_tie.actions, &Action::canActivate) &&
           allAgree(m_tie.persistentInteractions, &EntityInteraction::canActivate);
}

bool Entity::canDeactivate() const {
    return allAgree(m_tie.actions, &Action::canDeactivate) &&
           allAgree(m_tie.persistentInteractions, &EntityInteraction::canDeactivate);
}

void Entity::requestNotification() {
    if (Engine* engine = getEngine())
        engine->requestNotification(this);
}

void Entity::insertAction(Action* action) {
    m_tie.actions.append(action);
    RemoteDebug::addChild(this, action);
}

void Entity::removeAction(Action* action) {
    m_tie.actions.remove(action);
    RemoteDebug::removeChild(this, action);
}

// No debugger link is made here, unlike for actions: EntityInteraction keeps its own, even while
// it is outside an engine.
void Entity::insertPersistentInteraction(EntityInteraction* interaction) {
    m_tie.persistentInteractions.insert(interaction);
}

void Entity::removePersistentInteraction(EntityInteraction* interaction) {
    m_tie.persistentInteractions.remove(interaction);
}

// Changes the flag alone. For an entity in an engine, go through setActive, or the engine's active
// lists will not follow.
void Entity::storeActive(bool active) {
    m_active = active;
    VEK_REPUBLISH(this, "Active", m_active);
}

void Entity::publish(bool first) const {
    VEK_WRITE_PARAMETER(this, first, "Type", m_type);
    VEK_WRITE_PARAMETER(this, first, "Active", m_active);
}

} // namespace vek
