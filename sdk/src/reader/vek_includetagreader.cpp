/*
 * Loads the file named by `url`; the tag fails for runaway nesting, not for an unreadable file.
 */
#include "reader/vek_includetagreader.h"

#include "reader/vek_readermodule.h"

namespace vek {

void IncludeTagReader::onAttribute(const String& name, const String& value) {
    if (name == "url" && !getReaderModule()->include(value.getArray()))
        fail("Includes are nested too deeply");
}

} // namespace vek
