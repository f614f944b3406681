#pragma once

#include "reader/vek_tagreader.h"
#include "vek_frame.h"

namespace vek {

/// Reads "frame", with the attributes "origin" and "rotation" (the axis times the angle in radians).
///
/// Elements inside it are placed relative to it. As the child of a body or an element it gives that its
/// frame:
///
///     if (const auto* frame = readerCast<FrameTagReader>(child))
///         m_frame = frame->getFrame();
class VEK_API FrameTagReader : public TagReader {
    VEK_TAG_READER(FrameTagReader, TagReader)

public:
    /// What the element's own attributes say, without the frames around it.
    const Frame& getFrame() const { return m_local; }

    void onBegin() override;
    void onAttribute(const String& name, int count, const float* values) override;
    void onChildBegin(const String& name, TagReader* child) override;
    void onEnd() override;

private:
    Frame m_saved;
    Frame m_local;
};

} // namespace vek
