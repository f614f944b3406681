#pragma once

#include "support/bytes.h"

namespace vek::test {

/// Each hands untrusted bytes to an engine with every module, steps it a few times and destroys it all.
/// @{
void fuzzScene(const Bytes& text);
void fuzzSnapshot(const Bytes& snapshot);
/// The bytes come from the peer of the debugging agent, and again from the remote debugger at the frame
/// break.
void fuzzDebuggers(const Bytes& input);
/// @}

/// A snapshot of a scene after its first steps, as a seed for `fuzzSnapshot`.
Bytes snapshotOfScene(const Bytes& text);

} // namespace vek::test
