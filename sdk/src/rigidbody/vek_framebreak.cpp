#include "vek_outputstream.h"
#include "vek_remotedebug.h"

#include <cstdint>

namespace vek {

void RemoteDebug::frameBreak(Engine* /*engine*/) {
    if (!s_connected)
        return;
    constexpr std::uint8_t frameBreakRecord = 0;
    if (s_outputStream)
        s_outputStream->write(&frameBreakRecord, 1);
}

} // namespace vek
