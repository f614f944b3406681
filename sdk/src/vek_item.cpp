/*
 * Publishes an item's basic properties to the debugger and announces its destruction.
 */
#include "vek_item.h"

#include "vek_itemwatch.h"
#include "vek_remotedebug.h"

#include <cstdint>

namespace vek {
namespace {

// Keeps only the low bits of a wider pointer; the result is for display and cannot be turned back.
unsigned lowWord(const void* pointer) {
    return static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(pointer));
}

} // namespace

Item::Item() {
    RemoteDebug::createObject(this, DebugObjectType::Generic, className());
    VEK_PUBLISH(this, "Managed", m_managed);
    VEK_PUBLISH(this, "UserData", lowWord(m_userData));
}

Item::~Item() {
    // Tells the watches, so that loops whose callback deleted the item stop using it.
    ItemWatch::reportGone(this, true);
    RemoteDebug::removeObject(this);
}

void Item::setUserData(void* userData) {
    m_userData = userData;
    VEK_REPUBLISH(this, "UserData", lowWord(m_userData));
}

void Item::setManaged(bool managed) {
    m_managed = managed;
    VEK_REPUBLISH(this, "Managed", m_managed);
}

} // namespace vek
