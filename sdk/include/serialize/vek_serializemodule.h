#pragma once

#include "vek_array.h"
#include "vek_module.h"

namespace vek {

class ItemContainer;
class SerializeInputAdapter;
class SerializeOutputAdapter;
class String;
struct SerializedItem;

/// Lets snapshots create items in its engine, and ties together the adapters that are made with it, so that
/// one file can refer to the items of another. Those adapters must be destroyed before the module.
///
/// Adapters and containers are asked in the order of their lists; the first answer holds, and none gives
/// null.
class VEK_API SerializeModule : public Module {
    VEK_ITEM(SerializeModule, Module, 10001)

public:
    SerializeModule();
    SerializeModule(const SerializeModule&) = delete;
    SerializeModule& operator=(const SerializeModule&) = delete;

    /// The named items of a share container need not be saved with the items that refer to them: such
    /// references are written with the name, and resolved by it. The host keeps ownership.
    /// @{
    void addShareContainer(ItemContainer* container);
    void removeShareContainer(ItemContainer* container);
    void removeAllShareContainers() { m_shareContainers.clear(); }
    /// @}

    const char* getItemNameFromContainers(Item* item) const;
    Item* readItemFromContainers(const String& name) const;

    /// The record that an output adapter other than `asking` has of the item.
    const SerializedItem* getSerializedItem(Item* item, SerializeOutputAdapter* asking) const;

    /// The record of an item that an input adapter other than `asking` has read, or reads now if `read` is
    /// true.
    /// @{
    const SerializedItem* readItem(unsigned identifier, SerializeInputAdapter* asking, bool read) const;
    const SerializedItem* readItem(const String& name, SerializeInputAdapter* asking, bool read) const;
    /// @}

protected:
    void addOutputAdapter(SerializeOutputAdapter* adapter);
    void removeOutputAdapter(SerializeOutputAdapter* adapter);
    void addInputAdapter(SerializeInputAdapter* adapter);
    void removeInputAdapter(SerializeInputAdapter* adapter);

private:
    friend class BinarySerializeInputAdapter;
    friend class SerializeInputAdapter;
    friend class SerializeOutputAdapter;

    /// Has the input adapter that created the item give it to an owner.
    bool handOver(Item* item) const;

    Array<SerializeOutputAdapter*> m_outputAdapters;
    Array<SerializeInputAdapter*> m_inputAdapters;
    Array<ItemContainer*> m_shareContainers;
};

} // namespace vek
