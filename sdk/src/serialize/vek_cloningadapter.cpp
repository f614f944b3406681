/*
 * Clones an item by writing it to a memory buffer and reading a new one from the same bytes. A
 * single instance keeps the buffer and both adapters for reuse; flush releases them, and the next
 * clone sets them up again.
 */
#include "serialize/vek_cloningadapter.h"

#include "serialize/vek_cloneinputadapter.h"
#include "serialize/vek_cloneoutputadapter.h"
#include "vek_memoryinputstream.h"
#include "vek_memoryoutputstream.h"

#include <utility>

namespace vek {

CloningAdapter* CloningAdapter::getInstance() {
    static CloningAdapter instance;
    return &instance;
}

CloningAdapter::CloningAdapter() {
    MemoryManager::registerFlushableObject(this);
    initialize();
}

CloningAdapter::~CloningAdapter() {
    MemoryManager::unregisterFlushableObject(this);
}

Item* CloningAdapter::clone(Item* item) {
    if (!m_buffer)
        initialize();
    // Writing starts over at the front, and so does reading below, because both streams share this
    // buffer.
    m_buffer->seek(0);
    m_output->writeReferenceInline(item);

    // Beyond what was just written lie the remains of earlier clones.
    m_input->switchRecord({.bytesLeft = m_buffer->tell()});
    m_buffer->seek(0);
    return m_input->readReferenceInline();
}

void CloningAdapter::initialize() {
    m_buffer = VEK_NEW GrowableMemoryBuffer();
    m_input = VEK_NEW CloneInputAdapter(VEK_NEW MemoryInputStream(m_buffer));
    m_output = VEK_NEW CloneOutputAdapter(VEK_NEW MemoryOutputStream(m_buffer));
}

void CloningAdapter::flush(int /*level*/) {
    if (!m_buffer)
        return;
    // The streams are reached through the adapters, so they must be deleted before the pointers to
    // those are cleared.
    delete m_input->getStream();
    delete m_output->getStream();
    delete std::exchange(m_input, nullptr);
    delete std::exchange(m_output, nullptr);
    delete std::exchange(m_buffer, nullptr);
}

} // namespace vek
