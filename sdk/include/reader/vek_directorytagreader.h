#pragma once

#include "reader/vek_tagreader.h"

#include <array>

namespace vek {

/// Reads "directory": inside it, the input and the output container stand in the directory "name".
class VEK_API DirectoryTagReader : public TagReader {
    VEK_TAG_READER(DirectoryTagReader, TagReader)

public:
    ~DirectoryTagReader() override { leave(); }

    void onBegin() override;
    void onAttribute(const String& name, const String& value) override;
    void onEnd() override { leave(); }

private:
    void leave();

    std::array<ItemContainer*, 2> m_entered = {};
};

} // namespace vek
