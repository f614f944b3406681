#pragma once

#include <cstdint>

/// A snapshot starts with the magic number, the version, the flags and the position of the table of contents.
/// The item records follow, and the table of contents comes last.
namespace vek::snapshot {

constexpr std::uint32_t magic = 0x07EA0420;
constexpr std::uint16_t version = 0x1503;
/// Files that agree with `version` in these bits can be read.
constexpr std::uint16_t majorVersionMask = 0xFF00;

constexpr std::uint32_t noFlags = 0;
constexpr std::uint32_t realsAreDoublesFlag = 1;

constexpr unsigned tocPositionOffset = 10;
constexpr unsigned headerSize = 14;

} // namespace vek::snapshot
