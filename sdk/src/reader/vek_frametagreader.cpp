/*
 * Places the children of a tag in a frame built from its origin and rotation attributes, and
 * restores the earlier frame at the end.
 */
#include "reader/vek_frametagreader.h"

#include "reader/vek_readermodule.h"

namespace vek {

void FrameTagReader::onBegin() {
    m_saved = getOutputFrame();
}

void FrameTagReader::onAttribute(const String& name, int count, const float* values) {
    if (Point origin; name == "origin" && readTuple(name, count, values, origin))
        m_local.setOrigin(origin);
    else if (Vector rotation; name == "rotation" && readTuple(name, count, values, rotation))
        m_local.rotate(rotation);
}

// Starts from `m_saved` for each child, so the local frame is not applied twice to later siblings.
void FrameTagReader::onChildBegin(const String&, TagReader*) {
    getReaderModule()->setOutputFrame(m_saved.transformToParent(m_local));
}

void FrameTagReader::onEnd() {
    getReaderModule()->setOutputFrame(m_saved);
}

} // namespace vek
