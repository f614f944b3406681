/*
 * Runs the same scenes through two proximity detectors and compares the interactions that the
 * engine holds with pairs found by a double loop over all elements. The fixture keeps its own
 * lists of entities and blocks beside the engine; its helpers add, nudge, block and destroy
 * through both, so the two views stay in step. A test changes the world, calls engine.step(), and
 * only then compares listInteractions() with bruteForce(). The later tests pin down single cases
 * by hand: sleeping entities, boxes that just touch, and a layer changed during an overlap.
 */
#include "support/math_checks.h"
#include "support/test_items.h"
#include "vek_aabbproximitydetector.h"

#include <limits>
#include <map>
#include <set>
#include <utility>
#include <vector>

namespace vek::test {
namespace {

using ElementPairs = std::multiset<std::pair<Element*, Element*>>;

template <typename DetectorClass>
class Detector : public testing::Test {
protected:
    // The two detectors differ on boxes that share only a face: AABBProximityDetector pairs them,
    // DefaultProximityDetector does not.
    static constexpr bool countsTouching = std::is_same_v<DetectorClass, AABBProximityDetector>;

    /// Entities of this type do not meet each other.
    static constexpr unsigned loner = 1;

    Detector() {
        // Without enlargement, overlap() can judge the same boxes as the detector.
        engine.setBoundsEnlargementFactor(0);
        engine.add<InteractionBlock>(loner, loner);
    }

    TestEntity* add(const Point& position, const Vector& halfExtents = {1, 1, 1}) {
        return entities.emplace_back(engine.add<TestEntity>(position, halfExtents));
    }

    // Blocks that name the entity go first, while both their owners still exist. Their rows are
    // erased after the loop, so that the map does not change under its iteration. The entity
    // leaves the list before the engine destroys it, because a hook that runs during the
    // destruction may call pick() and must not get it.
    void destroy(TestEntity* entity) {
        for (const auto& [pair, block] : blocks)
            if (pair.first == entity || pair.second == entity)
                engine.destroy(block);
        std::erase_if(blocks, [&](const auto& row) { return !engine.contains(row.second); });
        std::erase(entities, entity);
        engine.destroy(entity);
    }

    /// On a grid of quarters, where the arithmetic is exact and many boxes touch.
    Vector draw(int low, int high) {
        // Both ends are included: draw(-20, 20) gives coordinates from -5 to 5 in steps of 0.25.
        const auto quarters = [&] {
            return static_cast<float>(low + static_cast<int>(random.index(high - low + 1)));
        };
        return Vector{quarters(), quarters(), quarters()} * 0.25f;
    }

    void addAtRandom() {
        const Point position(draw(-20, 20));
        TestEntity* entity = add(position, draw(1, 8));
        // Types run from 0 to 3, so about one entity in four is a loner. The layers of second
        // elements run from 1 to 3: 1 and 2 share no bit, while 3 meets both.
        entity->setType(random.index(4));
        if (random.index(3) == 0) {
            auto* second = VEK_NEW TestElement({1, 1, 1}, draw(-4, 4));
            second->setInteractionLayer(1 + random.index(3));
            entity->insertElement(second);
        }
    }

    // Needs at least one entity.
    TestEntity* pick() { return entities[random.index(static_cast<unsigned>(entities.size()))]; }

    /// Blocks the owners of an interaction, if the entity picked has one.
    void blockAtRandom() {
        // Stops after the first interaction, since adding the block may change the list that the
        // loop walks.
        for (const ElementInteraction* interaction : pick()->getElement()->getVolatileInteractions()) {
            BoundedEntity *a = interaction->getBoundedEntity1(), *b = interaction->getBoundedEntity2();
            // The smaller pointer comes first in the key, and mayInteract() looks pairs up in the
            // same order.
            blocks.emplace(std::minmax(a, b), engine.add<InteractionBlock>(a, b));
            return;
        }
    }

    void unblockAtRandom() {
        if (blocks.empty())
            return;
        const auto row = std::next(blocks.begin(), random.index(static_cast<unsigned>(blocks.size())));
        engine.destroy(row->second);
        blocks.erase(row);
    }

    bool mayInteract(Element* a, Element* b) const {
        BoundedEntity *ownerA = a->getBoundedEntity(), *ownerB = b->getBoundedEntity();
        return ownerA != ownerB && (a->getInteractionLayer() & b->getInteractionLayer()) != 0 &&
               !blocks.contains(std::minmax(ownerA, ownerB)) &&
               !(ownerA->getType() == loner && ownerB->getType() == loner);
    }

    void nudge(TestEntity* entity) { entity->moveTo(entity->getPosition() + draw(-2, 2)); }

    std::vector<Element*> listElements() const {
        std::vector<Element*> elements;
        for (const TestEntity* entity : entities)
            for (Element* element : entity->getElements())
                elements.push_back(element);
        return elements;
    }

    // An interaction shows up under both its elements, and the pointer comparison keeps one of the
    // two sightings. The result is a multiset so that a pair which interacts twice differs from
    // bruteForce(), which lists it once.
    ElementPairs listInteractions() const {
        ElementPairs pairs;
        for (Element* element : listElements())
            for (const ElementInteraction* interaction : element->getVolatileInteractions())
                if (Element* other = interaction->getOtherElement(element); element < other)
                    pairs.emplace(element, other);
        return pairs;
    }

    static bool overlap(const AABB& a, const AABB& b) {
        for (int axis = 0; axis < 3; ++axis) {
            const float depth = a.getExtent()[axis] + b.getExtent()[axis] -
                                std::abs(a.getOrigin()[axis] - b.getOrigin()[axis]);
            // Written so that a NaN depth fails either comparison: a box with a NaN coordinate
            // overlaps nothing.
            if (!(countsTouching ? depth >= 0 : depth > 0))
                return false;
        }
        return true;
    }

    ElementPairs bruteForce() const {
        ElementPairs pairs;
        const std::vector<Element*> elements = listElements();
        for (Element* a : elements)
            for (Element* b : elements)
                if (a < b && overlap(a->getBounds(), b->getBounds()) && mayInteract(a, b))
                    pairs.emplace(a, b);
        return pairs;
    }

    TestEngine engine{VEK_NEW DetectorClass()};
    // Pointers to items in the engine. Entities must leave through destroy(), or pick() could
    // return one that is gone.
    std::vector<TestEntity*> entities;
    std::map<std::pair<BoundedEntity*, BoundedEntity*>, InteractionBlock*> blocks;
    Random random;
};

using DetectorClasses = testing::Types<DefaultProximityDetector, AABBProximityDetector>;
TYPED_TEST_SUITE(Detector, DetectorClasses, );

} // namespace

TYPED_TEST(Detector, InteractionsMatchBruteForce) {
    this->engine.step();
    for (int count = 0; count < 80; ++count)
        this->addAtRandom();

    for (int step = 0; step < 100; ++step) {
        this->engine.step();
        ASSERT_EQ(this->listInteractions(), this->bruteForce()) << "step " << step;

        for (int count = 0; count < 40; ++count)
            this->nudge(this->pick());
        this->blockAtRandom();
        if (step % 3 == 0)
            this->unblockAtRandom();
        this->destroy(this->pick());
        this->addAtRandom();
        // NaN plus an offset is still NaN, so later nudges do not bring this entity back among the
        // others.
        if (step % 10 == 0)
            this->pick()->moveTo({0, std::numeric_limits<float>::quiet_NaN(), 0});
    }
}

TYPED_TEST(Detector, HandlersMayChangeTheWorldFromWithin) {
    for (int count = 0; count < 60; ++count)
        this->addAtRandom();

    // The hooks below update this engine's detector while the one under test may be in the middle
    // of its own work. If that one relies on a selected context, it must select its own again
    // before it goes on.
    Engine other(VEK_NEW DefaultProximityDetector());
    const Array<Element*> nothing;
    int mischiefLeft = 0;
    const HookListener listener([&](std::string_view hook, Item*) {
        if (hook != "Interaction::onInsert" && hook != "Interaction::onRemove")
            return;
        other.getProximityDetector()->update(&nothing); // Selects the other context.
        if (mischiefLeft == 0 || this->random.index(2) == 0)
            return;
        // The changes below can set off further hooks. Counting down before acting bounds that
        // recursion to ten changes a step.
        --mischiefLeft;
        TestEntity* victim = this->pick();
        switch (this->random.index(3)) {
        case 0:
            this->destroy(victim);
            this->add(Point(this->draw(-20, 20)));
            break;
        case 1:
            this->nudge(victim);
            this->engine.synchronize(victim);
            break;
        default:
            this->nudge(victim);
            this->engine.commit(victim);
        }
    });

    for (int step = 0; step < 100; ++step) {
        for (int count = 0; count < 30; ++count)
            this->nudge(this->pick());
        mischiefLeft = 10;
        this->engine.step();
        // A second step without interference lets the detector catch up with changes made late in
        // the first, so that brute force is a fair measure.
        mischiefLeft = 0;
        this->engine.step();
        ASSERT_EQ(this->listInteractions(), this->bruteForce()) << "step " << step;
    }
}

TYPED_TEST(Detector, WakingFindsMissingPairsButNotDeletedPartners) {
    this->engine.setInteractionMode(Engine::InteractionMode::KeepAsleep);
    for (const float x : {0.0f, 1.0f, -1.5f})
        this->add({x, 0, 0})->setActive(false);
    this->engine.step();
    EXPECT_TRUE(this->listInteractions().empty());

    // Only the box at -1.5 is left as a partner for the one at 0. They overlap by 1 + 1 - 1.5 =
    // 0.5, so waking must find exactly one pair.
    this->destroy(this->entities[1]);
    this->entities[0]->setActive(true);
    ASSERT_EQ(this->listInteractions().size(), 1u);
    Element* waker = this->entities[0]->getElement();
    EXPECT_EQ(waker->getVolatileInteractions()[0]->getElement1(), waker);
}

TYPED_TEST(Detector, BoxesThatTouchWhenTheirBlockGoesMeetByTheDetectorsRuleAndPartLater) {
    TestEntity* lower = this->add({0, 0, 0});
    // The depth on y is 1 + 1 - 2 = 0: the boxes touch but do not penetrate.
    TestEntity* upper = this->add({0, 2, 0});
    auto* block = this->engine.template add<InteractionBlock>(lower, upper);
    this->engine.step();
    this->engine.destroy(block);
    // No step comes between: destroying the block must itself look for the pair again.
    EXPECT_EQ(this->listInteractions().size(), this->countsTouching ? 1u : 0u);

    upper->moveTo({0, 100, 0});
    this->engine.step();
    EXPECT_TRUE(this->listInteractions().empty());
}

TYPED_TEST(Detector, OnlyBruteForceJudgesAStandingOverlapAfresh) {
    TestEntity* mover = this->add({0, 0, 0});
    this->add({1, 0, 0});
    this->engine.step();
    mover->getElement()->setInteractionLayer(2);
    // The overlap never ends, as its depth on x goes from 1 to 1.5. One detector drops the pair
    // for its layers at once; the other keeps it until the boxes part.
    mover->moveTo({0.5f, 0, 0});
    this->engine.step();
    EXPECT_EQ(this->listInteractions().size(), this->countsTouching ? 0u : 1u);

    mover->moveTo({9, 0, 0});
    this->engine.step();
    EXPECT_TRUE(this->listInteractions().empty());
}

} // namespace vek::test
