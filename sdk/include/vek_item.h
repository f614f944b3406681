#pragma once

#include "vek_memorymanager.h"

namespace vek {

class SerializeInputAdapter;
class SerializeOutputAdapter;

/// The root of everything that can be inserted into an `Engine`, cloned, saved or created by class id.
///
/// Items know their class without run-time type information: each class has a number, and `hasCapability`
/// answers whether an item is of that class or derives from it. `VEK_ITEM` declares all that this takes.
class VEK_API Item {
public:
    Item();
    Item(const Item&) = default;
    Item& operator=(const Item&) = default;
    virtual ~Item();

    static constexpr const char* className() { return "Item"; }

    /// Whether this item's class, or one of its ancestors, has the given id.
    virtual bool hasCapability(unsigned /*classID*/) const { return false; }

    /// A default-constructed item of the same class, which the caller owns; null for an abstract class.
    virtual Item* createNewInstance() const { return nullptr; }

    virtual unsigned getClassID() const { return 0; }
    virtual const char* getClassName() const { return className(); }

    /// A copy of all that the item saves, which the caller owns and which is in no engine. What the item owns
    /// is copied too; what it only refers to is shared with the copy.
    virtual Item* clone();

    /// Writes or reads the item's record. An override starts with its base class's.
    virtual void serialize(SerializeOutputAdapter* out);
    virtual void serialize(SerializeInputAdapter* in);

    /// A word for the host's own use.
    void setUserData(void* userData);
    void* getUserData() const { return m_userData; }

    /// A managed item belongs to another item, which deletes it; containers never do.
    void setManaged(bool managed);
    bool isManaged() const { return m_managed; }

private:
    void* m_userData = nullptr;
    bool m_managed = false;
};

/// `item` as a `T`, or null when it is null or of another class.
template <typename T>
T* itemCast(Item* item) {
    return item && item->hasCapability(T::classID()) ? static_cast<T*>(item) : nullptr;
}

template <typename T>
const T* itemCast(const Item* item) {
    return itemCast<T>(const_cast<Item*>(item));
}

} // namespace vek

/// Gives an item class its id, name, capabilities, factory and allocation operators.
/// It opens the class body and leaves the access private.
#define VEK_ITEM(Class, Base, id) VEK_ITEM_IDENTITY(Class, Base, id, VEK_NEW Class())

/// `VEK_ITEM` for a class that has no instances of its own.
#define VEK_ABSTRACT_ITEM(Class, Base, id) VEK_ITEM_IDENTITY(Class, Base, id, nullptr)

// clang-format off
#define VEK_ITEM_IDENTITY(Class, Base, id, instance)                                                          \
public:                                                                                                       \
    static constexpr unsigned classID() { return id; }                                                        \
    static constexpr const char* className() { return #Class; }                                               \
    bool hasCapability(unsigned other) const override { return other == id || Base::hasCapability(other); }   \
    static ::vek::Item* newInstance() { return instance; }                                                    \
    ::vek::Item* createNewInstance() const override { return newInstance(); }                                 \
    unsigned getClassID() const override { return classID(); }                                                \
    const char* getClassName() const override { return className(); }                                         \
    VEK_ALLOCATED(Class)
// clang-format on
