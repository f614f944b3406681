/*
 * Gives element readers their common services: lookups and input, output and frame requests pass
 * through to the reader module, while helpers check numbers and resolve names to items. A check
 * that does not hold records its message with fail and reports false or null. Callers stop on that
 * result, and the parser turns the recorded failure into its own after the callback.
 */
#include "reader/vek_tagreader.h"

#include "reader/vek_itemtagreader.h"
#include "reader/vek_readermodule.h"
#include "vek_itemcontainer.h"

#include <algorithm>
#include <cmath>

namespace vek {

TagReader::~TagReader() = default;

TagReader* TagReader::getTagReader(const String& path) {
    return m_module->getTagReader(path.getArray());
}

ItemContainer* TagReader::getInput() const {
    return m_module->getInputItemContainer();
}

ItemContainer* TagReader::getOutput() const {
    return m_module->getOutputItemContainer();
}

Frame TagReader::getOutputFrame() const {
    return m_module->getOutputFrame();
}

bool TagReader::requireNumbers(const String& name, int count, const float* values, int required) {
    // The count is tested first, so `values` is never read beyond what is there. Numbers past
    // `required` are not checked.
    if (count < required)
        fail("Too few numbers in '", name, "'");
    else if (!std::all_of(values, values + required, [](float value) { return std::isfinite(value); }))
        failOutOfRange(name);
    return !hasFailed();
}

bool TagReader::readPositive(const String& name, float value, float& number) {
    return readInRange(name, value, value > 0, number);
}

bool TagReader::readNotNegative(const String& name, float value, float& number) {
    return readInRange(name, value, value >= 0, number);
}

bool TagReader::readInRange(const String& name, float value, bool inRange, float& number) {
    // Infinity passes a test such as value > 0, so finiteness is checked here as well. `number`
    // keeps its old value on failure.
    if (!requireNumbers(name, 1, &value, 1))
        return false;
    if (!inRange) {
        failOutOfRange(name);
        return false;
    }
    number = value;
    return true;
}

void TagReader::readType(const String& name, float value, unsigned& type) {
    // A negative number is read as an int and wraps around: -1 becomes 4294967295 with a 32-bit
    // unsigned.
    if (value >= 0)
        readInteger(name, value, type);
    else if (int negative = 0; readInteger(name, value, negative))
        type = static_cast<unsigned>(negative);
}

void TagReader::requireInheritableName(std::string_view name) {
    if (name.size() > ReaderModule::maximumInheritedNameLength)
        fail("Name is too long");
}

void TagReader::failOutOfRange(const String& name) {
    fail("Number out of range in '", name, "'");
}

Item* TagReader::find(const String& name) {
    Item* item = getInput()->find(name.getArray());
    if (!item)
        fail("Unknown item '", name, "'");
    return item;
}

Item* TagReader::findItem(const String& name, unsigned classID, const char* className) {
    Item* item = find(name);
    // For a null item, find has already recorded the failure.
    if (!item || item->hasCapability(classID))
        return item;
    fail("Item '", name, "' is no ", className);
    return nullptr;
}

Item* TagReader::takeChildItem(const String& name, TagReader* child, unsigned classID,
                               const char* className) {
    ItemTagReader* reader = readerCast<ItemTagReader>(child);
    Item* item = reader ? reader->releaseItem(classID) : nullptr;
    if (!item)
        fail("Element '", name, "' makes no ", className);
    return item;
}

} // namespace vek
