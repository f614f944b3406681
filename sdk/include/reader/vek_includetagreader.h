#pragma once

#include "reader/vek_tagreader.h"

namespace vek {

/// Reads "include": the scene file named by "url" is loaded on the spot, in the current frame and directory.
///
/// Any path is opened, behind the prefix of `FileInputStream`. If that load fails, the including one goes on
/// to its end and then reports the failure.
class VEK_API IncludeTagReader : public TagReader {
    VEK_TAG_READER(IncludeTagReader, TagReader)

public:
    void onAttribute(const String& name, const String& value) override;
};

} // namespace vek
