// Shapes and shape headers: field tables, draw-group counts, the two name lists, the UV-handler
// map, createShape, and the refusal of headers that drawing would walk into an empty slot.

#include "engine/database/sShape.h"
#include "engine/database/sShapeHeader.h"

#include "core/morvane/ClassObject.h"
#include "core/morvane/FieldObject.h"
#include "core/morvane/MemoryStream.h"
#include "core/morvane/ObjectArrayField.h"
#include "core/morvane/ObjectField.h"
#include "core/morvane/Serializer.h"
#include "engine/database/opengl/sDisplayList.h"
#include "engine/database/opengl/sTexture.h"
#include "engine/database/sState.h"
#include "tests/core/morvane/ObjectTestSupport.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

using _sSerial::_sDisplayList;
using _sSerial::_sShape;
using _sSerial::_sShapeHeader;
using _sSerial::_sState;
using _sSerial::_sTexture;
using morvanetest::make;
using morvanetest::own;

namespace {

// Owns the states, textures and display lists that the shapes of a test point at.
class ShapeScene
{
public:
    // The handle in the vector owns the texture and callers get a borrowed pointer. Growth of the
    // vector moves handles, not textures, so earlier pointers stay good until the scene is
    // destroyed.
    _sTexture* texture(const char* name)
    {
        textures.push_back(make<_sTexture>());
        textures.back()->name.set(name);
        return textures.back().get();
    }

    // The order of bound becomes the texture slot order, and initialize builds its index map from
    // that order. An empty list gives a state without textures. fill is narrowed to eight bits, so
    // 255 is the largest value a test can pass unchanged.
    _sState* state(const char* name, std::initializer_list<_sTexture*> bound, unsigned fill = 0)
    {
        states.push_back(make<_sState>());
        _sState* s = states.back().get();
        s->name.set(name);
        s->fillType = static_cast<uint8_t>(fill);
        // The loop below only assigns to existing slots, so the array needs its full length first.
        s->texture.setArraySize(static_cast<int>(bound.size()));
        int i = 0;
        for (_sTexture* t : bound)
            s->texture[i++] = t;
        return s;
    }

    // A header whose shape i draws with states[i].
    morvanetest::Owned<_sShapeHeader> header(std::initializer_list<_sState*> shapeStates)
    {
        // A shape's links to its state and display list are weak, so the header does not keep them
        // alive. Tests declare the scene before the header, which makes the header die first.
        // initialize is left to the test, so that it can alter the header beforehand.
        auto h = make<_sShapeHeader>();
        h->createShape(static_cast<uint32_t>(shapeStates.size()));
        int i = 0;
        for (_sState* s : shapeStates) {
            h->shape[i]->state = s;
            h->shape[i]->displayList = displayList();
            ++i;
        }
        return h;
    }

    // Made on the first call and then shared by every shape of the scene. The tests only need the
    // slot to be filled, so a single list is enough.
    _sDisplayList* displayList()
    {
        if (!list)
            list = make<_sDisplayList>();
        return list.get();
    }

    // Members are destroyed in reverse order of declaration, so the states go before the textures
    // they point at.
    std::vector<morvanetest::Owned<_sTexture>> textures;
    std::vector<morvanetest::Owned<_sState>> states;
    morvanetest::Owned<_sDisplayList> list;
};

// Copies the names out, so that lists compare by content and a result kept from one initialize
// stays unchanged through the next. An empty name is kept as an empty string.
std::vector<std::string> texts(const morvane::Vector<morvane::String>& list)
{
    std::vector<std::string> out;
    for (int i = 0; i < list.getSize(); ++i)
        out.push_back(list[i].getText());
    return out;
}

// The outer index is the shape and the inner one the texture slot of that shape's state. The value
// is a position in textureNameList, or -1 when the name is not in it.
std::vector<std::vector<int>> handlers(const _sShapeHeader& h)
{
    std::vector<std::vector<int>> out;
    for (int s = 0; s < h.uvHandlerList.getSize(); ++s) {
        std::vector<int> entries;
        for (int k = 0; k < h.uvHandlerList[s].getSize(); ++k)
            entries.push_back(h.uvHandlerList[s][k]);
        out.push_back(entries);
    }
    return out;
}

// Replaces the whole list: the resize fixes the length, then each slot is overwritten.
void setNames(morvane::Vector<morvane::String>& list, std::initializer_list<const char*> names)
{
    list.setArraySize(static_cast<int>(names.size()));
    int i = 0;
    for (const char* n : names)
        list[i++].set(n);
}

// Filled positionally, so the order matters: {2, 1, 0} means two opaque, one punch-through and no
// transparent shape.
struct Counts
{
    int opaque, punch, transparent;
};

// Uses EXPECT so that one wrong count does not hide the others; what names the case in the failure
// text.
void expectCounts(const _sShapeHeader& h, Counts c, const char* what)
{
    EXPECT_EQ(h.opaqueShapeNumber, c.opaque) << what;
    EXPECT_EQ(h.punchThroughShapeNumber, c.punch) << what;
    EXPECT_EQ(h.transparentShapeNumber, c.transparent) << what;
}

// Walks the class's linked field list in step with both expected lists, so order counts as well as
// content. fieldClasses must be at least as long as fields, because its iterator advances without
// a check of its own. A failing ASSERT leaves only this helper, and the calling test goes on.
void expectFieldNames(const morvane::ClassObject* c, std::initializer_list<const char*> fields,
                      std::initializer_list<const char*> fieldClasses)
{
    ASSERT_NE(c, nullptr);
    const morvane::FieldObject* f = c->getFirstField();
    auto cls = fieldClasses.begin();
    for (const char* name : fields) {
        ASSERT_NE(f, nullptr) << name;
        EXPECT_STREQ(f->getFieldName(), name);
        EXPECT_STREQ(f->getRTTI()->getClassName(), *cls) << name;
        f = f->getNext();
        ++cls;
    }
    // Reaching null here proves that the class has no field beyond the expected ones.
    EXPECT_EQ(f, nullptr);
}

} // namespace

TEST(ShapeHeader, FieldTablesAreTheStoredForm)
{
    expectFieldNames(
        _sShape::getClassObject(), {"state", "displayList", "BSphere", "BBoxCenter", "BBoxSize"},
        {"_sSerial::stateField", "_sSerial::displayListField", "_sSerial::BSphereField",
         "_sSerial::BBoxCenterField", "_sSerial::BBoxSizeField"});
    expectFieldNames(_sShapeHeader::getClassObject(),
                     {"flag", "shape", "BSphere", "BBoxCenter", "BBoxSize", "sortGroup",
                      "stateNameList", "textureNameList"},
                     {"_sSerial::flagField", "_sSerial::shapeField", "_sSerial::BSphereField",
                      "_sSerial::BBoxCenterField", "_sSerial::BBoxSizeField",
                      "_sSerial::sortGroupField", "_sSerial::stateNameListField",
                      "_sSerial::textureNameListField"});

    // One expected field entry. Fixed-size values record their bytes, such as 16 for the four
    // floats of BSphere and 12 for the three of a box vector. Object links take 2, and the arrays,
    // whose length varies, record 0.
    struct Row
    {
        const morvane::ClassObject* owner;
        const char* field;
        int requirement;
        int size;
    };
    const Row rows[] = {
        {_sShape::getClassObject(), "state", 1, 2},
        {_sShape::getClassObject(), "displayList", 1, 2},
        {_sShape::getClassObject(), "BSphere", 0, 16},
        {_sShape::getClassObject(), "BBoxCenter", 0, 12},
        {_sShape::getClassObject(), "BBoxSize", 0, 12},
        {_sShapeHeader::getClassObject(), "flag", 0, 4},
        {_sShapeHeader::getClassObject(), "shape", 0, 0},
        {_sShapeHeader::getClassObject(), "BSphere", 0, 16},
        {_sShapeHeader::getClassObject(), "sortGroup", 0, 2},
        {_sShapeHeader::getClassObject(), "stateNameList", 0, 0},
        {_sShapeHeader::getClassObject(), "textureNameList", 0, 0},
    };
    for (const Row& r : rows) {
        const morvane::FieldObject* f = r.owner->getFieldByName(r.field);
        ASSERT_NE(f, nullptr) << r.field;
        EXPECT_EQ(f->getFieldRequirement(), r.requirement) << r.field;
        EXPECT_EQ(f->getStorageSize(), r.size) << r.field;
    }
    // Weak links: a shape refers to its state and display list without owning them, so something
    // else must keep them alive.
    for (const char* name : {"state", "displayList"}) {
        const auto* ref =
            morvanetest::field<morvane::ObjectFieldAbstract>(_sShape::getClassObject(), name);
        ASSERT_NE(ref, nullptr);
        EXPECT_FALSE(ref->isStrongLink()) << name;
    }
    // The header's array is the owning side. Its strong links are what createShape gives up when
    // it replaces the shapes.
    const auto* shapes = morvanetest::field<morvane::ObjectArrayFieldAbstract>(
        _sShapeHeader::getClassObject(), "shape");
    ASSERT_NE(shapes, nullptr);
    EXPECT_TRUE(shapes->isStrongLink());
    EXPECT_TRUE(shapes->isTypeSafe(_sShape::getClassObject()));
}

TEST(ShapeHeader, NewObjectsHoldTheDefaults)
{
    auto shape = make<_sShape>();
    EXPECT_EQ(shape->state, nullptr);
    EXPECT_EQ(shape->displayList, nullptr);
    EXPECT_EQ(shape->BSphere.w, 0.0f);
    EXPECT_EQ(shape->BBoxSize.x, 0.0f);
    auto header = make<_sShapeHeader>();
    EXPECT_EQ(header->flag, 0u);
    EXPECT_EQ(header->shape.getSize(), 0);
    EXPECT_EQ(header->sortGroup, 0);
    EXPECT_EQ(header->stateNameList.getSize(), 0);
    EXPECT_EQ(header->textureNameList.getSize(), 0);
    expectCounts(*header, {0, 0, 0}, "new header");
    EXPECT_EQ(header->uvHandlerList.getSize(), 0);
}

// Having no shapes is not an error. A refused header also ends with zero counts and an empty map,
// so only the return value tells the two apart.
TEST(ShapeHeader, InitializeOfAnEmptyHeader)
{
    auto header = make<_sShapeHeader>();
    EXPECT_TRUE(header->initialize());
    expectCounts(*header, {0, 0, 0}, "empty");
    EXPECT_EQ(header->stateNameList.getSize(), 0);
    EXPECT_EQ(header->textureNameList.getSize(), 0);
    EXPECT_EQ(header->uvHandlerList.getSize(), 0);
}

// Fill type 1 counts as punch-through, 2 as transparent and any other tested value as opaque. For
// {0, 5, 1, 2}, 0 and 5 are opaque, which gives {2, 1, 1}.
TEST(ShapeHeader, InitializeCountsTheDrawGroups)
{
    struct Case
    {
        const char* what;
        std::vector<unsigned> fills;
        Counts counts;
    };
    const Case cases[] = {
        {"opaque, unknown, punch-through, transparent", {0, 5, 1, 2}, {2, 1, 1}},
        {"all transparent", {2, 2, 2}, {0, 0, 3}},
        {"out-of-table values count as opaque", {255, 3, 1}, {2, 1, 0}},
    };
    for (const Case& c : cases) {
        ShapeScene scene;
        auto header = make<_sShapeHeader>();
        header->createShape(static_cast<uint32_t>(c.fills.size()));
        for (size_t i = 0; i < c.fills.size(); ++i) {
            std::string name = "s";
            name += std::to_string(i);
            header->shape[int(i)]->state = scene.state(name.c_str(), {}, c.fills[i]);
            header->shape[int(i)]->displayList = scene.displayList();
        }
        EXPECT_TRUE(header->initialize()) << c.what;
        expectCounts(*header, c.counts, c.what);
        // A second run recomputes rather than adds.
        EXPECT_TRUE(header->initialize()) << c.what;
        expectCounts(*header, c.counts, c.what);
    }
}

TEST(ShapeHeader, NameListsListEachNameOnceInOrderOfFirstUse)
{
    ShapeScene scene;
    _sTexture* rock = scene.texture("rock");
    _sTexture* moss = scene.texture("moss");
    _sTexture* unnamed = scene.texture("");
    _sState* ground = scene.state("ground", {rock, moss});
    _sState* wall = scene.state("wall", {moss, unnamed, rock});
    _sState* bare = scene.state("", {});
    auto header = scene.header({ground, wall, ground, bare});
    // Both lists start empty, so initialize collects them. ground is used by two shapes but listed
    // once, while the map still has an element for each shape. wall binds moss, the unnamed
    // texture and rock, which stand at 1, 2 and 0. The empty name is an entry like any other.
    ASSERT_TRUE(header->initialize());
    EXPECT_EQ(texts(header->stateNameList), (std::vector<std::string>{"ground", "wall", ""}));
    EXPECT_EQ(texts(header->textureNameList), (std::vector<std::string>{"rock", "moss", ""}));
    EXPECT_EQ(handlers(*header), (std::vector<std::vector<int>>{{0, 1}, {1, 2, 0}, {0, 1}, {}}))
        << "a state without textures gives an empty element";
}

// One filled list is enough to stop the collecting of both: with only state names given, the
// texture list stays empty and each slot maps to -1. A lookup that fails does not make initialize
// fail.
TEST(ShapeHeader, SuppliedNameListsStayAsTheyAre)
{
    struct Case
    {
        const char* what;
        std::vector<const char*> states;
        std::vector<const char*> textures;
        std::vector<std::vector<int>> expected;
    };
    // The shape binds tex_detail and then te, and names must match whole. Against {tex,
    // tex_detail} the first gives 1 and te gives -1, although both entries begin with it. Against
    // {other, te} the result is -1 and 1.
    const Case cases[] = {
        {"state names alone: textures get -1", {"given"}, {}, {{-1, -1}}},
        {"a longer name after its prefix is found whole", {}, {"tex", "tex_detail"}, {{1, -1}}},
        {"a missing name gives -1, the others keep their positions",
         {},
         {"other", "te"},
         {{-1, 1}}},
    };
    for (const Case& c : cases) {
        ShapeScene scene;
        _sTexture* detail = scene.texture("tex_detail");
        _sTexture* short_ = scene.texture("te"); // only the beginning of an entry
        auto header = scene.header({scene.state("st", {detail, short_})});
        header->stateNameList.setArraySize(int(c.states.size()));
        for (size_t i = 0; i < c.states.size(); ++i)
            header->stateNameList[int(i)].set(c.states[i]);
        header->textureNameList.setArraySize(int(c.textures.size()));
        for (size_t i = 0; i < c.textures.size(); ++i)
            header->textureNameList[int(i)].set(c.textures[i]);
        ASSERT_TRUE(header->initialize()) << c.what;
        EXPECT_EQ(texts(header->stateNameList).size(), c.states.size()) << c.what;
        EXPECT_EQ(texts(header->textureNameList).size(), c.textures.size()) << c.what;
        EXPECT_EQ(handlers(*header), c.expected) << c.what;
    }
}

// The first run fills the name lists, so the second finds them already supplied and must reach the
// same map from them, rebuilt rather than appended to. The state that binds one texture twice
// gives {0, 0}, though the name is listed once.
TEST(ShapeHeader, InitializeTwiceGivesTheSameMap)
{
    ShapeScene scene;
    _sTexture* a = scene.texture("a");
    auto header = scene.header({scene.state("s", {a, a}), scene.state("t", {a})});
    ASSERT_TRUE(header->initialize());
    const auto first = handlers(*header);
    const auto names = texts(header->textureNameList);
    ASSERT_TRUE(header->initialize());
    EXPECT_EQ(handlers(*header), first);
    EXPECT_EQ(texts(header->textureNameList), names);
    EXPECT_EQ(first, (std::vector<std::vector<int>>{{0, 0}, {0}}));
}

TEST(ShapeHeader, CreateShapeReplacesTheShapes)
{
    ShapeScene scene;
    auto header = scene.header({scene.state("s", {scene.texture("x")}, 2)});
    ASSERT_TRUE(header->initialize());
    _sShape* old = header->shape[0];
    // An extra link keeps the old shape alive after the header lets go of it. The count drops from
    // 2 to 1 and can still be read; after the unlink below, old must not be used.
    old->link();

    header->createShape(3);
    EXPECT_EQ(old->getReferenceCount(), 1) << "the old shape lost the header's link";
    old->unlink();
    ASSERT_EQ(header->shape.getSize(), 3);
    for (int i = 0; i < 3; ++i) {
        ASSERT_NE(header->shape[i], nullptr);
        EXPECT_EQ(header->shape[i]->getReferenceCount(), 1);
        EXPECT_EQ(header->shape[i]->state, nullptr);
        EXPECT_EQ(header->shape[i]->displayList, nullptr);
        EXPECT_EQ(header->shape[i]->BSphere.w, 0.0f);
    }
    // createShape sets the counts itself and takes all new shapes as opaque, since they have no
    // state yet. The earlier transparent shape no longer counts.
    expectCounts(*header, {3, 0, 0}, "createShape(3)");
    EXPECT_EQ(texts(header->textureNameList), (std::vector<std::string>{"x"}))
        << "untouched until initialize";
    EXPECT_EQ(header->uvHandlerList.getSize(), 1) << "untouched until initialize";

    header->createShape(0);
    EXPECT_EQ(header->shape.getSize(), 0);
    EXPECT_EQ(header->shape.getItems(), nullptr);
    expectCounts(*header, {0, 0, 0}, "createShape(0)");

    // 65535 is the largest number a 16-bit count can hold; 65536 would wrap to 0. The request is
    // refused and the header stays empty.
    header->createShape(_sShapeHeader::kMaxShapes + 1);
    EXPECT_EQ(header->shape.getSize(), 0) << "more shapes than the 16-bit counts hold";
    expectCounts(*header, {0, 0, 0}, "createShape(65536)");
}

TEST(ShapeHeader, InitializeRefusesHeadersWithEmptySlots)
{
    struct Case
    {
        const char* what;
        // A plain function pointer is enough because the lambdas capture nothing.
        void (*damage)(_sShapeHeader& h);
    };
    const Case cases[] = {
        {"empty shape slot", [](_sShapeHeader& h) { h.shape.setItem(1, nullptr); }},
        {"shape without state", [](_sShapeHeader& h) { h.shape[0]->state = nullptr; }},
        {"shape without display list", [](_sShapeHeader& h) { h.shape[1]->displayList = nullptr; }},
        {"empty texture slot", [](_sShapeHeader& h) { h.shape[1]->state->texture[0] = nullptr; }},
        {"more shapes than the counts hold", [](_sShapeHeader& h) { h.shape.setArraySize(65536); }},
    };
    // Each case gets a fresh scene because the damage is lasting. The header is first initialised
    // with success, giving counts {1, 1, 0} and a map of two elements, so the zeros checked
    // afterwards show that a refusal clears earlier results.
    for (const Case& c : cases) {
        ShapeScene scene;
        auto header = scene.header(
            {scene.state("a", {scene.texture("t")}), scene.state("b", {scene.texture("u")}, 1)});
        ASSERT_TRUE(header->initialize()) << c.what;
        c.damage(*header);
        EXPECT_FALSE(header->initialize()) << c.what;
        expectCounts(*header, {0, 0, 0}, c.what);
        EXPECT_EQ(header->uvHandlerList.getSize(), 0) << c.what;
    }
}

TEST(ShapeHeader, StreamKeepsShapesLinksAndNames)
{
    ShapeScene scene;
    _sState* state = scene.state("st", {});
    auto header = scene.header({state});
    header->name.set("car");
    header->flag = 0x301;
    header->sortGroup = 7;
    header->BSphere = {1.0f, 2.0f, 3.0f, 4.0f};
    header->shape[0]->BBoxCenter = {5.0f, 6.0f, 7.0f};
    // The names are set by hand and initialize is not run before writing, so what is read back can
    // only come from the stream. The state binds no textures, so a and b could not have been
    // collected from it.
    setNames(header->stateNameList, {"st"});
    setNames(header->textureNameList, {"a", "b"});

    morvane::Serializer writer;
    morvane::MemoryStream stream;
    stream.initializeWriteBuffer(0);
    ASSERT_TRUE(writer.serialize(header.get(), "header.efo", nullptr, &stream));
    const auto& buffer = stream.getWriteBuffer();
    const std::vector<unsigned char> bytes(buffer.getPtr(0), buffer.getPtr(0) + buffer.getSize());

    morvane::Serializer reader;
    auto read = own(_sShapeHeader::dynamicCast(reader.deserializeFromMemory(
        bytes.data(), unsigned(bytes.size()), morvane::Serializer::BUFFER_TYPE_AUTO)));
    ASSERT_NE(read, nullptr);
    EXPECT_STREQ(read->name.getText(), "car");
    EXPECT_EQ(read->flag, 0x301u);
    EXPECT_EQ(read->sortGroup, 7);
    EXPECT_EQ(read->BSphere.w, 4.0f);
    EXPECT_EQ(texts(read->textureNameList), (std::vector<std::string>{"a", "b"}));
    ASSERT_EQ(read->shape.getSize(), 1);
    // The state and display list hang on weak links, yet they are written along with the header
    // and linked up again on reading.
    ASSERT_NE(read->shape[0]->state, nullptr);
    EXPECT_STREQ(read->shape[0]->state->name.getText(), "st");
    EXPECT_NE(read->shape[0]->displayList, nullptr);
    EXPECT_EQ(read->shape[0]->BBoxCenter.z, 7.0f);
    expectCounts(*read, {0, 0, 0}, "counts are not stored");
    // A header that was read needs initialize before its counts can be used. Here the single shape
    // is opaque, which gives {1, 0, 0}.
    EXPECT_TRUE(read->initialize());
    expectCounts(*read, {1, 0, 0}, "read, then initialised");
}
