#pragma once

#include "vek_set.h"

namespace vek {

/// Pointers, spread over buckets that are `Set`s; `T` is the pointer type. It does not own the objects.
///
/// It starts with 64 buckets and goes from n to 2n - 1 once they average two values. A derived table that
/// overrides `hash` to look at the objects can `find` a stored one by its contents.
template <typename T>
class HashTable {
    VEK_ALLOCATED(HashTable)

    using Bucket = Set<T>;

public:
    /// Runs through the buckets in order. Any change to the table invalidates it.
    class Iterator {
    public:
        Iterator(Bucket* const* bucket, Bucket* const* end) : m_bucket(bucket), m_end(end) { settle(); }

        T operator*() const { return (**m_bucket)[m_index]; }
        Iterator& operator++() {
            ++m_index;
            settle();
            return *this;
        }
        bool operator==(const Iterator&) const = default;

    private:
        void settle() {
            for (; m_bucket != m_end && (!*m_bucket || m_index == (*m_bucket)->getCount()); ++m_bucket)
                m_index = 0;
        }

        Bucket* const* m_bucket;
        Bucket* const* m_end;
        unsigned m_index = 0;
    };

    HashTable() { allocateBuckets(initialBucketCount); }
    HashTable(HashTable&& other) noexcept { swap(other); }
    HashTable& operator=(HashTable&& other) noexcept {
        HashTable(std::move(other)).swap(*this);
        return *this;
    }

    virtual ~HashTable() {
        for (const Bucket* bucket : buckets())
            delete bucket;
        MemoryManager::deallocate(m_buckets);
    }

    void swap(HashTable& other) noexcept {
        std::swap(m_buckets, other.m_buckets);
        std::swap(m_bucketCount, other.m_bucketCount);
        std::swap(m_count, other.m_count);
    }

    /// The bucket of `value`, below `getBucketCount()`. It must not change while the value is stored.
    virtual unsigned hash(T value) const {
        return static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(value) % m_bucketCount);
    }

    unsigned getCount() const { return m_count; }
    unsigned getBucketCount() const { return m_bucketCount; }
    bool isEmpty() const { return m_count == 0; }
    Iterator begin() const { return {m_buckets, m_buckets + m_bucketCount}; }
    Iterator end() const { return {m_buckets + m_bucketCount, m_buckets + m_bucketCount}; }

    bool contains(T value) const {
        const Bucket* bucket = bucketOf(value);
        return bucket && bucket->contains(value);
    }

    /// The first value in the bucket of `probe` for which `equal(value, probe)` holds, or null.
    template <typename Equal>
    T find(T probe, Equal equal) const {
        if (const Bucket* bucket = bucketOf(probe))
            for (T value : *bucket)
                if (equal(value, probe))
                    return value;
        return nullptr;
    }

    /// The stored object that equals `*probe`, or null.
    T find(T probe) const {
        return find(probe, [](T a, T b) { return *a == *b; });
    }

    /// False when the pointer was there already, or when memory ran out.
    bool insert(T value) {
        if (m_count >= 2 * m_bucketCount && !rehash())
            return false;
        return store(value);
    }

    /// False when the pointer was not there.
    bool remove(T value) {
        Bucket* bucket = bucketOf(value);
        if (!bucket || !bucket->remove(value))
            return false;
        --m_count;
        return true;
    }

    /// Forgets all values without looking at them, and keeps the buckets.
    void clear() {
        for (Bucket* bucket : buckets())
            if (bucket)
                bucket->clear();
        m_count = 0;
    }

    /// Spreads the values over nearly twice as many buckets. Without memory it changes nothing and fails.
    bool rehash() {
        HashTable old(std::move(*this));
        bool stored = allocateBuckets(old.m_buckets ? 2 * old.m_bucketCount - 1 : initialBucketCount);
        for (T value : old)
            stored = stored && store(value);
        if (!stored)
            swap(old);
        return stored;
    }

private:
    static constexpr unsigned initialBucketCount = 64;

    std::span<Bucket* const> buckets() const { return {m_buckets, m_bucketCount}; }
    Bucket* bucketOf(T value) const { return m_count ? m_buckets[hash(value)] : nullptr; }

    bool allocateBuckets(unsigned count) {
        const std::uint64_t size = std::uint64_t{count} * sizeof(Bucket*);
        m_buckets = static_cast<Bucket**>(MemoryManager::allocate(size, __FILE__, __LINE__, "HashTableData"));
        m_bucketCount = m_buckets ? count : 0;
        std::fill_n(m_buckets, m_bucketCount, nullptr);
        return m_buckets != nullptr;
    }

    bool store(T value) {
        Bucket*& bucket = m_buckets[hash(value)];
        if (!bucket) {
            void* block = MemoryManager::allocate(sizeof(Bucket), __FILE__, __LINE__, "Set");
            bucket = block ? new (block) Bucket(noStorage) : nullptr;
        }
        if (!bucket || !bucket->insert(value))
            return false;
        ++m_count;
        return true;
    }

    Bucket** m_buckets = nullptr;
    unsigned m_bucketCount = 0;
    unsigned m_count = 0;
};

} // namespace vek
