#pragma once

#include "vek_array.h"
#include "vek_frame.h"
#include "vek_module.h"

namespace vek {

class EventHandler;
class InputStream;
class ItemContainer;
class TagReader;

/// Loads scene files: XML with the root element "vek", each element of which is handed to a `TagReader`.
///
/// The module knows "include", "directory", "frame" and "interactionblock" once it is in an engine; the
/// engine's other modules add their own tags. A load that fails keeps the items it has made so far, and
/// leaves the output frame and the containers' directories as it found them.
class VEK_API ReaderModule : public Module {
    VEK_ITEM(ReaderModule, Module, 6000)

public:
    /// How deeply elements may nest, counted through all the files that include one another.
    static constexpr unsigned maximumElementDepth = 256;
    static constexpr unsigned maximumIncludeDepth = 32;
    /// For the full path of a directory and the name of a bone. Everything inside keeps a copy, so that a
    /// long one would make memory grow with the square of the file's size.
    static constexpr unsigned maximumInheritedNameLength = 1024;

    ReaderModule();
    ReaderModule(const ReaderModule&) = delete;
    ReaderModule& operator=(const ReaderModule&) = delete;
    ~ReaderModule() override;

    /// Each returns false on failure and leaves the reason in `getErrorMessage`.
    /// A file is looked for behind the path prefix of `FileInputStream`.
    bool loadXMLFromFile(const char* file);
    bool loadXMLFromString(const char* text);
    bool loadXMLFromStream(InputStream* stream);

    /// The last failure, with its line and the text read just before it. A later success does not clear it.
    const char* getErrorMessage() const { return m_errorMessage; }

    /// Where readers look items up by name. Unless the host sets one, it is the engine.
    void setInputItemContainer(ItemContainer* container) { m_input = container; }
    ItemContainer* getInputItemContainer() const { return m_input; }

    /// Where readers insert what they make. Unless the host sets one, it is the engine.
    void setOutputItemContainer(ItemContainer* container) { m_output = container; }
    ItemContainer* getOutputItemContainer() const { return m_output; }

    /// The frame in which readers place what they make.
    void setOutputFrame(const Frame& frame) { m_outputFrame = frame; }
    Frame getOutputFrame() const { return m_outputFrame; }

    /// Receives a `UserDataEvent` for each item with a "userdata" child. The host keeps ownership.
    void setUserDataEventHandler(EventHandler* handler) { m_userDataHandler = handler; }
    EventHandler* getUserDataEventHandler() const { return m_userDataHandler; }

    /// Has clones of `prototype` read the elements whose full path ends with `path`: "/frame" at any depth,
    /// "/vcar/motor" only inside a car. The caller keeps the prototype. A path may be registered twice.
    void registerTagReader(const char* path, const TagReader& prototype);

    /// Drops the first registration of exactly this path, if there is one.
    void unregisterTagReader(const char* path);

    /// A new reader from the longest registered path that `path` ends with, or null. The caller owns it.
    TagReader* getTagReader(const char* path);

    void onInsert() override;
    void onRemove() override;

private:
    friend class IncludeTagReader;
    friend class XMLParser;

    struct TagReaderNode;

    /// False when the including load must not go on.
    bool include(const char* file);

    ItemContainer* m_input = nullptr;
    ItemContainer* m_output = nullptr;
    Frame m_outputFrame;
    Array<std::unique_ptr<TagReaderNode>> m_registry;
    EventHandler* m_userDataHandler = nullptr;
    char m_errorMessage[512] = {};

    unsigned m_elementDepth = 0;
    unsigned m_includeDepth = 0;
    unsigned m_failedIncludeCount = 0;
    bool m_nestedTooDeeply = false;
};

} // namespace vek
