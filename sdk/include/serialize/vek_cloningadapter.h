#pragma once

#include "vek_flushableobject.h"

namespace vek {

class CloneInputAdapter;
class CloneOutputAdapter;
class GrowableMemoryBuffer;
class Item;

/// Copies an item by writing it to memory and reading it back; what `Item::clone` does by default.
///
/// One buffer serves the whole process, so an item's `serialize` must not make clones.
/// `MemoryManager::flush` frees it. Nothing is freed at exit, when the host's allocator may be gone.
class VEK_API CloningAdapter : public FlushableObject {
    VEK_ALLOCATED(CloningAdapter)

public:
    static CloningAdapter* getInstance();

    CloningAdapter(const CloningAdapter&) = delete;
    CloningAdapter& operator=(const CloningAdapter&) = delete;
    ~CloningAdapter() override;

    /// A copy that the caller owns. Null for null, for a class that makes no instances, and for an item that
    /// rejects its own record.
    Item* clone(Item* item);

protected:
    void flush(int level) override;

private:
    CloningAdapter();

    void initialize();

    GrowableMemoryBuffer* m_buffer = nullptr;
    CloneOutputAdapter* m_output = nullptr;
    CloneInputAdapter* m_input = nullptr;
};

} // namespace vek
