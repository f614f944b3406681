#include "serialize/vek_serializemodule.h"

#include "serialize/vek_serializeinputadapter.h"
#include "serialize/vek_serializeoutputadapter.h"
#include "vek_itemcontainer.h"
#include "vek_remotedebug.h"

#include <type_traits>

namespace vek {
namespace {

template <typename T>
void appendOnce(Array<T*>& list, T* member) {
    if (!list.contains(member))
        list.append(member);
}

/// The first answer that is not null or false. A question can reach the host's handlers, and they may add to
/// the list, hence the index.
template <typename T, typename Question>
std::invoke_result_t<Question, T*> askInTurn(const Array<T*>& list, Question ask, const T* except = nullptr) {
    for (unsigned index = 0; index < list.getCount(); ++index)
        if (list[index] != except)
            if (const auto answer = ask(list[index]))
                return answer;
    return {};
}

} // namespace

SerializeModule::SerializeModule() {
    RemoteDebug::createObject(this, DebugObjectType::Generic, className());
}

void SerializeModule::addShareContainer(ItemContainer* container) {
    appendOnce(m_shareContainers, container);
}

void SerializeModule::removeShareContainer(ItemContainer* container) {
    m_shareContainers.remove(container);
}

void SerializeModule::addOutputAdapter(SerializeOutputAdapter* adapter) {
    appendOnce(m_outputAdapters, adapter);
}

void SerializeModule::removeOutputAdapter(SerializeOutputAdapter* adapter) {
    m_outputAdapters.remove(adapter);
}

void SerializeModule::addInputAdapter(SerializeInputAdapter* adapter) {
    appendOnce(m_inputAdapters, adapter);
}

void SerializeModule::removeInputAdapter(SerializeInputAdapter* adapter) {
    m_inputAdapters.remove(adapter);
}

const char* SerializeModule::getItemNameFromContainers(Item* item) const {
    return askInTurn(m_shareContainers, [&](ItemContainer* container) { return container->getName(item); });
}

Item* SerializeModule::readItemFromContainers(const String& name) const {
    return askInTurn(m_shareContainers,
                     [&](ItemContainer* container) { return container->find(name.getArray()); });
}

const SerializedItem* SerializeModule::getSerializedItem(Item* item, SerializeOutputAdapter* asking) const {
    const auto ask = [&](SerializeOutputAdapter* adapter) { return adapter->getSerializedItem(item); };
    return askInTurn(m_outputAdapters, ask, asking);
}

const SerializedItem* SerializeModule::readItem(unsigned identifier, SerializeInputAdapter* asking,
                                                bool read) const {
    const auto ask = [&](SerializeInputAdapter* adapter) { return adapter->getItem(identifier, read); };
    return askInTurn(m_inputAdapters, ask, asking);
}

const SerializedItem* SerializeModule::readItem(const String& name, SerializeInputAdapter* asking,
                                                bool read) const {
    const auto ask = [&](SerializeInputAdapter* adapter) { return adapter->getItem(name, read); };
    return askInTurn(m_inputAdapters, ask, asking);
}

bool SerializeModule::handOver(Item* item) const {
    return askInTurn(m_inputAdapters,
                     [&](SerializeInputAdapter* adapter) { return adapter->handOver(item); });
}

} // namespace vek
