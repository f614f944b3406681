/*
 * Lets a remote debugger halt the simulation at a frame break and drag bodies about. `frameBreak`
 * serves commands from the socket until one resumes the step. `s_pick` holds the current pick
 * between calls, so the spring goes on pulling in later steps, and the two notifications at the
 * end keep its pointers from outliving their items.
 */
#include "rigidbody/vek_rbspringdamper.h"
#include "vek_engine.h"
#include "vek_objectid.h"
#include "vek_outputstream.h"
#include "vek_remotedebug.h"
#include "vek_socket.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <optional>
#include <utility>

namespace vek {
namespace {

enum class Command : char { Resume = '*', Pick = '+', Drag = ',' };

/// The debugger's hold on a body: a spring from that body to a static one, which follows the pointer.
struct Pick {
    Engine* engine = nullptr;
    RigidBody* body = nullptr;
    RigidBody* dragBody = nullptr;
    RBSpringDamper* spring = nullptr;
};

// Either all of its pointers are set or none is. `body` belongs to the simulation; the drag body
// and the spring are made by `grab`.
Pick s_pick;

/// Ends the pick. An item that has `left` the engine belongs to whoever removed it, and is not destroyed.
void release(const Item* left = nullptr) {
    // The pick is emptied before anything is destroyed, so that an `onItemRemoved` arriving
    // meanwhile finds no match. The spring goes before the body it is attached to.
    const Pick pick = std::exchange(s_pick, Pick());
    if (!pick.engine)
        return;
    if (pick.spring != left)
        pick.engine->destroy(pick.spring);
    if (pick.dragBody != left)
        pick.engine->destroy(pick.dragBody);
}

// Any earlier pick must be released first, since `s_pick` is overwritten. Both spring ends start
// at `point`, so nothing jerks at first. Stiffness follows mass to make light and heavy bodies
// respond alike: mass 2 gives 600, and damping 60.
void grab(Engine& engine, RigidBody& body, const Point& point) {
    constexpr float stiffnessPerMass = 300;
    constexpr float dampingPerStiffness = 0.1f;

    auto* dragBody = VEK_NEW RigidBody(Frame(point));
    engine.insert(dragBody);
    if (body.isDynamic())
        body.requestActivation();
    const float k = body.getMass() * stiffnessPerMass;
    auto* spring = VEK_NEW RBSpringDamper(dragBody, point, &body, point, k, k * dampingPerStiffness, 0);
    engine.insert(spring);
    s_pick = {&engine, &body, dragBody, spring};
}

std::optional<std::uint32_t> receiveWord(Socket& socket) {
    std::uint8_t bytes[4];
    if (socket.receiveBlocking(bytes, sizeof bytes) != sizeof bytes)
        return std::nullopt;
    // Low byte first on any host: 44, 1, 0, 0 makes 300. The top byte is widened before its shift
    // to stay clear of the sign bit of int.
    return bytes[0] | bytes[1] << 8 | bytes[2] << 16 | std::uint32_t{bytes[3]} << 24;
}

/// Nothing if the point is cut short or is not finite.
std::optional<Point> receivePoint(Socket& socket) {
    // The fourth value is read to reach the end of the point in the stream, but is neither checked
    // nor required to be finite.
    float values[4];
    for (float& value : values) {
        const auto word = receiveWord(socket);
        if (!word)
            return std::nullopt;
        value = std::bit_cast<float>(*word);
    }
    if (!std::all_of(values, values + 3, [](float value) { return std::isfinite(value); }))
        return std::nullopt;
    return Point(values);
}

/// The body of the engine that has a debugger's id, or null.
RigidBody* findBody(const Engine& engine, std::uint32_t id) {
    // The address is only compared with items still in the engine, so an outdated id finds
    // nothing.
    const void* address = ObjectId::find(id);
    for (Item* item : engine.getItems()) {
        if (item == address && item != s_pick.dragBody)
            return itemCast<RigidBody>(item);
    }
    return nullptr;
}

void servePick(Engine& engine, Socket& socket) {
    const auto id = receiveWord(socket);
    if (!id)
        return;
    RigidBody* body = findBody(engine, *id);
    // Picking the held body again keeps the old hold until a complete new point has arrived.
    if (body != s_pick.body)
        release();
    if (!body)
        return;
    if (const auto point = receivePoint(socket)) {
        release();
        grab(engine, *body, *point);
    }
}

void serveDrag(Socket& socket) {
    if (!s_pick.dragBody)
        return;
    if (const auto point = receivePoint(socket)) {
        constexpr float oneStep = -1;
        // Only the position changes; the picked body follows through the spring.
        s_pick.dragBody->setFrameWithDynamics(Frame(s_pick.dragBody->getBase(), *point), oneStep, true);
    }
}

/// Holds the step until the debugger lets it go on, or falls silent.
void serveDebugger(Engine& engine, Socket& socket) {
    for (Command command; socket.receiveBlocking(&command, 1) == 1;) {
        switch (command) {
        case Command::Pick:
            servePick(engine, socket);
            break;
        case Command::Drag:
            serveDrag(socket);
            break;
        case Command::Resume:
            constexpr std::uint8_t acknowledgement = 0;
            socket.send(&acknowledgement, 1);
            socket.flush();
            return;
        }
    }
}

} // namespace

void RemoteDebug::frameBreak(Engine* engine) {
    if (!s_connected)
        return;
    constexpr std::uint8_t frameBreakRecord = 0;
    if (s_outputStream)
        s_outputStream->write(&frameBreakRecord, 1);
    if (s_outputSocket && s_outputSocket->isConnected())
        serveDebugger(*engine, *s_outputSocket);
}

void RemoteDebug::onItemRemoved(const Item* item) {
    // If the picked body itself leaves, both helpers are destroyed. With no pick, `release` does
    // nothing.
    if (item == s_pick.body || item == s_pick.dragBody || item == s_pick.spring)
        release(item);
}

void RemoteDebug::onEngineDestroyed(const Engine* engine) {
    // The pick is merely forgotten, as the engine that would destroy its items is going away.
    if (engine == s_pick.engine)
        s_pick = Pick();
}

} // namespace vek
