/*
 * Prints a tuple to a debug stream as its components in braces.
 */
#include "vek_tuple.h"

#include "vek_debugstream.h"

namespace vek {

DebugStream& operator<<(DebugStream& stream, const Tuple& tuple) {
    return stream << "{" << tuple.getX() << ", " << tuple.getY() << ", " << tuple.getZ() << "}";
}

} // namespace vek
