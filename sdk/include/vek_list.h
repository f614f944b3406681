#pragma once

#include "vek_memorymanager.h"

#include <cstddef>
#include <iterator>
#include <utility>

namespace vek {

template <typename T>
class List;

/// The links by which a `T` sits in one `List<T>` at a time: `class Element : public ListNode<Element>`.
/// Links are never copied: a copy of a node is in no list.
template <typename T>
class ListNode {
public:
    T* getNext() const { return m_next; }
    T* getPrevious() const { return m_previous; }

protected:
    ListNode() = default;
    ListNode(const ListNode&) {}
    ListNode& operator=(const ListNode&) { return *this; }
    ~ListNode() = default;

private:
    friend class List<T>;

    T* m_next = nullptr;
    T* m_previous = nullptr;
};

/// A doubly linked list of objects that derive from `ListNode<T>`. It allocates nothing and owns nothing.
template <typename T>
class List {
    VEK_ALLOCATED(List)

public:
    /// Yields pointers to the elements. The element it stands on must stay in the list.
    class Iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = T*;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = T*;

        Iterator() = default;
        explicit Iterator(T* element) : m_element(element) {}

        T* operator*() const { return m_element; }
        Iterator& operator++() { return *this = Iterator(links(m_element).m_next); }
        Iterator operator++(int) { return std::exchange(*this, Iterator(links(m_element).m_next)); }
        bool operator==(const Iterator&) const = default;

    private:
        T* m_element = nullptr;
    };

    List() = default;
    List(List&& other) noexcept { swap(other); }
    List& operator=(List&& other) noexcept {
        List(std::move(other)).swap(*this);
        return *this;
    }

    void swap(List& other) noexcept {
        std::swap(m_first, other.m_first);
        std::swap(m_last, other.m_last);
        std::swap(m_count, other.m_count);
    }

    unsigned getCount() const { return m_count; }
    bool isEmpty() const { return m_count == 0; }
    T* getFirst() const { return m_first; }
    T* getLast() const { return m_last; }
    Iterator begin() const { return Iterator(m_first); }
    Iterator end() const { return Iterator(); }

    /// Walks `index` links from the front.
    T* operator[](unsigned index) const { return *std::next(begin(), index); }

    bool contains(const T* element) const {
        for (const T* candidate : *this)
            if (candidate == element)
                return true;
        return false;
    }

    void append(T* element) { link(m_last, element, nullptr); }
    void prepend(T* element) { link(nullptr, element, m_first); }

    /// Takes out an element of this list and clears its links.
    void remove(T* element) {
        T* previous = std::exchange(links(element).m_previous, nullptr);
        T* next = std::exchange(links(element).m_next, nullptr);
        join(previous, next);
        --m_count;
    }

    void clear() {
        while (m_first)
            remove(m_first);
    }

private:
    static ListNode<T>& links(T* element) { return *element; }

    void join(T* previous, T* next) {
        (previous ? links(previous).m_next : m_first) = next;
        (next ? links(next).m_previous : m_last) = previous;
    }

    void link(T* previous, T* element, T* next) {
        join(previous, element);
        join(element, next);
        ++m_count;
    }

    T* m_first = nullptr;
    T* m_last = nullptr;
    unsigned m_count = 0;
};

} // namespace vek
