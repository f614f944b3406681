/*
 * Keeps items in an unordered array, with a map from item to index so that removal needs no
 * search. Two further maps lead from full name to item and back. Names are resolved against the
 * top of a stack of directories, and they can be given to items that were never inserted.
 */
#include "vek_itemcontainer.h"

#include "vek_remotedebug.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace vek {

ItemContainer::ItemContainer() {
    // The root entry is never popped, so there is always a current directory.
    m_directories.append(std::unique_ptr<String>(VEK_NEW String("/")));
    RemoteDebug::createObject(this, DebugObjectType::Generic, "ItemContainer");
}

ItemContainer::~ItemContainer() {
    RemoteDebug::removeObject(this);
}

void ItemContainer::insert(Item* item) {
    if (!item)
        return;
    if (!item->isManaged())
        RemoteDebug::addChild(this, item);
    // The index is the count before appending. An item inserted again is marked as repeated; its
    // index then means nothing, and removal searches for every occurrence.
    if (!m_places.insert(item, {m_items.getCount(), false}))
        m_places.set(item, {0, true});
    m_items.append(item);
}

void ItemContainer::insertNamedItem(Item* item, const char* name) {
    if (!item || !name || *name == '\0') {
        insert(item);
        return;
    }
    const String fullName = resolve(name);
    setName(item, fullName.getArray());
    insert(item);
    VEK_PUBLISH(item, "Name", fullName);
}

bool ItemContainer::remove(Item* item) {
    // Done even if the item turns out not to be in the array, since it may still have a name.
    forgetName(item);
    RemoteDebug::removeChild(this, item);

    const Place* found = m_places.find(item);
    if (!found)
        return false;
    // Copied, because removing the entry invalidates the pointer to it.
    const Place place = *found;
    m_places.remove(item);
    if (place.repeated) {
        for (int index; (index = m_items.find(item)) >= 0;)
            removeAt(static_cast<unsigned>(index));
    } else {
        removeAt(place.index);
    }
    return true;
}

void ItemContainer::removeAt(unsigned index) {
    // The last item fills the gap: removing index 1 from A, B, C, D gives A, D, C, so D's index
    // becomes 1. If the removed item is itself the last, its entry is already gone and nothing is
    // written.
    if (Place* moved = m_places.find(m_items.getLast()))
        moved->index = index;
    m_items.removeAt(index);
    m_firstChangedIndex = std::min(m_firstChangedIndex, index);
}

// Returns the lowest index changed since the previous call and resets it; the largest unsigned
// value means no change.
unsigned ItemContainer::takeFirstChangedIndex() {
    return std::exchange(m_firstChangedIndex, std::numeric_limits<unsigned>::max());
}

bool ItemContainer::removeNamedItem(const char* name) {
    Item* item = find(name);
    return item && remove(item);
}

void ItemContainer::removeAll() {
    // Moves on only past items that cannot be removed, as a removal brings another item into the
    // same slot.
    for (unsigned refused = 0; refused < m_items.getCount();)
        if (!remove(m_items[refused]))
            ++refused;
}

bool ItemContainer::destroy(Item* item) {
    if (!remove(item))
        return false;
    delete item;
    return true;
}

bool ItemContainer::destroy(const char* name) {
    Item* item = find(name);
    return item && destroy(item);
}

// Managed items are only removed here, not deleted.
void ItemContainer::destroyAll() {
    // Managed items go first, before their owners can delete them.
    for (unsigned index = 0; index < m_items.getCount();)
        if (!m_items[index]->isManaged() || !remove(m_items[index]))
            ++index;
    for (unsigned refused = 0; refused < m_items.getCount();)
        if (!destroy(m_items[refused]))
            ++refused;
}

void ItemContainer::setName(Item* item, const char* name) {
    // Resolved before the old name is forgotten, because the argument may point into that very
    // string.
    String fullName = resolve(name);
    forgetName(item);
    m_itemsByName.insert(fullName, item);
    m_namesByItem.insert(item, std::move(fullName));
}

void ItemContainer::rename(const char* oldName, const char* newName) {
    if (Item* item = find(oldName))
        setName(item, newName);
}

void ItemContainer::forgetName(const Item* item) {
    const String* name = m_namesByItem.find(item);
    if (!name)
        return;
    // Two items may have been given the same name, but it leads to one of them. The other must not
    // take that entry away.
    if (m_itemsByName.get(*name) == item)
        m_itemsByName.remove(*name);
    m_namesByItem.remove(item);
}

Item* ItemContainer::find(const char* name) const {
    return m_itemsByName.get(resolve(name));
}

// With "/robot/" as the current directory, "/robot/arm" gives "arm"; with "/tools/" it gives the
// full name. The pointer leads into the stored string and lasts only as long as that name.
const char* ItemContainer::getName(const Item* item) const {
    const String* name = m_namesByItem.find(item);
    if (!name)
        return nullptr;
    const String& directory = *m_directories.getLast();
    return name->getArray() + (name->beginsWith(directory) ? directory.getLength() : 0);
}

const char* ItemContainer::getFullName(const Item* item) const {
    const String* name = m_namesByItem.find(item);
    return name ? name->getArray() : nullptr;
}

// In "/robot/", "arm" becomes "/robot/arm", "/arm" stays as it is, and null gives the directory
// itself.
String ItemContainer::resolve(const char* name) const {
    const String& directory = *m_directories.getLast();
    if (!name)
        return directory;
    return *name == '/' ? String(name) : directory + name;
}

void ItemContainer::setDirectory(const char* path) {
    String& directory = *m_directories.getLast();
    directory = resolve(path);
    // Names are simply appended to the directory, so the closing slash is required.
    if (!directory.endsWith("/"))
        directory += "/";
}

// Starts from a copy, so changing the directory afterwards leaves the one below intact for
// popDirectory.
void ItemContainer::pushDirectory() {
    m_directories.append(std::unique_ptr<String>(VEK_NEW String(*m_directories.getLast())));
}

void ItemContainer::popDirectory() {
    if (m_directories.getCount() > 1)
        m_directories.removeLast();
}

} // namespace vek
