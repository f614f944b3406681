#pragma once

#include "reader/vek_tagreader.h"

namespace vek {

/// Reads "vek", the root of a scene file. Its attributes are ignored.
class VEK_API VekTagReader : public TagReader {
    VEK_TAG_READER(VekTagReader, TagReader)
};

} // namespace vek
