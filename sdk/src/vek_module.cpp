/*
 * Enters a table of interactions into the engine, and takes them out again by the same pairs of
 * ids.
 */
#include "vek_module.h"

#include "vek_elementinteraction.h"
#include "vek_engine.h"
#include "vek_remotedebug.h"

#include <memory>

namespace vek {

Module::Module() {
    RemoteDebug::createObject(this, DebugObjectType::Generic, className());
}

void Module::registerInteractions(std::span<const InteractionRegistration> table) {
    for (const InteractionRegistration& row : table) {
        // Lives for one pass of the loop, and is deleted after the engine has been handed a
        // reference to it.
        const std::unique_ptr<Item> prototype(row.createPrototype());
        // A row whose prototype is of another kind is skipped without a report.
        if (const auto* interaction = itemCast<ElementInteraction>(prototype.get()))
            m_engine->registerVolatileInteraction(row.id1, row.id2, *interaction);
    }
}

void Module::unregisterInteractions(std::span<const InteractionRegistration> table) {
    for (const InteractionRegistration& row : table)
        m_engine->unregisterVolatileInteraction(row.id1, row.id2);
}

} // namespace vek
