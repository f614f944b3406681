/*
 * Feeds untrusted bytes to a complete engine as a scene, as a snapshot or as the traffic of
 * debuggers, and makes snapshots that serve as seeds. Victim holds the engine, and each target
 * drives it in the same order: load, clone if the setup asks for it, exercise, save, destroy. The
 * debugger target starts from a fixed scene instead and hands its input to two sockets.
 * RemoteDebug, Agent, Profiler and the path of FileInputStream are global, so whatever is set here
 * has to be reset before the next input.
 */
#include "fuzz/fuzz_targets.h"

#include "support/all_modules.h"
#include "support/scripted_socket.h"

namespace vek::test {
namespace {

// These are remainders of the input's length modulo setupCount. The remainder 0 is the plain run
// and has no name.
constexpr unsigned bruteForceSetup = 1;
constexpr unsigned debuggerSetup = 2;
constexpr unsigned copyingSetup = 3;

constexpr std::string_view twoBoxes = R"(<vek><rbboxgeometry name="box" corner="1 1 1"/>
        <rigidbody><rbelement geometry="box"/></rigidbody>
        <rigidbody dynamic="true"><frame origin="0 2 0"/><rbelement geometry="box"/></rigidbody></vek>)";

/// Has the library describe all that happens to a remote debugger, which never answers.
class SilentDebugger {
public:
    SilentDebugger() {
        // The socket must be in place before connecting. As it is a member, the destructor has to
        // disconnect and withdraw the pointer before it goes.
        RemoteDebug::setSocket(&m_socket);
        RemoteDebug::connect(RemoteDebug::generalMask);
    }
    ~SilentDebugger() {
        RemoteDebug::disconnect();
        RemoteDebug::setSocket(nullptr);
    }

private:
    ScriptedSocket m_socket;
};

ProximityDetector* newDetector(bool bruteForce) {
    if (bruteForce)
        return new AABBProximityDetector;
    return new DefaultProximityDetector;
}

class Victim {
    // Declared before the engine, so it is connected before the engine is constructed and
    // disconnects after the engine has been destroyed.
    std::unique_ptr<SilentDebugger> m_debugger;

public:
    explicit Victim(unsigned setup = 0)
        : m_debugger(setup == debuggerSetup ? new SilentDebugger : nullptr),
          engine(newDetector(setup == bruteForceSetup)) {
        insertAllModules(engine);
    }
    // Runs before any member is destroyed, so a debugger still hears of every item that goes.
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
        const Point above(0.1f, 20, 0.2f);
        const Direction down(0.01f, -1, 0);
        engine.findModule<RigidBodyModule>()->raycast(above, down, nullptr);
        engine.findModule<CharacterModule>()->raycast(above, down, nullptr, nullptr, nullptr);
        // Walks a copy of the list, so that the loop does not depend on the engine's own array
        // staying as it is.
        for (Item* item : Array<Item*>(engine.getItems())) {
            Array<Element*> overlaps;
            if (auto* cast = itemCast<ShapeCast>(item))
                cast->forceUpdate(ShapeCast::ForceUpdateType::KnownPairs);
            else if (const auto* sensor = itemCast<Sensor>(item))
                sensor->reportOverlaps(&overlaps);
        }
    }

    void cloneEntities() {
        // The copy matters here: the loop inserts into the engine, and over the live list it would
        // reach the clones and clone them as well.
        for (Item* item : Array<Item*>(engine.getItems())) {
            // A character has a clone function of its own that takes the engine, so it is tried
            // before the general case. Managed entities are left out.
            if (auto* character = itemCast<Character>(item))
                engine.insert(character->clone(&engine));
            else if (itemCast<Entity>(item) && !item->isManaged())
                engine.insert(item->clone());
        }
    }

    Bytes save() {
        BytesOutputStream stream;
        // The adapter is a temporary and ends with this statement, before the bytes are read.
        BinarySerializeOutputAdapter(&stream, nullptr).writeAllItems(&engine);
        return stream.bytes;
    }

    Engine engine;
};

/// Ids differ from run to run, so a pick of the id 1, 2, ... is made to mean the engine's first, second, ...
/// item.
Bytes withLiveIds(Bytes input, const Engine& engine) {
    // A pick takes five bytes: a plus sign and an id of four bytes, lowest first. With '+', 2, 0,
    // 0, 0 the id becomes that of the item at index 1. A number of 0 wraps around in number - 1
    // and so fails the test of the count.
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
    Victim victim(text.size() % setupCount);
    victim.loadScene(text);
    // Victim treats this setup like the plain one, so the cloning happens here, after loading and
    // before the first step.
    if (text.size() % setupCount == copyingSetup)
        victim.cloneEntities();
    victim.exercise();
    // The result is dropped, since the saving itself is what is tried.
    victim.save();
}

void fuzzSnapshot(const Bytes& snapshot) {
    Victim victim(snapshot.size() % setupCount);
    BytesInputStream stream(snapshot);
    BinarySerializeInputAdapter(&stream, victim.engine.findModule<SerializeModule>())
        .readAllItems(&victim.engine);
    if (snapshot.size() % setupCount == copyingSetup)
        victim.cloneEntities();
    victim.exercise();
    victim.save();
}

void fuzzDebuggers(const Bytes& input) {
    // Always the plain setup: a SilentDebugger would occupy the one socket that RemoteDebug has.
    Victim victim;
    victim.loadScene({twoBoxes.begin(), twoBoxes.end()});

    ScriptedSocket agentSocket;
    ScriptedSocket debuggerSocket;
    Timer timer;
    agentSocket.feed(input);
    // The ids can be filled in only now, when the scene has been loaded and its items exist.
    debuggerSocket.feed(withLiveIds(input, victim.engine));
    Agent::setSocket(&agentSocket);
    Agent::setTimer(&timer);
    RemoteDebug::setSocket(&debuggerSocket);
    RemoteDebug::connect(RemoteDebug::generalMask);

    Agent::pollInput();
    victim.exercise();

    // The sockets and the timer are local, so both sides disconnect and drop their pointers before
    // this function returns.
    Agent::disconnect();
    Agent::setSocket(nullptr);
    Agent::setTimer(nullptr);
    RemoteDebug::disconnect();
    RemoteDebug::setSocket(nullptr);
    // Keeps the next input from starting with the profiler switched on.
    Profiler::setEnabled(false);
}

Bytes snapshotOfScene(const Bytes& text) {
    Victim victim;
    victim.loadScene(text);
    victim.exercise();
    return victim.save();
}

std::vector<Bytes> snapshotsOfBlankItems() {
    constexpr unsigned classIDLimit = 10000;
    Victim victim;
    victim.loadScene({twoBoxes.begin(), twoBoxes.end()});
    std::vector<Bytes> snapshots;
    // Tries every id below the limit and skips those for which no instance is created.
    for (unsigned classID = 0; classID < classIDLimit; ++classID) {
        if (const std::unique_ptr<Item> item{victim.engine.createInstanceOf(classID)}) {
            BytesOutputStream stream;
            BinarySerializeOutputAdapter out(&stream, nullptr);
            // The new item is not inserted into the engine, so it is written by itself, ahead of
            // the engine's items.
            out.writeItem(item.get(), true);
            out.writeAllItems(&victim.engine);
            // The adapter is still alive here, so it has to be closed before the bytes are copied.
            out.close();
            snapshots.push_back(stream.bytes);
        }
    }
    return snapshots;
}

} // namespace vek::test
