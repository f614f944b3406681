/*
 * Loads XML from files, strings and streams, and supplies the parser's tags with readers. Readers
 * are registered as prototypes under the end of a tag path, and `getTagReader` clones the best
 * match for each request. Includes come back into the same module while an outer load is still
 * running, so the output frame, the error message and the include counters are shared by all
 * nested loads.
 */
#include "reader/vek_readermodule.h"

#include "reader/vek_directorytagreader.h"
#include "reader/vek_frametagreader.h"
#include "reader/vek_includetagreader.h"
#include "reader/vek_interactionblocktagreader.h"
#include "reader/vek_tagregistration.h"
#include "reader/vek_vektagreader.h"
#include "reader/vek_xmlparser.h"
#include "vek_engine.h"
#include "vek_fileinputstream.h"
#include "vek_remotedebug.h"
#include "vek_stringinputstream.h"

#include <cstdio>

namespace vek {
namespace {

constexpr TagRegistration builtInReaders[] = {
    {"/vek", newTagReader<VekTagReader>},
    {"/include", newTagReader<IncludeTagReader>},
    {"/directory", newTagReader<DirectoryTagReader>},
    {"/frame", newTagReader<FrameTagReader>},
    {"/interactionblock", newTagReader<InteractionBlockTagReader>},
};

} // namespace

struct ReaderModule::TagReaderNode {
    VEK_ALLOCATED(TagReaderNode)

public:
    String path;
    std::unique_ptr<TagReader> prototype;
};

ReaderModule::ReaderModule() {
    RemoteDebug::createObject(this, DebugObjectType::Generic, className());
}

ReaderModule::~ReaderModule() = default;

// Input or output set before the insertion is kept; the engine stands in just for what is null.
void ReaderModule::onInsert() {
    if (!m_input)
        m_input = getEngine();
    if (!m_output)
        m_output = getEngine();
    addTagReaders(this, builtInReaders);
}

void ReaderModule::onRemove() {
    removeTagReaders(this, builtInReaders);
}

// Stores a clone, so the caller keeps its prototype. A path may be registered more than once.
void ReaderModule::registerTagReader(const char* path, const TagReader& prototype) {
    std::unique_ptr<TagReaderNode> node(VEK_NEW TagReaderNode());
    node->path = path;
    node->prototype.reset(prototype.clone());
    m_registry.append(std::move(node));
}

void ReaderModule::unregisterTagReader(const char* path) {
    for (unsigned index = 0; index < m_registry.getCount(); ++index)
        if (m_registry[index]->path == path)
            return m_registry.removeAt(index);
}

// The longest registered ending wins: for "/vek/frame", an entry "/vek/frame" beats "/frame".
// Among equal lengths the first in `m_registry` stays, and without a match the result is null.
TagReader* ReaderModule::getTagReader(const char* path) {
    const std::string_view fullPath = path;
    const TagReader* best = nullptr;
    int bestLength = 0;
    for (const auto& node : m_registry) {
        if (node->path.getLength() > bestLength && fullPath.ends_with(node->path.getView())) {
            best = node->prototype.get();
            bestLength = node->path.getLength();
        }
    }

    TagReader* reader = best ? best->clone() : nullptr;
    if (reader)
        reader->setReaderModule(this);
    return reader;
}

bool ReaderModule::loadXMLFromFile(const char* file) {
    FileInputStream stream(file, "rb");
    if (stream.isOpen())
        return loadXMLFromStream(&stream);
    std::snprintf(m_errorMessage, sizeof(m_errorMessage), "Could not open file.");
    return false;
}

bool ReaderModule::loadXMLFromString(const char* text) {
    StringInputStream stream(text);
    return loadXMLFromStream(&stream);
}

bool ReaderModule::loadXMLFromStream(InputStream* stream) {
    const Frame frameBefore = m_outputFrame;
    // The count only grows, so comparing it afterwards shows whether an include failed during this
    // load, even though nested loads share it.
    const unsigned failedIncludesBefore = m_failedIncludeCount;

    XMLParser parser;
    parser.parse(this, stream);
    // A cleanly parsed file still counts as failed when one of its includes did. That failure is
    // counted again by `include` one level up and so reaches the outermost load.
    if (!parser.hasError())
        return m_failedIncludeCount == failedIncludesBefore;

    // Drops whatever frame the tags had set when the parse broke off, so that an including file
    // carries on in its own.
    m_outputFrame = frameBefore;
    std::snprintf(m_errorMessage, sizeof(m_errorMessage), "%.127s at line %i: %.255s",
                  parser.getErrorMessage(), parser.getLine(), parser.getDump().getArray());
    return false;
}

// Runaway nesting ends every load that led to it. If they went on, as they do after other failures, a file
// that includes itself twice would be read some 2^32 times.
bool ReaderModule::include(const char* file) {
    m_nestedTooDeeply = m_includeDepth == maximumIncludeDepth;
    if (!m_nestedTooDeeply) {
        ++m_includeDepth;
        // Other failures are merely counted and the result stays true, so the including file is
        // read on.
        if (!loadXMLFromFile(file))
            ++m_failedIncludeCount;
        --m_includeDepth;
    }
    // Looked at again after the load, because nested calls set the same flag. An include that hits
    // the limit thus makes each `IncludeTagReader` on the way out fail as well.
    return !m_nestedTooDeeply;
}

void addTagReaders(Item* item, std::span<const TagRegistration> table) {
    if (ReaderModule* module = itemCast<ReaderModule>(item))
        for (const TagRegistration& row : table)
            module->registerTagReader(row.path, *std::unique_ptr<TagReader>(row.create()));
}

void removeTagReaders(Item* item, std::span<const TagRegistration> table) {
    if (ReaderModule* module = itemCast<ReaderModule>(item))
        for (const TagRegistration& row : table)
            module->unregisterTagReader(row.path);
}

void addTagReaders(Engine* engine, std::span<const TagRegistration> table) {
    addTagReaders(engine->findModule(ReaderModule::classID()), table);
}

void removeTagReaders(Engine* engine, std::span<const TagRegistration> table) {
    removeTagReaders(engine->findModule(ReaderModule::classID()), table);
}

} // namespace vek
