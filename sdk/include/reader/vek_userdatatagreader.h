#pragma once

#include "reader/vek_tagreader.h"

namespace vek {

/// Reads the "userdata" child of an item. It is never registered: the item's reader makes it.
class VEK_API UserDataTagReader : public TagReader {
    VEK_TAG_READER(UserDataTagReader, TagReader)

public:
    /// Every word and CDATA section, each followed by a space. Numbers are rewritten with six decimals.
    const String& getUserData() const { return m_userData; }

    void onContents(float value) override;
    void onContents(const String& text) override;
    void onCData(const String& text) override { onContents(text); }

private:
    String m_userData;
};

} // namespace vek
