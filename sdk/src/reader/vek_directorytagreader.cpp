/*
 * Gives the input and output containers a directory for the duration of a tag, entered once if
 * both are the same container.
 */
#include "reader/vek_directorytagreader.h"

#include "vek_itemcontainer.h"

#include <utility>

namespace vek {

void DirectoryTagReader::onBegin() {
    m_entered = {getInput(), getOutput() == getInput() ? nullptr : getOutput()};
    for (ItemContainer* container : m_entered)
        if (container)
            container->pushDirectory();
}

void DirectoryTagReader::onAttribute(const String& name, const String& value) {
    if (name != "name")
        return;
    for (ItemContainer* container : m_entered) {
        if (container) {
            container->setDirectory(value.getArray());
            requireInheritableName(container->getDirectory());
        }
    }
}

// Pops the containers remembered by `onBegin`, whatever input and output are now; emptying
// `m_entered` makes a second call do nothing.
void DirectoryTagReader::leave() {
    for (ItemContainer* container : std::exchange(m_entered, {}))
        if (container)
            container->popDirectory();
}

} // namespace vek
