#pragma once

#include "vek_debug.h"

#include <string>
#include <vector>

namespace vek::test {

/// Collects the library's warnings and errors while it lives, a line each.
class MessageLog final : public DebugStream {
public:
    MessageLog() {
        Debug::setWarningStream(this);
        Debug::setErrorStream(this);
    }
    ~MessageLog() override {
        Debug::setWarningStream(nullptr);
        Debug::setErrorStream(nullptr);
    }

    void write(const char* line) override { lines.emplace_back(line); }

    std::vector<std::string> lines;
};

} // namespace vek::test
