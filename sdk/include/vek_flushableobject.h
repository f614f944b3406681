#pragma once

#include "vek_memorymanager.h"

namespace vek {

/// Something that holds spare memory and gives it up on `MemoryManager::flush`, once it has been registered
/// with `MemoryManager::registerFlushableObject`.
class VEK_API FlushableObject {
    VEK_ALLOCATED(FlushableObject)

public:
    virtual ~FlushableObject();

    FlushableObject* getNextFlushableObject() const { return m_next; }
    void setNextFlushableObject(FlushableObject* next) { m_next = next; }
    FlushableObject* getPreviousFlushableObject() const { return m_previous; }
    void setPreviousFlushableObject(FlushableObject* previous) { m_previous = previous; }

protected:
    virtual void flush(int level) = 0;

private:
    friend class MemoryManager;

    FlushableObject* m_next = nullptr;
    FlushableObject* m_previous = nullptr;
};

} // namespace vek
