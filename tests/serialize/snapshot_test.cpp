/*
 * Saves small worlds of linked nodes to bytes, reads them back and checks which items arrive, in
 * what order and with which pointers between them. A test fills the source container, writes it
 * through an output adapter and reads the bytes into the engine, where nodes are found again by a
 * name made from their label. Node's two serialize overloads have to handle the fields in the same
 * order. Failing records, cycles, ownership and deep nesting are all set up through Node's own
 * fields. The clone tests at the end need neither container nor engine.
 */
#include "reader/vek_userdataevent.h"
#include "serialize/vek_binaryserializeinputadapter.h"
#include "serialize/vek_binaryserializeoutputadapter.h"
#include "serialize/vek_serializefilter.h"
#include "serialize/vek_serializemodule.h"
#include "serialize/vek_serializeutils.h"
#include "support/snapshots.h"
#include "vek_boundedentity.h"
#include "vek_element.h"
#include "vek_engine.h"
#include "vek_entityinteraction.h"
#include "vek_eventhandler.h"
#include "vek_fileinputstream.h"
#include "vek_fileoutputstream.h"
#include "vek_interactionblock.h"
#include "vek_objectid.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdio>
#include <memory>
#include <random>

namespace vek::test {
namespace {

class Cube : public Element {
    VEK_ITEM(Cube, Element, 90001)

public:
    ElementId getElementId() const override { return ElementId::Box; }
    void computeBounds(AABB& bounds) override { bounds.setExtent(1, 1, 1); }
};

// During loading, an interaction must find its entities in an engine by the time it is inserted
// itself. A null entity passes, because a reference may read as null.
class Link : public EntityInteraction {
    VEK_ITEM(Link, EntityInteraction, 90002)

public:
    Link() = default;
    Link(Entity* entity1, Entity* entity2) : EntityInteraction(entity1, entity2) {}
    void onInsert() override {
        for (const Entity* entity : {getEntity1(), getEntity2()})
            EXPECT_TRUE(!entity || entity->getEngine());
    }
};

/// Uses every kind of field. Nodes are told apart by their entity type.
class Node : public BoundedEntity {
    VEK_ITEM(Node, BoundedEntity, 90003)

public:
    explicit Node(unsigned label = 0) : BoundedEntity(label, true) {}
    // The node deletes what owned points to, so no two live nodes may hold the same pointer there
    // and no node may own itself. Tests that set up such claims clear them again before the nodes
    // are destroyed.
    ~Node() override { delete owned; }

    // The owned node and the favourite element are written as references, whereas inner goes into
    // this record itself. The flag comes last, so that a failure strikes after the rest has been
    // read.
    void serialize(SerializeOutputAdapter* out) override {
        BoundedEntity::serialize(out);
        out->writeUInt32(static_cast<unsigned>(links.size()));
        for (Item* link : links)
            out->writeReference(link);
        out->writeReference(owned);
        SerializeUtils::writeElementReference(out, favourite);
        out->writeReferenceInline(inner.get());
        out->writeEventHandler(handler);
        out->writeReal(weight);
        out->writeBool(sound);
    }

    void serialize(SerializeInputAdapter* in) override {
        BoundedEntity::serialize(in);
        links.resize(in->readCount(SerializeInputAdapter::minimumReferenceSize));
        for (Item*& link : links)
            link = in->readReference();
        // Held in a local for now. If it went straight into the member, a record that fails later
        // would leave a node whose destructor deletes an item it never acquired.
        Node* candidate = in->readReferenceTo<Node>();
        favourite = SerializeUtils::readElementReference(in);
        inner.reset(in->readInline<Node>());
        handler = in->readEventHandler();
        weight = in->readReal();
        in->expect(in->readBool());
        // The claim is made after the last check and kept only if adopt grants it. A part claimed
        // by a damaged node and then by a sound one thus goes to the sound one.
        owned = in->adopt(candidate) ? candidate : nullptr;
    }

    void onRemove() override {
        if (owned && owned->getEngine())
            owned->getEngine()->remove(owned);
    }

    std::vector<Item*> links;
    Node* owned = nullptr;
    Element* favourite = nullptr;
    std::unique_ptr<Node> inner;
    EventHandler* handler = nullptr;
    float weight = 0.0f;
    /// False writes a record that fails at its very end.
    bool sound = true;
};

class NodeModule : public Module {
    VEK_ITEM(NodeModule, Module, 90000)

public:
    Item* createInstanceOf(unsigned classID) override { return createOneOf<Cube, Link, Node>(classID); }
};

using Labels = std::vector<unsigned>;

// Handles both kinds of event that a Reader listens to and tells them apart by cast. Created items
// other than nodes are passed over.
struct Listener : EventHandler {
    void handleEvent(Event* event) override {
        if (const auto* read = itemCast<SerializeInputEvent>(event))
            if (const Node* node = itemCast<Node>(read->getCreatedItem()))
                announced.push_back(node->getType());
        if (const auto* userData = itemCast<UserDataEvent>(event))
            texts.push_back(String(userData->getUserData()).getArray());
    }

    Labels announced;
    std::vector<std::string> texts;
};

class RefuseLabel : public SerializeFilter {
public:
    explicit RefuseLabel(unsigned label) : m_label(label) {}
    bool serializeItem(const Item* item) override {
        const Node* node = itemCast<Node>(item);
        return node && node->getType() != m_label;
    }

private:
    unsigned m_label;
};

struct Writer {
    explicit Writer(SerializeModule* module,
                    SerializeFilter* filter = SerializeOutputAdapter::defaultFilter())
        : out(&stream, module, filter) {}

    const Bytes& finish() {
        out.close();
        return stream.bytes;
    }

    // The stream is declared before the adapter that points to it, so it is built first and
    // destroyed last.
    BytesOutputStream stream;
    BinarySerializeOutputAdapter out;
};

struct Reader {
    Reader(const Bytes& bytes, SerializeModule* module) : stream(bytes), in(&stream, module) {
        in.setEventHandler(&listener);
        in.setUserDataEventHandler(&listener);
    }

    Listener listener;
    BytesInputStream stream;
    BinarySerializeInputAdapter in;
};

class Snapshot : public testing::Test {
protected:
    Snapshot() {
        engine.insert(module);
        engine.insert(VEK_NEW NodeModule());
    }

    // Loaded nodes may link to items of source when it serves as a share container, so the engine
    // is emptied first.
    ~Snapshot() override {
        engine.destroyAll();
        source.destroyAll();
    }

    /// A node of the world that is saved, named after its label.
    Node* add(unsigned label, std::vector<Item*> links = {}) {
        // Arguments are evaluated before the call, so nested calls insert the linked nodes first:
        // add(1, {add(2), add(3)}) fills source in the order 2, 3, 1.
        auto* node = VEK_NEW Node(label);
        node->links = std::move(links);
        source.insertNamedItem(node, std::to_string(label).c_str());
        return node;
    }

    static void own(Node* owner, Node* node) {
        owner->owned = node;
        node->setManaged(true);
    }

    Node* loaded(unsigned label) { return itemCast<Node>(engine.find(std::to_string(label).c_str())); }

    Labels loadedLabels() {
        Labels labels;
        for (Item* item : engine.getItems())
            if (const Node* node = itemCast<Node>(item))
                labels.push_back(node->getType());
        return labels;
    }

    ItemContainer source;
    Engine engine{nullptr};
    SerializeModule* module = VEK_NEW SerializeModule();
};

TEST_F(Snapshot, SharesItemsAndDeliversThemBeforeTheirUsers) {
    Node* first = add(1);
    Node* shared = add(3);
    // Node 1 links to 2 and 3, and 2 links to 3. Reading 1 needs 2, which needs 3, so they arrive
    // as 3, 2, 1 although source holds them as 1, 3, 2.
    first->links = {add(2, {shared}), nullptr, shared};
    for (int i = 0; i < 3; ++i)
        shared->insertElement(first->favourite = VEK_NEW Cube());

    Reader reader(saveAll(source), module);
    reader.in.readAllItems(&engine);
    EXPECT_EQ(loadedLabels(), (Labels{3, 2, 1}));
    EXPECT_EQ(reader.listener.announced, (Labels{3, 2, 1}));
    EXPECT_EQ(loaded(1)->links, (std::vector<Item*>{loaded(2), nullptr, loaded(3)}));
    EXPECT_EQ(loaded(2)->links[0], loaded(3));
    EXPECT_EQ(loaded(1)->favourite, loaded(3)->getElements().getLast());

    // Asking again for an item already read returns the same one. Once the read items are cleared,
    // the name yields a new copy, which the caller must delete as no container takes it.
    EXPECT_EQ(reader.in.readItem("3", &engine), loaded(3));
    reader.in.clearReadItems();
    const std::unique_ptr<Item> again(reader.in.readItem("3", nullptr));
    EXPECT_TRUE(again && again.get() != loaded(3) && !engine.contains(again.get()));
}

TEST_F(Snapshot, PassesThroughAFile) {
    add(1, {add(2), add(3)})->weight = 4.0f;
    const std::string path = testing::TempDir() + "vek_snapshot_" + std::to_string(std::random_device()());
    {
        FileOutputStream file(path.c_str(), "wb");
        BinarySerializeOutputAdapter(&file, module).writeAllItems(&source);
    }
    {
        FileInputStream file(path.c_str(), "rb");
        BinarySerializeInputAdapter(&file, module).readItem("1", &engine);
    }
    // Removed ahead of the assertion, which leaves the test when it fails and would leave the file
    // behind.
    std::remove(path.c_str());
    ASSERT_EQ(loadedLabels(), (Labels{2, 3, 1}));
    EXPECT_EQ(loaded(1)->weight, 4.0f);
}

TEST_F(Snapshot, WritesAnItemOnceAndOnlyIfTheFilterAgrees) {
    Node* node = add(1, {add(2), add(3)});
    Writer writer(nullptr);
    EXPECT_EQ(writer.out.writeItem(module), 0u);
    EXPECT_EQ(writer.out.writeItem(nullptr), 0u);
    // setFilter hands back the filter it replaces, and the caller deletes it. From here on node 2
    // is refused, so the link to it reads as null.
    delete writer.out.setFilter(VEK_NEW RefuseLabel(2));
    const unsigned identifier = writer.out.writeItem(node);
    const std::size_t size = writer.stream.bytes.size();
    EXPECT_EQ(writer.out.writeItem(node), identifier);
    EXPECT_EQ(writer.stream.bytes.size(), size);

    const Node* copy = itemCast<Node>(Reader(writer.finish(), module).in.readItem(identifier, &engine));
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->links[0], nullptr);
    EXPECT_EQ(loadedLabels(), (Labels{3, 1}));
}

TEST_F(Snapshot, WritesAllThatStaysWhileARecordTakesItemsOutOfTheContainer) {
    // Has no item macro of its own, so it is written under Node's class and comes back as a plain
    // node with label 0. Writing it destroys 1, which is already written, and 2, which still lies
    // ahead; hence 1, 0, 3, 4.
    struct Evictor : Node {
        using Node::serialize;
        void serialize(SerializeOutputAdapter* out) override {
            container->destroy("1");
            container->destroy("2");
            Node::serialize(out);
        }
        ItemContainer* container = nullptr;
    };
    auto* evictor = VEK_NEW Evictor();
    evictor->container = &source;
    add(1);
    source.insert(evictor);
    for (const unsigned label : {2, 3, 4})
        add(label);

    loadAll(saveAll(source), engine);
    EXPECT_EQ(loadedLabels(), (Labels{1, 0, 3, 4}));
}

TEST_F(Snapshot, ResolvesReferencesByTheSharingScheme) {
    Node unnamed(3);
    Node* node = add(1, {add(2), &unnamed});
    node->weight = 4.0f;
    const Bytes bytes = saveAll(source);
    module->addShareContainer(&source);

    // The share container's item has the first link's name; only the file has the second's identifier.
    using enum SerializeItemInputScheme;
    for (const SerializeItemInputScheme scheme : {ByIdentifier, ByName, ByNameThenIdentifier, None}) {
        Reader reader(bytes, module);
        reader.in.setItemSharingScheme(scheme);
        const Node* copy = itemCast<Node>(reader.in.readItem(ObjectId::of(node), &engine));
        ASSERT_TRUE(copy);
        // By identifier, both links come from the file. By name, the first is the item in source
        // and the unnamed second is null. By name and then identifier, both are filled, the first
        // from source. The weight follows the links in the record, so it shows that reading goes
        // on correctly afterwards.
        EXPECT_EQ(copy->links[0] != nullptr, scheme != None);
        EXPECT_EQ(copy->links[0] == node->links[0], scheme == ByName || scheme == ByNameThenIdentifier);
        EXPECT_EQ(copy->links[1] != nullptr, scheme == ByIdentifier || scheme == ByNameThenIdentifier);
        EXPECT_EQ(copy->weight, 4.0f);
    }
}

TEST_F(Snapshot, LeavesReferencedItemsToAShareContainer) {
    Node* node = add(1, {add(2)});
    module->addShareContainer(&source);
    Writer writer(module);
    // With false, node 2 is left out of the file. The link to it is then found in source through
    // the module, so the loaded node holds the very pointer of the original.
    writer.out.writeItem(node, false);

    Reader(writer.finish(), module).in.readAllItems(&engine);
    EXPECT_EQ(loadedLabels(), Labels{1});
    EXPECT_EQ(loaded(1)->links, node->links);
}

TEST_F(Snapshot, FollowsReferencesAndCyclesAcrossFiles) {
    Node* second = add(2);
    Node* first = add(1, {second});
    second->links = {first};
    // The first file lacks node 2 and the second has both. Identifiers agree between the writers,
    // and the second reader announces 2 alone, as 1 is already loaded. The link from 1 is filled
    // in only when 2 turns up.
    Writer writer1(module, VEK_NEW RefuseLabel(2));
    Writer writer2(module);
    const unsigned identifier = writer1.out.writeItem(first);
    writer2.out.writeItem(second, true, "2");
    EXPECT_EQ(writer2.out.writeItem(first), identifier);

    Reader reader1(writer1.finish(), module);
    Reader reader2(writer2.finish(), module);
    const Node* copy = itemCast<Node>(reader1.in.readItem(identifier, &engine));
    reader2.in.readAllItems(&engine);
    ASSERT_EQ(loadedLabels(), (Labels{1, 2}));
    EXPECT_EQ(reader2.listener.announced, Labels{2});
    EXPECT_EQ(copy->links[0], loaded(2));
    EXPECT_EQ(loaded(2)->links[0], copy);
}

TEST_F(Snapshot, InsertsTheEntitiesOfACycleFirst) {
    Node* node = add(1);
    Link link(node, add(2));
    node->links = {&link};
    // The cycle is entered from either end in turn. Both times the entities have to be inserted
    // ahead of the link, or the check in Link::onInsert fails.
    for (Item* start : std::initializer_list<Item*>{node, &link})
        EXPECT_TRUE(loadItem(saveItem(start), engine));
}

TEST_F(Snapshot, AFailureTakesDownOnlyTheItemsOnACycleWithIt) {
    // 1 -> 2 -> 3 -> 4 -> 2 and 3 -> 5, where 2 fails after the others have been read.
    Node* user = add(1);
    Node* damaged = add(2);
    user->links = {damaged};
    damaged->links = {add(3, {add(4, {damaged}), add(5)})};
    damaged->sound = false;

    Reader reader(saveAll(source), module);
    reader.in.readAllItems(&engine);
    // Nodes 2, 3 and 4 need one another and go together. Node 5 is used by the cycle without
    // needing it, and 1 merely loses its link. Nodes 3 and 4 are not announced either, so the
    // listener hears of no item that is then withdrawn.
    ASSERT_EQ(loadedLabels(), (Labels{5, 1}));
    EXPECT_EQ(reader.listener.announced, (Labels{5, 1}));
    EXPECT_EQ(loaded(1)->links[0], nullptr);
}

TEST_F(Snapshot, ACycleWithADamagedItemReadsAsNullInWhateverOrderItIsAskedFor) {
    // 4 -> 1 -> 2 -> 3 -> 1, 1 -> 6 -> 2 and 3 -> 5, where 2 fails after its link has been read.
    Node* first = add(1);
    Node* damaged = add(2, {add(3, {first, add(5)})});
    first->links = {damaged, add(6, {damaged})};
    add(4, {first});
    damaged->sound = false;
    const Bytes bytes = saveAll(source);

    // Nodes 1, 2, 3 and 6 can all reach one another, so they fail together. Node 4 only points
    // into that group and 5 is only pointed to, so these two remain wherever reading starts.
    for (const char* start : {"1", "2", "3", "4", "6"}) {
        ItemContainer world;
        Reader reader(bytes, module);
        EXPECT_EQ(reader.in.readItem(start, &world) != nullptr, start == std::string("4")) << start;
        reader.in.readAllItems(&world);

        Labels labels;
        for (Item* item : world.getItems())
            labels.push_back(itemCast<Node>(item)->getType());
        EXPECT_EQ(labels, (Labels{5, 4})) << start;
        EXPECT_EQ(itemCast<Node>(world.find("4"))->links[0], nullptr) << start;
        world.destroyAll();
    }
}

TEST_F(Snapshot, BoundsTheDepthOfReferencesAndOfInlineItems) {
    constexpr unsigned length = 20000;
    Node* head = nullptr;
    // Reading from the head would nest 20000 references deep. The chain is cut off instead: the
    // head still loads, with 511 nodes in all.
    for (unsigned label = 1; label <= length; ++label)
        head = add(label, {head});
    EXPECT_TRUE(loadItem(saveItem(head), engine));
    EXPECT_EQ(loadedLabels().size(), 511u);

    Node outermost;
    Node* innermost = &outermost;
    // An inline node is part of its owner's record and cannot be dropped like a reference, so
    // nesting too deep fails the whole load.
    for (int depth = 0; depth < 600; ++depth) {
        innermost->inner = std::make_unique<Node>();
        innermost = innermost->inner.get();
    }
    EXPECT_EQ(loadItem(saveItem(&outermost), engine), nullptr);
}

TEST_F(Snapshot, GivesAnItemToOneSoundOwnerAtMost) {
    Node* part = add(1);
    Node* damaged = add(2);
    Node* owner = add(3);
    Node* rival = add(4);
    Node* orphan = add(5);
    damaged->sound = false;
    orphan->setManaged(true);
    for (Node* claimant : {damaged, owner, rival})
        own(claimant, part);
    orphan->owned = orphan;
    const Bytes bytes = saveAll(source);
    // After saving, only node 3 keeps its claim; otherwise several destructors would delete the
    // part and the orphan would delete itself. With no owner left, the orphan stops being managed.
    damaged->owned = rival->owned = orphan->owned = nullptr;
    orphan->setManaged(false);

    loadAll(bytes, engine);
    ASSERT_EQ(loadedLabels(), (Labels{1, 3, 4, 5}));
    // Node 2 claims first but fails, so the part goes to 3, the next claimant, and 4 gets null.
    // Node 5 may not own itself and is no longer managed.
    EXPECT_EQ(loaded(3)->owned, loaded(1));
    EXPECT_TRUE(loaded(1)->isManaged());
    EXPECT_EQ(loaded(4)->owned, nullptr);
    EXPECT_EQ(loaded(5)->owned, nullptr);
    EXPECT_FALSE(loaded(5)->isManaged());

    // No owner is read here, yet the part stays managed, unlike node 5 above, which was not asked
    // for by name.
    const std::unique_ptr<Item> askedFor(Reader(bytes, module).in.readItem("1", nullptr));
    EXPECT_TRUE(askedFor->isManaged());
}

TEST_F(Snapshot, LeavesManagedBlocksAndInteractionsToTheirOwners) {
    Node* first = add(1);
    InteractionBlock block(1u, 2u);
    Link link(first, add(2));
    for (Item* item : std::initializer_list<Item*>{&block, &link}) {
        item->setManaged(true);
        source.insert(item);
    }
    source.insertNamedItem(VEK_NEW InteractionBlock(3u, 4u), "kept");
    const Bytes bytes = saveAll(source);
    // Both live on the stack, so they must leave source before they go out of scope.
    source.remove(&block);
    source.remove(&link);

    const unsigned before = engine.getItems().getCount();
    loadAll(bytes, engine);
    EXPECT_EQ(engine.getItems().getCount(), before + 3);
    EXPECT_TRUE(engine.find("kept"));
}

TEST_F(Snapshot, ConsumesUserDataAsItWasWritten) {
    using enum SerializeAdapter::UserDataMode;
    String text("note");
    Node* node = add(1);
    node->setUserData(&text);
    // User data written as a number keeps 32 bits, so of a 64-bit pointer only the lower half
    // comes back.
    const auto lowBits = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(&text));

    for (const auto written : {Number, Text})
        for (const auto read : {Number, Text}) {
            Writer writer(nullptr);
            writer.out.setUserDataMode(written);
            writer.out.writeItem(node, true, "node");
            Reader reader(writer.finish(), module);
            reader.in.setUserDataMode(read);
            const Node* copy = itemCast<Node>(reader.in.readItem("node", &engine));
            ASSERT_TRUE(copy && copy->getType() == 1);
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(copy->getUserData()),
                      written == Number && read == Number ? lowBits : 0);
            EXPECT_EQ(reader.listener.texts,
                      std::vector<std::string>(written == Text && read == Text, "note"));
        }

    Writer writer(nullptr);
    writer.out.setInProcess(true);
    writer.out.writeItem(node, true, "node");
    Reader reader(writer.finish(), module);
    reader.in.setInProcess(true);
    EXPECT_EQ(reader.in.readItem("node", &engine)->getUserData(), &text);
}

TEST_F(Snapshot, SurvivesAnyDamage) {
    Node* first = add(1);
    Node* second = add(2, {first});
    first->insertElement(second->favourite = VEK_NEW Cube());
    first->links = {second};
    first->inner = std::make_unique<Node>();
    own(add(3), add(4, {first}));
    source.insert(VEK_NEW Link(first, second));
    source.insert(VEK_NEW InteractionBlock(second->favourite, second));

    expectSurvivesDamage(
        saveAll(source), [](Engine& world) { world.insert(VEK_NEW NodeModule()); },
        [](Engine& world) {
            for (Item* item : world.getItems())
                if (const Node* node = itemCast<Node>(item)) {
                    // After damage a link may be null, but it must not point to an item outside
                    // the world.
                    for (Item* link : node->links)
                        EXPECT_TRUE(!link || world.contains(link));
                }
            world.simulate(0.01f);
        });
}

TEST(Clone, CopiesWhatIsInlineAndSharesTheRest) {
    Listener listener;
    Node shared;
    Node original(7);
    original.insertElement(original.favourite = VEK_NEW Cube());
    original.links.assign(300, &shared); // More than the buffer first holds.
    original.inner = std::make_unique<Node>(8);
    original.handler = &listener;
    // These are the bits of a NaN with a payload. A NaN is unequal to itself, so the copy is
    // compared by its bits.
    original.weight = std::bit_cast<float>(0x7FC01234u);
    original.setUserData(&shared);
    original.setManaged(true);

    for (int round = 0; round < 2; ++round) {
        const std::unique_ptr<Node> copy(itemCast<Node>(original.clone()));
        ASSERT_TRUE(copy);
        EXPECT_EQ(copy->links, original.links);
        // The copy has a cube of its own, yet its favourite is still the original's cube:
        // references are shared, not redirected to copied elements.
        EXPECT_EQ(copy->favourite, original.favourite);
        ASSERT_EQ(copy->getElements().getCount(), 1u);
        EXPECT_NE(copy->getElements().getFirst(), original.favourite);
        EXPECT_TRUE(copy->inner != original.inner && copy->inner->getType() == 8 && !copy->inner->inner);
        EXPECT_EQ(copy->handler, &listener);
        EXPECT_EQ(std::bit_cast<std::uint32_t>(copy->weight), 0x7FC01234u);
        EXPECT_EQ(copy->getUserData(), &shared);
        EXPECT_TRUE(copy->isManaged());
        MemoryManager::flush();
    }
}

TEST(Clone, AFailedCloneIsNullAndLeavesNoTrace) {
    Node node;
    node.sound = false;
    EXPECT_EQ(node.clone(), nullptr);
    EXPECT_EQ(Item().clone(), nullptr);
    node.sound = true;
    EXPECT_TRUE(std::unique_ptr<Item>(node.clone()));
}

} // namespace
} // namespace vek::test
