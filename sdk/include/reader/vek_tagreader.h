#pragma once

#include "vek_item.h"
#include "vek_string.h"

#include <limits>
#include <memory>
#include <string_view>

namespace vek {

class Frame;
class ItemContainer;
class ReaderModule;

/// Reads one element of a scene file. A reader is made for its element and deleted right after it.
///
/// It hears `onBegin`, the attributes, then text and children in the order of the file, and last `onEnd`.
/// Once the load has failed it hears nothing more, so its destructor must release whatever it still holds.
///
///     class VEK_API LampTagReader : public ItemTagReader {
///         VEK_TAG_READER(LampTagReader, ItemTagReader)
///
///     public:
///         void onAttribute(const String& name, int count, const float* values) override {
///             if (name == "position")
///                 readTuple(name, count, values, m_position);
///         }
///         void onEnd() override {
///             insertItem(VEK_NEW Lamp(getOutputFrame().transformToParent(m_position)));
///             ItemTagReader::onEnd();
///         }
///
///     private:
///         Point m_position;
///     };
class VEK_API TagReader {
    VEK_ALLOCATED(TagReader)

public:
    TagReader() = default;
    TagReader(const TagReader&) = delete;
    TagReader& operator=(const TagReader&) = delete;
    virtual ~TagReader();

    /// A new reader of the same class, in its initial state. The caller owns it.
    virtual TagReader* clone() const = 0;

    /// Whether this reader's class, or one of its ancestors, has the given name. See `readerCast`.
    virtual bool isKindOf(std::string_view /*className*/) const { return false; }

    virtual void onBegin() {}
    virtual void onEnd() {}

    /// `name` is the child's bare tag. The child is deleted after `onChildEnd`.
    virtual void onChildBegin(const String& /*name*/, TagReader* /*child*/) {}
    virtual void onChildEnd(const String& /*name*/, TagReader* /*child*/) {}

    /// An attribute arrives in the form of its value: "true" or "false", one number, a list of two or more,
    /// or else text. Numbers arrive twice, as floats and then as integers; a reader answers the form it
    /// wants.
    virtual void onAttribute(const String& /*name*/, bool /*value*/) {}
    virtual void onAttribute(const String& /*name*/, int /*count*/, const int* /*values*/) {}
    virtual void onAttribute(const String& /*name*/, int /*count*/, const float* /*values*/) {}
    virtual void onAttribute(const String& /*name*/, int /*value*/) {}
    virtual void onAttribute(const String& /*name*/, float /*value*/) {}
    virtual void onAttribute(const String& /*name*/, const String& /*value*/) {}

    /// The element's text arrives a word at a time.
    virtual void onContents(float /*value*/) {}
    virtual void onContents(const String& /*text*/) {}
    virtual void onCData(const String& /*text*/) {}

    /// A new reader for the child with the full path `path`, or null. By default the module's registry
    /// decides.
    virtual TagReader* getTagReader(const String& path);

    ReaderModule* getReaderModule() const { return m_module; }
    bool hasFailed() const { return !m_failure.isEmpty(); }

protected:
    void setReaderModule(ReaderModule* module) { m_module = module; }

    /// The module's input container, output container and output frame.
    ItemContainer* getInput() const;
    ItemContainer* getOutput() const;
    Frame getOutputFrame() const;

    /// Ends the load, once the current callback returns, with a message made of texts and `String`s.
    /// It is reported like a syntax error, with its line. Only the first failure counts.
    template <typename... Pieces>
    void fail(const String& message, const Pieces&... pieces) {
        if (!hasFailed())
            m_failure = (message + ... + pieces);
    }

    /// The item of that name in the input container. Fails, with null, if there is none or it is no `T`.
    Item* find(const String& name);
    template <typename T>
    T* find(const String& name) {
        return static_cast<T*>(findItem(name, T::classID(), T::className()));
    }

    /// Makes a `Point`, `Vector` or `Direction` of the first three numbers of the attribute `name`.
    /// Fails, with false, if there are fewer or one is not finite.
    template <typename T>
    bool readTuple(const String& name, int count, const float* values, T& tuple) {
        if (!requireNumbers(name, count, values, 3))
            return false;
        tuple = T(values[0], values[1], values[2]);
        return true;
    }

    /// Fails, with false, unless the attribute `name` starts with `required` finite numbers.
    bool requireNumbers(const String& name, int count, const float* values, int required);

    /// Stores the number given for `name`. Fails, with false, if it is not finite, as a list would.
    bool readNumber(const String& name, float value, float& number) {
        if (!requireNumbers(name, 1, &value, 1))
            return false;
        number = value;
        return true;
    }

    /// `readNumber` for a number that must also be positive, or not negative. One that is not fails the load
    /// with "Number out of range in '<name>'".
    bool readPositive(const String& name, float value, float& number);
    bool readNotNegative(const String& name, float value, float& number);

    /// Fails unless a name that everything inside this element will copy is of at most
    /// `ReaderModule::maximumInheritedNameLength` characters.
    void requireInheritableName(std::string_view name);

    /// Truncates the number given for `name`. Fails, with false, if it does not fit into `integer`.
    template <typename Integer>
    bool readInteger(const String& name, float value, Integer& integer) {
        using Limits = std::numeric_limits<Integer>;
        static_assert(Limits::is_integer && Limits::digits <= 32);
        const double exact = value;
        if (!(exact > Limits::min() - 1.0 && exact < Limits::max() + 1.0)) {
            failOutOfRange(name);
            return false;
        }
        integer = static_cast<Integer>(value);
        return true;
    }

    /// `readInteger` for an entity type, where a negative number wraps around: -1 has all bits set.
    void readType(const String& name, float value, unsigned& type);

    /// Takes over the item that the child `name` has made. Fails, with null, unless it has made a `T` and
    /// kept it out of the output container.
    template <typename T>
    std::unique_ptr<T> takeItem(const String& name, TagReader* child) {
        return std::unique_ptr<T>(static_cast<T*>(takeChildItem(name, child, T::classID(), T::className())));
    }

private:
    friend class ReaderModule;
    friend class XMLParser;

    void failOutOfRange(const String& name);
    bool readInRange(const String& name, float value, bool inRange, float& number);
    Item* findItem(const String& name, unsigned classID, const char* className);
    Item* takeChildItem(const String& name, TagReader* child, unsigned classID, const char* className);

    ReaderModule* m_module = nullptr;
    String m_failure;
};

/// `reader` as a `T`, or null when it is of another class. A child's tag does not tell its reader's class,
/// since a host may register its own under any path.
template <typename T>
T* readerCast(TagReader* reader) {
    return reader && reader->isKindOf(T::className()) ? static_cast<T*>(reader) : nullptr;
}

} // namespace vek

// clang-format off

/// Gives a default-constructible reader its `clone` and its identity, and keeps in sight the overloads of
/// `Base` that it does not override. `Class` must be unique as written, so qualify a nested class.
/// It opens the class body and leaves the access private.
#define VEK_TAG_READER(Class, Base)                                                                           \
public:                                                                                                       \
    ::vek::TagReader* clone() const override { return VEK_NEW Class(); }                                      \
    VEK_ABSTRACT_TAG_READER(Class, Base)

/// `VEK_TAG_READER` for a class that has no instances of its own.
#define VEK_ABSTRACT_TAG_READER(Class, Base)                                                                  \
public:                                                                                                       \
    using Base::onAttribute;                                                                                  \
    using Base::onContents;                                                                                   \
    static constexpr const char* className() { return #Class; }                                               \
    bool isKindOf(std::string_view name) const override { return name == #Class || Base::isKindOf(name); }    \
private:

// clang-format on
