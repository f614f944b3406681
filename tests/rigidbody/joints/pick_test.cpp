/*
 * Tests dragging a body by remote control: commands are written as bytes into a scripted socket,
 * and a step of the engine reads and answers them. A pick ties the body by a spring to a second
 * body that follows the points sent. The tests then end the pick in different ways and check that
 * its items leave the engine with it.
 */
#include "rigidbody/vek_rbspringdamper.h"
#include "support/scripted_socket.h"
#include "support/world.h"
#include "vek_objectid.h"

#include <bit>

namespace vek::test {
namespace {

struct Picking : testing::Test {
    Picking() {
        world.engine.setGravity(0);
        RemoteDebug::setSocket(&socket);
        RemoteDebug::connect(0); // No records, so that the socket carries the dialogue alone.
    }
    // Runs before the members are destroyed, so `RemoteDebug` lets go of the socket while it still
    // exists.
    ~Picking() override {
        RemoteDebug::disconnect();
        RemoteDebug::setSocket(nullptr);
    }

    // Sends the lowest byte first: 0x01020304 goes out as 04 03 02 01.
    void feedWord(std::uint32_t word) {
        for (int shift = 0; shift < 32; shift += 8)
            socket.incoming.push_back(static_cast<std::uint8_t>(word >> shift));
    }
    // A point takes four words, the last of them a filler of 0.
    void feedPoint(const Point& point) {
        for (const float value : {point[0], point[1], point[2], 0.f})
            feedWord(std::bit_cast<std::uint32_t>(value));
    }
    void feedPick(const void* object) {
        socket.feed("+");
        feedWord(ObjectId::of(object));
    }

    /// Resumes the step, and checks that all was read and answered.
    void step() {
        socket.feed("*");
        world.step();
        EXPECT_TRUE(socket.incoming.empty());
        EXPECT_EQ(socket.takeSent(), Bytes{0});
    }

    // The count of one joint also covers a repeated pick, which must replace the earlier spring
    // and not add to it.
    RBSpringDamper* pickBody() {
        feedPick(body);
        feedPoint(body->getOrigin());
        step();
        const auto& joints = body->getPersistentInteractions();
        EXPECT_EQ(joints.getCount(), 1u);
        return itemCast<RBSpringDamper>(joints[0]);
    }

    bool isReleased() const { return world.engine.getItems().getCount() == itemsAtStart; }

    ScriptedSocket socket;
    World world;
    RigidBody* body = world.addBody({1, 0, 0}, 2);
    // Must stay declared after `body`, which it counts in.
    const unsigned itemsAtStart = world.engine.getItems().getCount();
};

TEST_F(Picking, DragsABodyAndLetsItGo) {
    pickBody();
    const RBSpringDamper* spring = pickBody();
    EXPECT_FLOAT_EQ(spring->getK(), 600);
    EXPECT_FLOAT_EQ(spring->getD(), 60);

    for (int i = 0; i < 120; ++i) {
        // The `?` must draw no answer and not disturb the command after it.
        socket.feed("?,");
        feedPoint({1, 3, 0});
        step();
    }
    EXPECT_TRUE(isNear(body->getOrigin(), {1, 3, 0}, 0.01f));

    socket.feed(",");
    // The point is read in full, but must not move the target.
    feedPoint({NAN, 0, 0});
    step();
    EXPECT_TRUE(isNear(spring->getRigidBody1()->getOrigin(), {1, 3, 0}));

    feedPick(nullptr);
    socket.feed(",");
    step();
    EXPECT_TRUE(isReleased());
}

TEST_F(Picking, AnythingButABodyOfTheSceneReleases) {
    // The spring's own first body is no valid pick, so no point follows the id.
    feedPick(pickBody()->getRigidBody1());
    step();
    EXPECT_TRUE(isReleased());

    pickBody();
    feedPick(world.material);
    step();
    EXPECT_TRUE(isReleased());
}

TEST_F(Picking, EndsWhenAnyOfItsItemsLeaves) {
    world.engine.destroy(pickBody());
    EXPECT_TRUE(isReleased());
    world.engine.destroy(pickBody()->getRigidBody1());
    EXPECT_TRUE(isReleased());

    pickBody();
    world.engine.destroy(body);
    // Makes up for the destroyed body, so that the count can match again.
    body = world.addBody({0, 0, 0});
    EXPECT_TRUE(isReleased());
    socket.feed(",");
    step();

    pickBody(); // This one is left to `destroyAll`.
}

TEST_F(Picking, EndsWithItsEngine) {
    std::vector<std::unique_ptr<Item>> leftBehind;
    {
        Engine engine(nullptr);
        auto* picked = VEK_NEW RigidBody();
        engine.insert(picked);
        feedPick(picked);
        feedPoint({0, 0, 0});
        socket.feed("*");
        // This engine is stepped directly, since `step` would run the fixture's world.
        engine.simulate(World::dt);
        EXPECT_EQ(socket.takeSent(), Bytes{0});
        for (Item* item : engine.getItems())
            leftBehind.emplace_back(item);
    }
    // The picked body, the spring and the body that pulls it.
    EXPECT_EQ(leftBehind.size(), 3u);
    socket.feed(","); // With a pick in force, this would wait for a point.
    step();
}

} // namespace
} // namespace vek::test
