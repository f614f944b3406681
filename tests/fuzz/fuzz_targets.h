#pragma once

#include "support/bytes.h"

namespace vek::test {

/// The length of a scene or a snapshot, modulo this, chooses between the plain run and those with the
/// brute-force broad phase, with a debugger listening, and with a clone of every entity.
constexpr unsigned setupCount = 4;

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
/// For each class that a snapshot can name, a snapshot of a new item and of two bodies that it could refer
/// to.
std::vector<Bytes> snapshotsOfBlankItems();

} // namespace vek::test
