#pragma once

#include "vek_flushableobject.h"

#include <memory>

namespace vek {

/// Shrinks a container, which it does not own, on every `MemoryManager::flush`.
template <typename Container>
class FlushableObjectAgent : public FlushableObject {
    VEK_ALLOCATED(FlushableObjectAgent)

public:
    explicit FlushableObjectAgent(Container* container) : m_container(container) {
        MemoryManager::registerFlushableObject(this);
    }
    FlushableObjectAgent(const FlushableObjectAgent&) = delete;
    FlushableObjectAgent& operator=(const FlushableObjectAgent&) = delete;
    ~FlushableObjectAgent() override { MemoryManager::unregisterFlushableObject(this); }

protected:
    void flush(int) override { m_container->shrink(); }

private:
    Container* m_container;
};

/// A function-level static container that keeps its capacity from one call to the next:
///
///     static Scratch<Array<Point>> scratch;
///     Array<Point>& points = scratch.take();
///
/// `MemoryManager::flush` frees the storage. Nothing is freed at exit, when the host's allocator may be gone.
template <typename Container>
class Scratch final : FlushableObjectAgent<Container> {
public:
    Scratch() : FlushableObjectAgent<Container>(std::addressof(m_container)), m_container() {}
    ~Scratch() override {}

    /// The container, emptied.
    Container& take() {
        m_container.clear();
        return m_container;
    }

    /// The container as its last user left it.
    Container& get() { return m_container; }

private:
    void flush(int) override { take().shrink(); }

    union {
        Container m_container; // A union member's destructor never runs.
    };
};

} // namespace vek
