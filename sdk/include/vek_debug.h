#pragma once

#include "vek_debugstream.h"

namespace vek {

/// Where the library's messages go. The host owns the streams; a message whose stream is null is dropped.
class VEK_API Debug {
public:
    Debug() = delete;

    static void setInfoStream(DebugStream* stream) { s_infoStream = stream; }
    static DebugStream* getInfoStream() { return s_infoStream; }
    static void setWarningStream(DebugStream* stream) { s_warningStream = stream; }
    static DebugStream* getWarningStream() { return s_warningStream; }
    static void setErrorStream(DebugStream* stream) { s_errorStream = stream; }
    static DebugStream* getErrorStream() { return s_errorStream; }

    /// Each writes its pieces as one line: `Debug::error("Unknown class id ", id)`.
    template <typename... Pieces>
    static void info(const Pieces&... pieces) {
        writeLine(s_infoStream, pieces...);
    }

    template <typename... Pieces>
    static void warning(const Pieces&... pieces) {
        writeLine(s_warningStream, pieces...);
    }

    template <typename... Pieces>
    static void error(const Pieces&... pieces) {
        writeLine(s_errorStream, pieces...);
    }

private:
    template <typename... Pieces>
    static void writeLine(DebugStream* stream, const Pieces&... pieces) {
        if (stream)
            (*stream << ... << pieces) << '\n';
    }

    static DebugStream* s_infoStream;
    static DebugStream* s_warningStream;
    static DebugStream* s_errorStream;
};

} // namespace vek
