/*
 * Loads short XML texts through a ReaderModule and checks the items, the error messages and the
 * state left behind. Each tag's reader makes an item and holds it; a parent takes a child's item
 * in onChildEnd, and ThingTagReader inserts its own into the output container in onEnd.
 * ThingModule registers the two test readers with the ReaderModule. In the fixture, load() wraps a
 * text in the root tag and failureOf() returns the bare message, and several tests then check that
 * the output frame and the directory are back at their start.
 */
#include "reader/vek_frametagreader.h"
#include "reader/vek_itemtagreader.h"
#include "reader/vek_readermodule.h"
#include "reader/vek_tagregistration.h"
#include "reader/vek_userdataevent.h"
#include "reader/vek_vektagreader.h"
#include "support/temporary_directory.h"
#include "vek_boundedentity.h"
#include "vek_element.h"
#include "vek_engine.h"
#include "vek_eventhandler.h"
#include "vek_interactionblock.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vek::test {
namespace {

class Part : public Element {
    VEK_ITEM(Part, Element, 90001)

public:
    ElementId getElementId() const override { return ElementId::Sphere; }
    void computeBounds(AABB&) override {}
};

class Thing : public BoundedEntity {
    VEK_ITEM(Thing, BoundedEntity, 90002)

public:
    Frame frame;
};

class PartTagReader : public ItemTagReader {
    VEK_TAG_READER(PartTagReader, ItemTagReader)

public:
    // The reader keeps the part until a parent takes it. A part that nobody takes is not inserted
    // anywhere.
    void onBegin() override { holdItem(VEK_NEW Part()); }
};

class ThingTagReader : public ItemTagReader {
    VEK_TAG_READER(ThingTagReader, ItemTagReader)

public:
    void onBegin() override { m_thing = holdItem(VEK_NEW Thing()); }

    void onAttribute(const String& name, const String& value) override {
        // Called only for its failure: an unknown name, or an item that is no Thing, ends the
        // load. The result is not needed.
        if (name == "beside")
            find<Thing>(value);
        ItemTagReader::onAttribute(name, value);
    }

    void onChildEnd(const String& name, TagReader* child) override {
        // Null when the child is read by another kind of reader. With several frames the last one
        // counts.
        if (const auto* frame = readerCast<FrameTagReader>(child))
            m_thing->frame = frame->getFrame();
        // Ownership passes from the child's reader to the unique_ptr and on to the thing. A child
        // tagged part that holds no Part fails the load.
        if (auto part = name == "part" ? takeItem<Part>(name, child) : nullptr)
            m_thing->insertElement(part.release());
        ItemTagReader::onChildEnd(name, child);
    }

    void onEnd() override {
        // Done at the end, when a nested frame has been read. Own origin (0, 1, 0) under a frame
        // at (1, 2, 3) turned a quarter about z gives (-1, 0, 0) + (1, 2, 3) = (0, 2, 3).
        m_thing->frame = getOutputFrame().transformToParent(m_thing->frame);
        insertItem();
        ItemTagReader::onEnd();
    }

private:
    Thing* m_thing = nullptr;
};

constexpr TagRegistration tagReaders[] = {
    {"/thing", newTagReader<ThingTagReader>},
    {"/part", newTagReader<PartTagReader>},
};

class ThingModule : public Module {
    VEK_ITEM(ThingModule, Module, 90000)

public:
    // The first two hooks deal with reader modules already in the engine when this module comes or
    // goes, the last two with those that come or go while it is there. So the order of insertion
    // does not matter.
    void onInsert() override { addTagReaders(getEngine(), tagReaders); }
    void onRemove() override { removeTagReaders(getEngine(), tagReaders); }
    void onItemInserted(Item* item) override { addTagReaders(item, tagReaders); }
    void onItemRemoved(Item* item) override { removeTagReaders(item, tagReaders); }
};

class SceneReading : public testing::Test {
protected:
    SceneReading() {
        engine.insert(reader);
        engine.insert(things);
    }
    ~SceneReading() override { engine.destroyAll(); }

    bool load(const std::string& contents) {
        return reader->loadXMLFromString(("<vek>" + contents + "</vek>").c_str());
    }

    /// The message without its line and the text before it; empty when the load succeeds.
    std::string failureOf(const std::string& contents) {
        const std::string message = load(contents) ? "" : reader->getErrorMessage();
        // A message without that phrase comes back whole, since find() then gives npos.
        return message.substr(0, message.find(" at line "));
    }

    template <typename Reader>
    bool isReadBy(const char* path) {
        // The caller owns the reader it gets, so the temporary frees it. A path that nobody reads
        // gives false.
        return readerCast<Reader>(std::unique_ptr<TagReader>(reader->getTagReader(path)).get()) != nullptr;
    }

    Thing* thing(const char* name) { return itemCast<Thing>(engine.find(name)); }

    void expectPlacedAt(const char* name, const Point& expected) {
        ASSERT_NE(thing(name), nullptr) << name;
        for (const int axis : {0, 1, 2})
            EXPECT_NEAR(thing(name)->frame.getOrigin()[axis], expected[axis], 1e-5f) << name;
    }

    void expectFrameAndDirectoryRestored() {
        EXPECT_TRUE(reader->getOutputFrame() == Frame());
        EXPECT_STREQ(engine.getDirectory(), "/");
    }

    Engine engine{nullptr};
    ReaderModule* reader = VEK_NEW ReaderModule();
    ThingModule* things = VEK_NEW ThingModule();
};

TEST_F(SceneReading, TheLongestRegisteredSuffixWins) {
    reader->registerTagReader("/thing/frame", VekTagReader());
    reader->registerTagReader("/frame", ThingTagReader());
    EXPECT_TRUE(isReadBy<VekTagReader>("/vek/thing/frame"));
    // The reader registered earlier for the same path keeps its place. Unregistering the path
    // removes that one, and the later ThingTagReader, which is an ItemTagReader, shows through.
    EXPECT_TRUE(isReadBy<FrameTagReader>("/vek/frame"));
    // A suffix must match from its slash on: keyframe ends in frame but not in /frame.
    EXPECT_EQ(reader->getTagReader("/vek/keyframe"), nullptr);

    reader->unregisterTagReader("/frame");
    EXPECT_TRUE(isReadBy<ItemTagReader>("/vek/frame"));
}

TEST_F(SceneReading, AModulesReadersFollowEitherModuleInAndOut) {
    engine.remove(reader);
    EXPECT_FALSE(isReadBy<ThingTagReader>("/thing") || isReadBy<VekTagReader>("/vek"));
    engine.insert(reader);
    EXPECT_TRUE(load("<thing/>"));
    engine.destroy(things);
    EXPECT_EQ(failureOf("<thing/>"), "Unrecognized tag");
}

TEST_F(SceneReading, FramesAndDirectoriesNest) {
    ASSERT_TRUE(load(R"(
        <frame origin="1 2 3" rotation="0 0 1.5707963">
            <directory name="level">
                <frame origin="1 0 0"><thing name="inner"/></frame>
                <directory name="7"><thing name="own"><frame origin="0 1 0"/></thing></directory>
            </directory>
        </frame>
        <thing name="outer" beside="level/own"/>)"));
    expectPlacedAt("/level/inner", {1, 3, 3});
    // The inner directory, named 7, adds no level to the path of its item.
    expectPlacedAt("/level/own", {0, 2, 3});
    expectPlacedAt("/outer", {0, 0, 0});
    expectFrameAndDirectoryRestored();
}

TEST_F(SceneReading, LooksUpInTheInputContainerAndInsertsIntoTheOutputOne) {
    ASSERT_TRUE(load("<thing name='/d/old'/>"));
    ItemContainer output;
    reader->setOutputItemContainer(&output);
    // The name in beside is found in the engine's directory d, while the new thing goes to d in
    // the other container.
    EXPECT_TRUE(load("<directory name='d'><thing name='new' beside='old'/></directory>"));
    EXPECT_TRUE(output.find("d/new") && !engine.find("d/new"));
    output.destroyAll();
}

TEST_F(SceneReading, ReportsUserData) {
    struct Handler : EventHandler {
        void handleEvent(Event* event) override {
            const auto* userData = itemCast<UserDataEvent>(event);
            reports.emplace_back(userData->getItem(), userData->getUserData());
        }

        std::vector<std::pair<Item*, std::string>> reports;
    } handler;
    reader->setUserDataEventHandler(&handler);
    ASSERT_TRUE(load("<thing/><thing name='a'><userdata>  hello\n 2<![CDATA[<x> ]]></userdata></thing>"));
    // The thing without user data is not reported. Runs of white space shrink to one space, the
    // ends are trimmed, the number is written out in full and the CDATA keeps its brackets.
    EXPECT_EQ(handler.reports, (decltype(handler.reports){{thing("a"), "hello 2.000000 <x>"}}));
}

TEST_F(SceneReading, AFailedLoadNamesItsLineKeepsEarlierItemsAndUnwinds) {
    const std::string start =
        "<directory name='d'><frame origin='1 1 1'>\n<thing name='kept'/>\n<thing><part/><x";
    EXPECT_FALSE(load(start + "/>"));
    // The message quotes the document up to the tag that failed, two line breaks after the start.
    EXPECT_EQ(reader->getErrorMessage(), "Unrecognized tag at line 3: <vek>" + start);
    EXPECT_NE(thing("d/kept"), nullptr);
    expectFrameAndDirectoryRestored();
}

TEST_F(SceneReading, ReadersFailOnWhatTheyCannotUse) {
    // Both paths are longer than /part and so win over it. The first reader holds no item and the
    // second holds a Thing, two ways of not making a Part.
    reader->registerTagReader("/directory/thing/part", FrameTagReader());
    reader->registerTagReader("/frame/thing/part", ThingTagReader());
    // The first row must load: one number or four will do for an origin, while two are too few.
    // 1e99 exceeds the range of float, and 5e9 that of a 32-bit unsigned number, whose largest
    // value is 4294967295.
    const std::pair<const char*, const char*> cases[] = {
        {"<part/><frame origin='1'/><frame origin='1 2 3 4'/>", ""},
        {"<frame origin='1 2'/>", "Too few numbers in 'origin'"},
        {"<frame rotation='1 1e99 3'/>", "Number out of range in 'rotation'"},
        {"<thing beside='x'/>", "Unknown item 'x'"},
        {"<interactionblock name='b' type='1' type2='2'/><thing beside='b'/>", "Item 'b' is no Thing"},
        {"<directory><thing><part/></thing></directory>", "Element 'part' makes no Part"},
        {"<frame><thing><part/></thing></frame>", "Element 'part' makes no Part"},
        {"<interactionblock object='x' type='1'/>", "Unknown item 'x'"},
        {"<interactionblock type='5e9' type2='1'/>", "Number out of range in 'type'"},
        {"<interactionblock type='1' type2='5e9'/>", "Number out of range in 'type2'"},
    };
    for (const auto& [contents, message] : cases)
        EXPECT_EQ(failureOf(contents), message) << contents;
}

TEST_F(SceneReading, MakesInteractionBlocksFromExactlyTwoAttributes) {
    ASSERT_TRUE(load("<thing name='a'><part/></thing><thing name='b'><part/></thing>"));
    Thing *a = thing("a"), *b = thing("b");
    Element *partOfA = *a->getElements().begin(), *partOfB = *b->getElements().begin();
    engine.setName(partOfA, "pa");
    engine.setName(partOfB, "pb");
    engine.setName(things, "module");

    const auto blockFrom = [&](const std::string& attributes) {
        // Clears the block of the case before, so that it cannot pass for a result of this one.
        // Unsuitable attributes are no error: the load succeeds and makes no block.
        engine.destroy("block");
        EXPECT_TRUE(load("<interactionblock name='block' " + attributes + "/>")) << attributes;
        return itemCast<InteractionBlock>(engine.find("block"));
    };
    // The order of the two objects does not matter, a name without a digit works for the first
    // one, and a type of 3.7 is cut to 3.
    const std::pair<const char*, InteractionBlock> cases[] = {
        {"object='pa' object2='pb'", {partOfA, partOfB}},
        {"object1='pa' object2='b'", {partOfA, b}},
        {"object1='b' object2='pa'", {partOfA, b}},
        {"object1='b' object2='a'", {a, b}},
        {"object1='pa' type1='5'", {partOfA, 5}},
        {"object1='a' type='5'", {a, 5}},
        {"type1='3.7' type2='2'", {3, 2}},
    };
    for (const auto& [attributes, expected] : cases) {
        const InteractionBlock* block = blockFrom(attributes);
        EXPECT_TRUE(block && block->equals(&expected)) << attributes;
    }
    // One or three attributes make no block, nor does an object that is neither an element nor an
    // entity, such as the module.
    for (const char* attributes :
         {"object1='a'", "object2='a' type1='1'", "object1='a' object2='b' type1='1'",
          "object1='module' object2='a'", "object1='module' type1='1'"})
        EXPECT_EQ(blockFrom(attributes), nullptr) << attributes;
}

TEST_F(SceneReading, IncludesFilesInPlaceAndGoesOnAfterOneThatFails) {
    const TemporaryDirectory directory;
    directory.write("good.xml", "<vek><thing name='a'/></vek>");
    directory.write("cut.xml", "<vek><directory name='x'><frame origin='5 5 5'><thing>");

    EXPECT_EQ(failureOf("<include url='missing.xml'/>"), "Could not open file.");
    EXPECT_EQ(failureOf("<include url='cut.xml'/><thing name='after'/>"), "Unexpected end of stream");
    // The outer document was read on after the failed include, though the load reports failure.
    // The thing lies at the root and the origin, so the directory and the frame left open in
    // cut.xml were undone.
    expectPlacedAt("/after", {0, 0, 0});
    EXPECT_TRUE(
        load("<directory name='d'><frame origin='1 2 3'><include url='good.xml'/></frame></directory>"));
    expectPlacedAt("/d/a", {1, 2, 3});
}

TEST_F(SceneReading, RunawayNestingFailsAtOnce) {
    const auto nested = [](unsigned depth, std::string contents) {
        while (depth--)
            contents = "<frame origin='1 0 0'>" + contents + "</frame>";
        return contents;
    };
    // The deepest nesting allowed still loads; one frame more fails.
    EXPECT_EQ(failureOf(nested(ReaderModule::maximumElementDepth + 1, "")), "Elements are nested too deeply");
    EXPECT_EQ(failureOf(nested(ReaderModule::maximumElementDepth, "")), "");

    const TemporaryDirectory directory;
    const std::string twice =
        "<directory name='d'><include url='self.xml'/><include url='self.xml'/></directory>";
    // The file includes itself twice, so reading on after the limit is hit would double the work
    // at each level. The depths put few or many frames between one include and the next.
    for (const unsigned depth : {1, 7}) {
        directory.write("self.xml", "<vek>" + nested(depth, twice) + "</vek>");
        EXPECT_EQ(failureOf(twice), "Includes are nested too deeply");
        expectFrameAndDirectoryRestored();
    }
    directory.write("self.xml", "<vek/>");
    // The same text loads once the file is harmless, so the failures left no count of open
    // includes behind.
    EXPECT_TRUE(load(twice));
}

TEST_F(SceneReading, EveryTruncationFailsWithoutLeaking) {
    const std::string document =
        "<!-- c --><vek><directory name='d'><frame origin='1 2 3'><thing name='a'><part/>"
        "<userdata>1 <![CDATA[x]]></userdata></thing></frame></directory></vek>";
    // Cuts fall inside the comment, tags, attributes and CDATA alike. Those after the closing
    // thing tag have already inserted an item named a, so the whole document must load beside its
    // namesakes.
    for (std::size_t length = 0; length <= document.size(); ++length) {
        EXPECT_EQ(reader->loadXMLFromString(document.substr(0, length).c_str()), length == document.size());
        expectFrameAndDirectoryRestored();
    }
}

} // namespace
} // namespace vek::test
