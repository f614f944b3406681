/*
 * Derives an interaction's activity and engine from its two entities, either of which may be null;
 * one awake entity is enough to make it active.
 */
#include "vek_interaction.h"

#include "vek_engine.h"
#include "vek_entity.h"
#include "vek_interactionevent.h"
#include "vek_remotedebug.h"

namespace vek {
namespace {

bool isAwake(const Entity* entity) {
    return entity && entity->isActive();
}

Engine* engineOf(const Entity* entity) {
    return entity ? entity->getEngine() : nullptr;
}

} // namespace

Interaction::Interaction() {
    RemoteDebug::createObject(this, DebugObjectType::Generic, className());
}

Interaction::~Interaction() {
    // Pending requests and queued events must not outlive the interaction they point to. Each
    // cancel unlinks the first event, so the loop ends with an empty list.
    Engine::cancelNotification(this);
    while (m_tie.events)
        m_tie.events->cancel();
}

bool Interaction::isActive() const {
    return isAwake(getEntity1()) || isAwake(getEntity2());
}

// The second entity counts when the first is null or in no engine.
Engine* Interaction::getEngine() const {
    Engine* engine = engineOf(getEntity1());
    return engine ? engine : engineOf(getEntity2());
}

void Interaction::requestNotification() {
    if (Engine* engine = engineOf(getEntity1()))
        engine->requestNotification(this);
}

} // namespace vek
