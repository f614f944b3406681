#pragma once

#include "reader/vek_tagreader.h"

namespace vek {

/// The base of the readers that make an item. It reads the attribute "name" and the child "userdata".
///
/// An override of `onChildEnd`, `getTagReader` or the text form of `onAttribute` passes on to this class's,
/// and an override of `onEnd` finishes with it.
class VEK_API ItemTagReader : public TagReader {
    VEK_ABSTRACT_TAG_READER(ItemTagReader, TagReader)

public:
    /// The item that the reader has made, or null: the last one given to `holdItem` or `insertItem`.
    virtual Item* getItem() { return m_item; }

    void onAttribute(const String& name, const String& value) override;
    void onChildEnd(const String& name, TagReader* child) override;
    TagReader* getTagReader(const String& path) override;

    /// Hands the user data, if there is any, to the module's handler.
    void onEnd() override;

protected:
    const String& getName() const { return m_name; }

    /// Makes `item` the reader's item and returns it. The reader deletes it, unless it is inserted or taken
    /// by the parent's `takeItem` first, so that neither a failed load nor a stray tag leaks it.
    template <typename T>
    T* holdItem(T* item) {
        m_item = item;
        m_unclaimedItem.reset(m_item);
        return item;
    }

    /// Puts the held item into the output container, under the reader's name if it has one.
    void insertItem();

    template <typename T>
    T* insertItem(T* item) {
        holdItem(item);
        insertItem();
        return item;
    }

private:
    friend class TagReader;

    Item* releaseItem(unsigned classID);

    String m_name;
    String m_userData;
    Item* m_item = nullptr;
    std::unique_ptr<Item> m_unclaimedItem;
};

} // namespace vek
