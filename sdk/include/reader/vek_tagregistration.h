#pragma once

#include "reader/vek_tagreader.h"

#include <span>

namespace vek {

class Engine;

/// A row of the table in which a module lists its tag readers:
///
///     constexpr TagRegistration tagReaders[] = {
///         {"/boxsensor", newTagReader<BoxSensorTagReader>},
///         {"/linesensor", newTagReader<LineSensorTagReader>},
///     };
///
/// The module passes the table on from four of its hooks, so that it does not matter whether it enters or
/// leaves the engine before the `ReaderModule` or after:
///
///     onInsert()             addTagReaders(getEngine(), tagReaders);
///     onRemove()             removeTagReaders(getEngine(), tagReaders);
///     onItemInserted(item)   addTagReaders(item, tagReaders);
///     onItemRemoved(item)    removeTagReaders(item, tagReaders);
struct TagRegistration {
    const char* path;
    TagReader* (*create)();
};

template <typename Reader>
TagReader* newTagReader() {
    return VEK_NEW Reader();
}

/// These do nothing in an engine without a `ReaderModule`.
VEK_API void addTagReaders(Engine* engine, std::span<const TagRegistration> table);
VEK_API void removeTagReaders(Engine* engine, std::span<const TagRegistration> table);

/// These do nothing unless `item` is a `ReaderModule`.
VEK_API void addTagReaders(Item* item, std::span<const TagRegistration> table);
VEK_API void removeTagReaders(Item* item, std::span<const TagRegistration> table);

} // namespace vek
