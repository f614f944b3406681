/*
 * Reads an item back from the clone buffer, where references are plain addresses, so a clone
 * refers to the same items as its source and only inline items are created anew.
 */
#include "serialize/vek_cloneinputadapter.h"

#include "serialize/vek_snapshotformat.h"

namespace vek {

CloneInputAdapter::CloneInputAdapter(InputStream* stream) : SerializeInputAdapter(stream, nullptr) {
    makeCloningAdapter();
}

unsigned short CloneInputAdapter::getFileVersion() {
    return snapshot::version;
}

Item* CloneInputAdapter::readReference() {
    return static_cast<Item*>(readAddress());
}

void CloneInputAdapter::readReferenceInline(Item* item) {
    // The source's address is consumed only to reach the data behind it.
    readAddress();
    item->serialize(this);
}

Item* CloneInputAdapter::createInlineItem() {
    const Item* source = readReference();
    if (!source)
        return nullptr;
    // The source itself creates the instance, so no engine or class lookup is involved.
    Item* item = source->createNewInstance();
    expect(item != nullptr);
    return item;
}

} // namespace vek
