#pragma once

#include "vek_array.h"
#include "vek_hashmap.h"
#include "vek_item.h"
#include "vek_string.h"

#include <memory>

namespace vek {

/// A list of items, each of which may have a name. It does not own them: only the `destroy` family deletes.
///
/// Names are paths, and case matters. One that does not begin with "/" is taken relative to the current
/// directory. Where several items are given one name, it finds the first.
class VEK_API ItemContainer {
    VEK_ALLOCATED(ItemContainer)

public:
    ItemContainer();
    ItemContainer(const ItemContainer&) = delete;
    ItemContainer& operator=(const ItemContainer&) = delete;
    virtual ~ItemContainer();

    /// Appends the item, even if it is there already.
    virtual void insert(Item* item);
    /// An empty name is none.
    void insertNamedItem(Item* item, const char* name);

    /// Frees the item's name, and moves the last item into its place. False if it was not there.
    virtual bool remove(Item* item);
    bool removeNamedItem(const char* name);
    virtual void removeAll();

    /// Removes the item and, if that succeeds, deletes it.
    bool destroy(Item* item);
    bool destroy(const char* name);
    /// Removes every item, and deletes those that are not managed.
    virtual void destroyAll();

    const Array<Item*>& getItems() const { return m_items; }
    /// In constant time. `item` is only compared, so it may have been deleted.
    bool contains(const Item* item) const { return m_places.contains(item); }

    /// Names or renames an item, without inserting it.
    void setName(Item* item, const char* name);
    /// Does nothing if `oldName` is unknown.
    void rename(const char* oldName, const char* newName);
    Item* find(const char* name) const;

    /// Null for an item without a name. The text is valid until the names change. `getName` leaves out the
    /// current directory if the item lies below it.
    const char* getName(const Item* item) const;
    const char* getFullName(const Item* item) const;

    /// The current directory always ends with "/".
    void setDirectory(const char* path);
    const char* getDirectory() const { return m_directories.getLast()->getArray(); }
    /// Saves and restores the current directory. A pop without a push does nothing.
    void pushDirectory();
    void popDirectory();

protected:
    /// The lowest index at which a removal has changed the list since the last call, or beyond its end.
    unsigned takeFirstChangedIndex();

private:
    struct Place {
        unsigned index;
        /// Whether the item is in the list more than once, in which case `index` means nothing.
        bool repeated;
    };

    String resolve(const char* name) const;
    void forgetName(const Item* item);
    void removeAt(unsigned index);

    Array<Item*> m_items;
    HashMap<const Item*, Place> m_places;
    unsigned m_firstChangedIndex = 0;
    HashMap<String, Item*> m_itemsByName;
    HashMap<const Item*, String> m_namesByItem;
    Array<std::unique_ptr<String>> m_directories;
};

} // namespace vek
