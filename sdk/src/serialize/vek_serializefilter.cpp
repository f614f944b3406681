#include "serialize/vek_serializefilter.h"

#include "vek_module.h"

namespace vek {

SerializeFilter::~SerializeFilter() = default;

bool SerializeFilter::serializeItem(const Item* item) {
    return item && !item->hasCapability(Module::classID());
}

} // namespace vek
