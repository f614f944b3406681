/*
 * Writes an item for cloning, with references stored as addresses instead of identifiers.
 */
#include "serialize/vek_cloneoutputadapter.h"

#include "vek_item.h"

namespace vek {

CloneOutputAdapter::CloneOutputAdapter(OutputStream* stream) : SerializeOutputAdapter(stream, nullptr) {
    makeCloningAdapter();
}

unsigned CloneOutputAdapter::writeReference(Item* item) {
    writeAddress(item);
    return static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(item));
}

void CloneOutputAdapter::writeReferenceInline(Item* item) {
    // Written even when null, which tells createInlineItem that no item follows.
    writeAddress(item);
    if (item)
        item->serialize(this);
}

} // namespace vek
