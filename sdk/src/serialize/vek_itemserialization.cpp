// The operations of `Item` that need the adapters.

#include "reader/vek_userdataevent.h"
#include "serialize/vek_cloningadapter.h"
#include "serialize/vek_serializeinputadapter.h"
#include "serialize/vek_serializeoutputadapter.h"
#include "vek_eventhandler.h"
#include "vek_item.h"

namespace vek {
namespace {

// The values are stored in the data as one byte, so changing them would make existing snapshots
// unreadable.
enum class UserDataTag : std::uint8_t { None = 0, Text = 1, Number = 2 };

bool holdsText(const SerializeAdapter& adapter) {
    return adapter.getUserDataMode() == SerializeAdapter::UserDataMode::Text;
}

// Null user data costs just the tag byte. Otherwise the mode decides whether the pointer is taken
// as the address of a String or as a number; a number keeps its full width within the process and
// is cut to 32 bits in a snapshot.
void writeUserData(SerializeOutputAdapter& out, const void* userData) {
    const UserDataTag tag = !userData        ? UserDataTag::None
                            : holdsText(out) ? UserDataTag::Text
                                             : UserDataTag::Number;
    out.writeUInt8(static_cast<std::uint8_t>(tag));
    if (tag == UserDataTag::None)
        return;
    if (tag == UserDataTag::Text)
        out.writeString(*static_cast<const String*>(userData));
    else if (out.isInProcess())
        out.writeAddress(userData);
    else
        out.writeUInt32(static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(userData)));
}

void readUserText(SerializeInputAdapter& in, Item* item) {
    // The text is read even if nobody wants it, so that the next field is found in its place.
    const String text = in.readString();
    EventHandler* handler = in.getUserDataEventHandler();
    if (!handler || !holdsText(in) || in.hasFailed())
        return;
    UserDataEvent event(item, text);
    handler->handleEvent(&event);
}

void* readUserNumber(SerializeInputAdapter& in) {
    // The choice of width must mirror writeUserData, or all later fields would be shifted.
    return in.isInProcess() ? in.readAddress() : reinterpret_cast<void*>(std::uintptr_t{in.readUInt32()});
}

} // namespace

Item* Item::clone() {
    return CloningAdapter::getInstance()->clone(this);
}

void Item::serialize(SerializeOutputAdapter* out) {
    writeUserData(*out, m_userData);
    // Comes after the user data, whose length varies, and is read back in the same order.
    out->writeBool(m_managed);
}

void Item::serialize(SerializeInputAdapter* in) {
    switch (UserDataTag{in->readUInt8()}) {
    case UserDataTag::None:
        break;
    case UserDataTag::Text:
        readUserText(*in, this);
        break;
    // The number is consumed in either mode, because the initializer runs before the condition is
    // tested; only the assignment depends on the mode.
    case UserDataTag::Number:
        // A host that expects texts would take the number for the address of one.
        if (void* number = readUserNumber(*in); !holdsText(*in))
            m_userData = number;
        break;
    default:
        // The length of data behind an unknown tag cannot be known, so the record fails.
        in->fail();
    }
    setManaged(in->readBool());
    setUserData(m_userData);
}

} // namespace vek
