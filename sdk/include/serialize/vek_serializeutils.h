#pragma once

#include "vek_api.h"

namespace vek {

class Element;
class SerializeInputAdapter;
class SerializeOutputAdapter;

/// References to elements. An element is stored inside its owner's record, so it is named by a reference to
/// the owner and its position among the owner's elements.
class VEK_API SerializeUtils {
public:
    SerializeUtils() = delete;

    /// The element may be null or without an owner; it then reads back as null.
    static void writeElementReference(SerializeOutputAdapter* out, Element* element);

    /// Null when there is no such element. A record that cannot do without it says so with
    /// `SerializeInputAdapter::expect`.
    static Element* readElementReference(SerializeInputAdapter* in);
};

} // namespace vek
