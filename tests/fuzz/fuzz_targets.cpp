#include "fuzz/fuzz_targets.h"

#include "support/all_modules.h"
#include "support/scripted_socket.h"

namespace vek::test {
namespace {

class Victim {
public:
    Victim() { insertAllModules(engine); }
    ~Victim() { engine.destroyAll(); }

    void loadScene(const Bytes& text) {
        // An "include" opens whatever it names, so it must not find the machine's own files.
        FileInputStream::setPath("/nonexistent/");
        BytesInputStream stream(text);
        engine.findModule<ReaderModule>()->loadXMLFromStream(&stream);
        FileInputStream::setPath("");
    }

    /// Steps, and asks what a host would ask.
    void exercise() {
        for (int step = 0; step < 3; ++step)
            engine.simulate(1.0f / 60);
        engine.findModule<RigidBodyModule>()->raycast({0.1f, 20, 0.2f}, Direction(0, -1, 0), nullptr);
        for (Item* item : Array<Item*>(engine.getItems())) {
            Array<Element*> overlaps;
            if (auto* cast = itemCast<ShapeCast>(item))
                cast->forceUpdate(ShapeCast::ForceUpdateType::KnownPairs);
            else if (const auto* sensor = itemCast<Sensor>(item))
                sensor->reportOverlaps(&overlaps);
        }
    }

    Bytes save() {
        BytesOutputStream stream;
        BinarySerializeOutputAdapter(&stream, nullptr).writeAllItems(&engine);
        return stream.bytes;
    }

    Engine engine{new DefaultProximityDetector};
};

/// Ids differ from run to run, so a pick of the id 1, 2, ... is made to mean the engine's first, second, ...
/// item.
Bytes withLiveIds(Bytes input, const Engine& engine) {
    for (auto command = input.begin(); input.end() - command >= 5; ++command) {
        const unsigned number = command[1];
        if (*command == '+' && Bytes(command + 1, command + 5) == littleEndian(number) &&
            number - 1 < engine.getItems().getCount()) {
            const Bytes id = littleEndian(ObjectId::of(engine.getItems()[number - 1]));
            std::copy(id.begin(), id.end(), command + 1);
        }
    }
    return input;
}

} // namespace

void fuzzScene(const Bytes& text) {
    Victim victim;
    victim.loadScene(text);
    victim.exercise();
    victim.save();
}

void fuzzSnapshot(const Bytes& snapshot) {
    Victim victim;
    BytesInputStream stream(snapshot);
    BinarySerializeInputAdapter(&stream, victim.engine.findModule<SerializeModule>())
        .readAllItems(&victim.engine);
    victim.exercise();
    victim.save();
}

void fuzzDebuggers(const Bytes& input) {
    constexpr std::string_view scene = R"(<vek><rbboxgeometry name="box" corner="1 1 1"/>
        <rigidbody><rbelement geometry="box"/></rigidbody>
        <rigidbody dynamic="true"><frame origin="0 2 0"/><rbelement geometry="box"/></rigidbody></vek>)";
    Victim victim;
    victim.loadScene({scene.begin(), scene.end()});

    ScriptedSocket agentSocket;
    ScriptedSocket debuggerSocket;
    Timer timer;
    agentSocket.feed(input);
    debuggerSocket.feed(withLiveIds(input, victim.engine));
    Agent::setSocket(&agentSocket);
    Agent::setTimer(&timer);
    RemoteDebug::setSocket(&debuggerSocket);
    RemoteDebug::connect(RemoteDebug::generalMask);

    Agent::pollInput();
    victim.exercise();

    Agent::disconnect();
    Agent::setSocket(nullptr);
    Agent::setTimer(nullptr);
    RemoteDebug::disconnect();
    RemoteDebug::setSocket(nullptr);
    Profiler::setEnabled(false);
}

Bytes snapshotOfScene(const Bytes& text) {
    Victim victim;
    victim.loadScene(text);
    victim.exercise();
    return victim.save();
}

} // namespace vek::test
