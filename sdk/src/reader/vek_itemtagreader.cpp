/*
 * Handles what item tags have in common: a name, nested user data, and an item that is held until
 * somebody takes it over. User data is gathered when its child tag ends and goes to the module's
 * event handler when the item's own tag does, unless the reader has failed.
 */
#include "reader/vek_itemtagreader.h"

#include "reader/vek_readermodule.h"
#include "reader/vek_userdataevent.h"
#include "reader/vek_userdatatagreader.h"
#include "vek_eventhandler.h"
#include "vek_itemcontainer.h"

namespace vek {

void ItemTagReader::onAttribute(const String& name, const String& value) {
    if (name == "name")
        m_name = value;
}

TagReader* ItemTagReader::getTagReader(const String& path) {
    return path.endsWith("/userdata") ? VEK_NEW UserDataTagReader() : TagReader::getTagReader(path);
}

void ItemTagReader::onChildEnd(const String& name, TagReader* child) {
    const auto* userData = readerCast<UserDataTagReader>(child);
    if (userData && name == "userdata")
        m_userData = userData->getUserData();
}

void ItemTagReader::onEnd() {
    EventHandler* handler = getReaderModule()->getUserDataEventHandler();
    if (!handler || m_userData.isEmpty() || hasFailed())
        return;
    m_userData.trim();
    UserDataEvent event(getItem(), m_userData);
    handler->handleEvent(&event);
}

void ItemTagReader::insertItem() {
    // Releasing hands the item to the output, so a second call inserts nothing.
    if (m_unclaimedItem)
        getOutput()->insertNamedItem(m_unclaimedItem.release(), m_name.getArray());
}

// An item without the wanted capability stays held here. One that was already inserted or released
// comes back as null, so ownership is not given out twice.
Item* ItemTagReader::releaseItem(unsigned classID) {
    Item* item = getItem();
    if (!item || !item->hasCapability(classID))
        return nullptr;
    // A reader that overrides `getItem` may keep its item without holding it here.
    return item == m_item ? m_unclaimedItem.release() : item;
}

} // namespace vek
