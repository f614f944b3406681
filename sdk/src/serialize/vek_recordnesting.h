#pragma once

namespace vek {

/// Counts, for a scope, the records that are being read one inside another, by reference or inline and
/// through any adapter. Each takes stack space, and a file must not decide how much.
class RecordNesting {
public:
    RecordNesting() { ++s_depth; }
    RecordNesting(const RecordNesting&) = delete;
    RecordNesting& operator=(const RecordNesting&) = delete;
    ~RecordNesting() { --s_depth; }

    static bool isAtLimit() { return s_depth >= limit; }

private:
    static constexpr unsigned limit = 512;

    static inline unsigned s_depth = 0;
};

} // namespace vek
