/*
 * Serves small requests from chunks of 32 equal slots, with one list of chunks per size class, and
 * passes larger ones to the system allocator. The header before each block records the requested
 * size, from which deallocation works out again where the block came from. Freed slots stay in
 * their chunk for reuse, and unused chunks go back on a flush or at destruction.
 */
#include "vek_defaultallocator.h"

#include "vek_list.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>
#include <limits>
#include <new>

namespace vek {
namespace {

constexpr unsigned slotsPerChunk = 32;

// Size class c has room for 4 << c bytes, and takes the requests that leave 4 of them over.
constexpr unsigned smallestClassSize = 4;
constexpr unsigned classMargin = 4;
constexpr unsigned largestSmallRequest = 512 - classMargin;

struct Chunk;

/// Precedes every block. A large block uses only the size.
struct BlockHeader {
    // A slot in use names its chunk and a free one names the next free slot, so writing either
    // destroys the other.
    union {
        Chunk* chunk;
        BlockHeader* nextFree;
    };
    unsigned size;
};

/// Precedes a chunk's slots, each of which is a header and a block.
struct Chunk : ListNode<Chunk> {
    bool isUnused() const {
        unsigned freeSlots = 0;
        for (const BlockHeader* slot = firstFree; slot; slot = slot->nextFree)
            ++freeSlots;
        return freeSlots == slotsPerChunk;
    }

    BlockHeader* firstFree = nullptr;
};

/// Every piece of a chunk is padded, so that blocks are as well aligned as the chunk itself.
constexpr unsigned padded(unsigned size) {
    // With an alignment of 16, a size of 20 becomes 32.
    constexpr unsigned alignment = alignof(std::max_align_t);
    return (size + alignment - 1) / alignment * alignment;
}

constexpr unsigned blockHeaderSize = padded(sizeof(BlockHeader));
constexpr unsigned chunkHeaderSize = padded(sizeof(Chunk));

// Sizes 1 to 4 give class 1 with 8 bytes, 5 to 12 give class 2 with 16, and 508 gives class 7 with
// 512. Class 0 serves only requests for 0 bytes.
unsigned sizeClassOf(unsigned size) {
    return std::bit_width((size + classMargin - 1) / smallestClassSize);
}

BlockHeader* headerOf(void* block) {
    return reinterpret_cast<BlockHeader*>(static_cast<std::byte*>(block) - blockHeaderSize);
}

} // namespace

/// The chunks of one size class.
class DefaultAllocator::ChunkListAllocator {
public:
    ChunkListAllocator(Allocator* parent, unsigned blockSize)
        : m_parent(parent), m_slotSize(blockHeaderSize + padded(blockSize)) {}

    // Frees chunks whether or not their slots are in use, so blocks still held by callers end
    // here.
    ~ChunkListAllocator() {
        while (!m_chunks.isEmpty())
            release(m_chunks.getFirst());
    }

    BlockHeader* take() {
        if (m_freeSlotCount == 0 && !addChunk())
            return nullptr;

        Chunk* chunk = m_chunks.getFirst();
        // Ends without a null check because `m_freeSlotCount` is above 0, so some chunk has a free
        // slot. The count must therefore match the free lists exactly.
        while (!chunk->firstFree)
            chunk = chunk->getNext();
        BlockHeader* slot = std::exchange(chunk->firstFree, chunk->firstFree->nextFree);
        // Overwrites `nextFree`, which the line above had to read first.
        slot->chunk = chunk;
        --m_freeSlotCount;

        // At the front, the chunk ends the next search at once.
        if (chunk->firstFree && chunk != m_chunks.getFirst()) {
            m_chunks.remove(chunk);
            m_chunks.prepend(chunk);
        }
        return slot;
    }

    // The chunk is a parameter because linking the slot overwrites the header's own pointer to it.
    void give(Chunk* chunk, BlockHeader* slot) {
        slot->nextFree = std::exchange(chunk->firstFree, slot);
        ++m_freeSlotCount;
    }

    void releaseUnusedChunks() {
        for (Chunk* next = m_chunks.getFirst(); next;) {
            // The next chunk is fetched first, since releasing this one frees the links stored in
            // it.
            Chunk* chunk = std::exchange(next, next->getNext());
            if (chunk->isUnused()) {
                m_freeSlotCount -= slotsPerChunk;
                release(chunk);
            }
        }
    }

private:
    bool addChunk() {
        void* memory =
            m_parent->allocate(chunkHeaderSize + slotsPerChunk * m_slotSize, __FILE__, __LINE__, "MM_CHUNK");
        if (!memory)
            return false;
        Chunk* chunk = new (memory) Chunk;
        m_chunks.prepend(chunk);
        std::byte* slots = static_cast<std::byte*>(memory) + chunkHeaderSize;
        // The last slot ends up at the head of the free list and is handed out first.
        for (unsigned index = 0; index < slotsPerChunk; ++index)
            give(chunk, new (slots + index * m_slotSize) BlockHeader);
        return true;
    }

    // Leaves `m_freeSlotCount` alone, so a caller that goes on using the list must adjust it.
    void release(Chunk* chunk) {
        m_chunks.remove(chunk);
        m_parent->deallocate(chunk);
    }

    Allocator* m_parent;
    unsigned m_slotSize;
    unsigned m_freeSlotCount = 0;
    List<Chunk> m_chunks;
};

DefaultAllocator::DefaultAllocator(Allocator* systemAllocator) : m_systemAllocator(systemAllocator) {
    unsigned blockSize = smallestClassSize;
    // If the memory for a class can't be had, requests of that class fail while the others still
    // work. The block size doubles either way, to stay in step with the class.
    for (ChunkListAllocator*& sizeClass : m_sizeClasses) {
        if (void* memory = systemAllocator->allocate(sizeof(ChunkListAllocator), __FILE__, __LINE__,
                                                     "ChunkListAllocator"))
            sizeClass = new (memory) ChunkListAllocator(systemAllocator, blockSize);
        blockSize *= 2;
    }
}

DefaultAllocator::~DefaultAllocator() {
    // All chunks go back before the records that list them.
    for (ChunkListAllocator* sizeClass : m_sizeClasses)
        if (sizeClass)
            sizeClass->~ChunkListAllocator();
    for (ChunkListAllocator* sizeClass : m_sizeClasses)
        if (sizeClass)
            m_systemAllocator->deallocate(sizeClass);
}

void* DefaultAllocator::allocate(unsigned size, const char*, int, const char*) {
    BlockHeader* header = nullptr;
    if (size <= largestSmallRequest) {
        if (ChunkListAllocator* sizeClass = m_sizeClasses[sizeClassOf(size)])
            header = sizeClass->take();
    } else if (size <= std::numeric_limits<unsigned>::max() - blockHeaderSize) {
        header = static_cast<BlockHeader*>(m_systemAllocator->allocate(
            blockHeaderSize + size, __FILE__, __LINE__, "DefaultAllocatorLargeBlock"));
    }
    if (!header)
        return nullptr;
    // This is the requested size, not the room in the slot. `deallocate` and `reallocate` both
    // depend on it.
    header->size = size;
    return reinterpret_cast<std::byte*>(header) + blockHeaderSize;
}

// Moves the block even when it shrinks. If the new block can't be had, the old one stays valid and
// null is returned.
void* DefaultAllocator::reallocate(void* pointer, unsigned size) {
    void* block = allocate(size, __FILE__, __LINE__, "Realloc data");
    if (block && pointer) {
        std::memcpy(block, pointer, std::min(size, headerOf(pointer)->size));
        deallocate(pointer);
    }
    return block;
}

void DefaultAllocator::deallocate(void* pointer) {
    if (!pointer)
        return;
    BlockHeader* header = headerOf(pointer);
    // Must use the same limit as `allocate`, or a block would be returned to the wrong owner.
    if (header->size <= largestSmallRequest)
        m_sizeClasses[sizeClassOf(header->size)]->give(header->chunk, header);
    else
        m_systemAllocator->deallocate(header);
}

// Only chunks with all 32 slots free can go, so a single live block keeps its whole chunk.
void DefaultAllocator::flush() {
    for (ChunkListAllocator* sizeClass : m_sizeClasses)
        if (sizeClass)
            sizeClass->releaseUnusedChunks();
}

} // namespace vek
