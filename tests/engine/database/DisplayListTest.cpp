// Display lists and primitive lists without GL: field tables, the reference chain, endNumber
// fill-in, the restart conversion, building and copying, the blend-target trace and the stream.

#include "engine/database/opengl/sDisplayList.h"

#include "core/morvane/ClassObject.h"
#include "core/morvane/FieldObject.h"
#include "core/morvane/ObjectArrayField.h"
#include "core/morvane/Serializer.h"
#include "engine/database/opengl/sGeometry.h"
#include "engine/database/opengl/sPrimitiveList.h"
#include "tests/engine/EngineTestSupport.h"
#include "tests/engine/vertex/VertexTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using morvane::Object;
using morvane::Serializer;
using namespace _sSerial;
using vertextest::Bytes;
using vertextest::Owned;
using vertextest::writeToMemory;

namespace {

// Registers the class on the way, so a test can build lists before anything else has registered
// it. The caller gets one link and passes it to an Owned, which drops it.
_sDisplayList* newDisplayList()
{
    return enginetest::create<_sDisplayList>();
}

// The pointer is borrowed: the cast takes no link, so it is good only while the Owned holds the
// object. Tests check it for null before using it.
_sDisplayList* asList(const Owned& owned)
{
    return _sDisplayList::dynamicCast(owned.object);
}

// The array is sized before the loop because the element writes go into existing slots and do not
// grow it. 0xFFFF is stored like any other value.
void setIndices(_sDisplayList* list, const std::vector<uint16_t>& values)
{
    list->index.setArraySize(int(values.size()));
    for (size_t i = 0; i < values.size(); ++i)
        list->index[int(i)] = values[i];
}

// Reads the list's own array, without following displayListRef, so a list that shares another's
// indices gives an empty vector here.
std::vector<uint16_t> indicesOf(const _sDisplayList* list)
{
    return std::vector<uint16_t>(list->index.getData(),
                                 list->index.getData() + list->index.getSize());
}

// Fills an existing slot rather than appending: createPrimitiveList must have made more than `at`
// entries first. The other fields keep their zeros, and the returned pointer lets a caller set one
// of them, such as endNumber, in the same statement.
_sPrimitiveList* addRange(_sDisplayList* list, int at, uint32_t type, uint32_t start,
                          uint32_t count)
{
    _sPrimitiveList* p = list->primitiveList[at];
    p->primitiveType = type;
    p->indexStart = start;
    p->indexNumber = count;
    return p;
}

// One expected field. In the tables below the storage size is 2 for an object reference, 4 for a
// 32-bit number and 0 for an array; `required` is 1 only for geometry.
struct FieldRow
{
    const char* name;
    int storageSize;
    int required;
};

// Walks the class's linked fields in step with the table, so the order is checked as well as the
// content. A fatal assertion here leaves only this helper; the calling test goes on.
void expectFields(const morvane::ClassObject* classObject, const FieldRow* rows, size_t count)
{
    const morvane::FieldObject* field = classObject->getFirstField();
    for (size_t i = 0; i < count; ++i) {
        // Has to be fatal, since the next lines dereference the field.
        ASSERT_NE(field, nullptr) << "missing " << rows[i].name;
        EXPECT_STREQ(field->getFieldName(), rows[i].name);
        EXPECT_EQ(field->getStorageSize(), rows[i].storageSize) << rows[i].name;
        EXPECT_EQ(field->getFieldRequirement(), rows[i].required) << rows[i].name;
        field = field->getNext();
    }
    // After the last row the walk must be at the end of the chain; otherwise the class has a field
    // that the table lacks.
    EXPECT_EQ(field, nullptr) << "more fields than the table";
}

TEST(DisplayList, FieldTablesMatchTheFileFormat)
{
    _sDisplayList::registerClass();
    const FieldRow lists[] = {
        {"geometry", 2, 1}, {"primitiveList", 0, 0},  {"blendGeometry", 0, 0},
        {"index", 0, 0},    {"displayListRef", 2, 0}, {"polygonNumber", 4, 0},
    };
    expectFields(_sDisplayList::getClassObject(), lists, std::size(lists));
    const FieldRow ranges[] = {
        {"primitiveType", 4, 0}, {"primitiveNumber", 4, 0}, {"indexStart", 4, 0},
        {"indexNumber", 4, 0},   {"startNumber", 4, 0},     {"endNumber", 4, 0},
        {"vertexNumber", 4, 0},
    };
    expectFields(_sPrimitiveList::getClassObject(), ranges, std::size(ranges));

    // Both arrays hold objects but own them differently: primitive lists are linked by the display
    // list, blend geometries are only pointed at. Swapping the two would leak objects or release
    // them too early.
    auto* strong = morvane::ObjectArrayFieldAbstract::dynamicCast(
        _sDisplayList::getClassObject()->getFieldByName("primitiveList"));
    auto* weak = morvane::ObjectArrayFieldAbstract::dynamicCast(
        _sDisplayList::getClassObject()->getFieldByName("blendGeometry"));
    ASSERT_NE(strong, nullptr);
    ASSERT_NE(weak, nullptr);
    EXPECT_TRUE(strong->isStrongLink());
    EXPECT_FALSE(weak->isStrongLink());
    EXPECT_EQ(weak->getElementClass(), _sGeometry::getClassObject());

    // Two fields of one name in two classes: distinct field classes of the same name.
    _sGeometry::registerClass();
    const morvane::FieldObject* a = _sGeometry::getClassObject()->getFieldByName("vertexNumber");
    const morvane::FieldObject* b =
        _sPrimitiveList::getClassObject()->getFieldByName("vertexNumber");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // The type information differs by address while its name is equal, so code that tells field
    // classes apart by name alone would confuse these two.
    EXPECT_NE(a->getRTTI(), b->getRTTI());
    EXPECT_STREQ(a->getRTTI()->getClassName(), b->getRTTI()->getClassName());
}

TEST(DisplayList, PrimitiveTypesMapToTheirGLModes)
{
    // The position is the engine's type, the value the GL mode. The two are not interchangeable:
    // types 2 to 6 lie one below their mode (3, triangles, is mode 4), because line loop, mode 2,
    // sits at type 7.
    const uint32_t expected[] = {
        0x0000 /*points*/,    0x0001 /*lines*/,          0x0003 /*line strip*/,
        0x0004 /*triangles*/, 0x0005 /*triangle strip*/, 0x0006 /*triangle fan*/,
        0x0007 /*quads*/,     0x0002 /*line loop*/,      0x0008 /*quad strip*/};
    for (uint32_t type = 0; type < 9; ++type) {
        // A value that is no expected mode, so a call that returns true without writing the mode
        // is caught.
        uint32_t mode = 0xDEAD;
        EXPECT_TRUE(_sPrimitiveList::getGLMode(type, &mode)) << type;
        EXPECT_EQ(mode, expected[type]) << type;
    }
    // 9 is the first type past the table. 0xFFFFFFFF would be -1 in a signed comparison and slip
    // under an upper bound of 9. A refused type must also leave the caller's variable as it was.
    for (uint32_t type : {9u, 255u, 0xFFFFFFFFu}) {
        uint32_t mode = 0xDEAD;
        EXPECT_FALSE(_sPrimitiveList::getGLMode(type, &mode)) << type;
        EXPECT_EQ(mode, 0xDEADu) << type;
    }
}

TEST(DisplayList, ReferenceChainEndsAtTheOwnerAndLoopsHaveNone)
{
    Owned a(newDisplayList()), b(newDisplayList()), c(newDisplayList()), d(newDisplayList());
    _sDisplayList* la = asList(a);
    _sDisplayList* lb = asList(b);
    _sDisplayList* lc = asList(c);
    _sDisplayList* ld = asList(d);
    ASSERT_TRUE(la && lb && lc && ld);
    // Builds a -> b -> c, with c as the owner. Asking any of the three for its buffer must give
    // c's 42, also b, which has a name of its own.
    la->displayListRef = lb;
    lb->displayListRef = lc;
    lc->indexBufferObjectID = 42;
    lb->indexBufferObjectID = 7; // a sharer's own name is never what it draws from
    EXPECT_EQ(la->getChainEnd(), lc);
    EXPECT_EQ(la->getIndexBufferObjectID(), 42u);
    EXPECT_EQ(lb->getIndexBufferObjectID(), 42u);
    EXPECT_EQ(lc->getIndexBufferObjectID(), 42u);
    EXPECT_EQ(lc->getChainEnd(), lc);

    // The lambdas capture nothing, so they convert to plain function pointers. All take four
    // lists, used or not, so that one call fits each shape.
    struct Loop
    {
        const char* name;
        void (*make)(_sDisplayList*, _sDisplayList*, _sDisplayList*, _sDisplayList*);
    };
    const Loop loops[] = {
        {"itself", [](_sDisplayList* x, _sDisplayList*, _sDisplayList*,
                      _sDisplayList*) { x->displayListRef = x; }},
        {"two",
         [](_sDisplayList* x, _sDisplayList* y, _sDisplayList*, _sDisplayList*) {
             x->displayListRef = y;
             y->displayListRef = x;
         }},
        {"a tail into three",
         [](_sDisplayList* x, _sDisplayList* y, _sDisplayList* z, _sDisplayList* w) {
             // Here x leads into the ring y -> z -> w -> y but is not part of it. A walk that only
             // watched for its starting list would circle forever, so the loop check has to notice
             // a repeat anywhere in the chain.
             x->displayListRef = y;
             y->displayListRef = z;
             z->displayListRef = w;
             w->displayListRef = y;
         }},
    };
    for (const Loop& loop : loops) {
        // Each shape sets only some of the references, so what the previous one left behind is
        // cleared first.
        for (_sDisplayList* l : {la, lb, lc, ld})
            l->displayListRef = nullptr;
        loop.make(la, lb, lc, ld);
        EXPECT_EQ(la->getChainEnd(), nullptr) << loop.name;
        EXPECT_EQ(la->getIndexBufferObjectID(), 0u) << loop.name;
    }
    // Takes the last ring apart before the four handles drop their lists one after another.
    for (_sDisplayList* l : {la, lb, lc, ld})
        l->displayListRef = nullptr;
}

TEST(DisplayList, MissingEndNumbersComeFromTheOwnersIndices)
{
    Owned owner(newDisplayList());
    Owned sharer(newDisplayList());
    _sDisplayList* o = asList(owner);
    _sDisplayList* s = asList(sharer);
    ASSERT_TRUE(o && s);
    // The ranges below address these seven entries by position. 0xFFFF is the restart marker, not
    // a vertex, and must not count as the largest index.
    setIndices(o, {5, 9, 0xFFFF, 7, 3, 20, 1});
    o->createPrimitiveList(4);
    addRange(o, 0, 4, 0, 4);                 // 5 9 FFFF 7 -> 9
    addRange(o, 1, 4, 2, 0);                 // empty -> 0
    addRange(o, 2, 4, 0, 7)->endNumber = 12; // kept although 20 is larger
    // Start 5 and count 10 would reach position 15, but the array ends at 7, so the scan is cut to
    // positions 5 and 6 and finds 20.
    addRange(o, 3, 4, 5, 10);                // only 20 1 lie inside the array
    // The sharer has no indices itself; its range is looked up in the array of the list it refers
    // to.
    s->displayListRef = o;
    s->createPrimitiveList(1);
    addRange(s, 0, 4, 3, 2); // the owner's 7 3
    o->initializePrimitiveList();
    s->initializePrimitiveList();
    EXPECT_EQ(o->primitiveList[0]->endNumber, 9u);
    EXPECT_EQ(o->primitiveList[1]->endNumber, 0u);
    EXPECT_EQ(o->primitiveList[2]->endNumber, 12u);
    EXPECT_EQ(o->primitiveList[3]->endNumber, 20u);
    EXPECT_EQ(s->primitiveList[0]->endNumber, 7u);
    // The smallest index in that range is 5, so a computed start would not be 0. Only endNumber is
    // filled in.
    EXPECT_EQ(o->primitiveList[0]->startNumber, 0u) << "startNumber is never computed";
}

TEST(DisplayList, RestartConversionReplacesStripJoints)
{
    struct Case
    {
        const char* name;
        std::vector<uint16_t> source;
        std::vector<uint16_t> converted;
    };
    const uint16_t R = 0xFFFF;
    // A joint is two doubled indices in a row, p p q q, that stitch two strips together. The
    // marker takes the place of the second p. How many copies of q stay depends on position: the
    // new strip's first real triangle must keep its even or odd place, or its winding flips. In
    // the even joint, 3 4 5 begins at odd position 5, so 3 3 4 5 is kept; in the odd joint, 4 5 6
    // begins at even position 6, so one 4 is enough.
    const std::vector<Case> cases = {
        {"even joint", {0, 1, 2, 2, 3, 3, 4, 5, 6}, {0, 1, 2, R, 3, 3, 4, 5, 6}},
        {"odd joint", {0, 1, 2, 3, 3, 4, 4, 5, 6}, {0, 1, 2, 3, R, 4, 5, 6}},
        {"even joint with a third copy", {0, 1, 2, 2, 3, 3, 3, 4, 5, 6}, {0, 1, 2, R, 3, 4, 5, 6}},
        {"odd joint with a third copy",
         {0, 1, 2, 3, 3, 4, 4, 4, 5, 6},
         {0, 1, 2, 3, R, 4, 4, 5, 6}},
        {"a pair that joins nothing", {0, 1, 2, 3, 3, 5, 6}, {0, 1, 2, 3, 3, 5, 6}},
        {"two joints",
         {0, 1, 2, 2, 3, 3, 4, 5, 5, 6, 6, 7, 8},
         {0, 1, 2, R, 3, 3, 4, 5, R, 6, 7, 8}},
        {"no joint", {0, 1, 2, 3}, {0, 1, 2, 3}},
        {"empty", {}, {}},
        {"a pair at the end stays", {0, 1, 2, 3, 3}, {0, 1, 2, 3, 3}},
    };
    for (const Case& c : cases) {
        // The spare element gives the empty case a real output pointer too. The filler occurs in
        // no expected result, so a slot that was counted but not written shows up.
        std::vector<uint16_t> out(c.source.size() + 1, 0xABCD);
        // The capacity passed is just the source's length, which must do because the conversion
        // never makes a strip longer: an even joint keeps its length, an odd one loses an entry.
        const int64_t n = _sDisplayList::convertToRestartForm(
            c.source.data(), uint32_t(c.source.size()), out.data(), uint32_t(c.source.size()));
        // Fatal because a negative count, cast to size_t below, would ask for an enormous vector.
        ASSERT_GE(n, 0) << c.name;
        out.resize(size_t(n));
        EXPECT_EQ(out, c.converted) << c.name;
        EXPECT_LE(out.size(), c.source.size()) << c.name;
    }
    // Too little room is reported, never overrun.
    const uint16_t strip[] = {0, 1, 2, 3};
    uint16_t small[3] = {};
    // Without a joint nothing shrinks, so four indices cannot fit in three slots. -1 is kept apart
    // from 0, which is a valid result for empty input even with no output buffer.
    EXPECT_EQ(_sDisplayList::convertToRestartForm(strip, 4, small, 3), -1);
    EXPECT_EQ(_sDisplayList::convertToRestartForm(strip, 4, nullptr, 0), -1);
    EXPECT_EQ(_sDisplayList::convertToRestartForm(strip, 0, nullptr, 0), 0);
}

TEST(DisplayList, CreatePrimitiveListReplacesTheOldOnes)
{
    Owned owned(newDisplayList());
    _sDisplayList* l = asList(owned);
    ASSERT_NE(l, nullptr);
    l->createPrimitiveList(2);
    ASSERT_EQ(l->primitiveList.getSize(), 2);
    _sPrimitiveList* old = l->primitiveList[0];
    // A second link keeps the old primitive list alive past its replacement, so its count can
    // still be read: 2 now, 1 once the display list has let go.
    old->link();
    old->indexNumber = 5;
    EXPECT_EQ(old->getReferenceCount(), 2);

    l->createPrimitiveList(3);
    EXPECT_EQ(old->getReferenceCount(), 1) << "the old list was not released";
    // Drops the last link, so `old` must not be used after this.
    old->unlink();
    ASSERT_EQ(l->primitiveList.getSize(), 3);
    for (int i = 0; i < 3; ++i) {
        const _sPrimitiveList* p = l->primitiveList[i];
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->getReferenceCount(), 1);
        EXPECT_EQ(p->primitiveType + p->primitiveNumber + p->indexStart + p->indexNumber
                      + p->startNumber + p->endNumber + p->vertexNumber,
                  0u);
    }
    // A count of zero gives up the storage as well, leaving a null item pointer and not just a
    // size of 0.
    l->createPrimitiveList(0);
    EXPECT_EQ(l->primitiveList.getSize(), 0);
    EXPECT_EQ(l->primitiveList.getItems(), nullptr);
    // This count is negative once taken as a signed array size; the call must leave an empty list,
    // not attempt the allocation.
    l->createPrimitiveList(0x80000000u);
    EXPECT_EQ(l->primitiveList.getSize(), 0);
}

TEST(DisplayList, RollbackRestoresTheSavedRange)
{
    Owned owned(newDisplayList());
    _sDisplayList* l = asList(owned);
    ASSERT_NE(l, nullptr);
    l->rollbackIndexBuffer(); // nothing to roll back: no primitive list
    l->createPrimitiveList(2);
    addRange(l, 0, 4, 10, 3);
    addRange(l, 1, 4, 20, 6);
    // The saved range is set by hand here, to values unlike those of either primitive list.
    // Rollback writes it to the first one only, so the second keeps its start of 20.
    l->savedIndexStart = 4;
    l->savedIndexNumber = 9;
    l->rollbackIndexBuffer();
    EXPECT_EQ(l->primitiveList[0]->indexStart, 4u);
    EXPECT_EQ(l->primitiveList[0]->indexNumber, 9u);
    EXPECT_EQ(l->primitiveList[1]->indexStart, 20u);
}

TEST(DisplayList, ACopySharesItsSourcesBuffer)
{
    Owned owned(newDisplayList());
    _sDisplayList* source = asList(owned);
    ASSERT_NE(source, nullptr);
    setIndices(source, {0, 1, 2});
    source->createPrimitiveList(1);
    addRange(source, 0, 3, 0, 3);
    source->indexBufferObjectID = 31;
    source->indexBufferNumber = 3;
    // The clone runs the class's own copy step, which makes the copy refer to its source instead
    // of duplicating the buffer.
    Owned copy(_sDisplayList::getClassObject()->clone(source, true));
    _sDisplayList* c = asList(copy);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->displayListRef, source);
    // The copy must hold no buffer name itself, or two lists would claim the same GL buffer. It
    // still draws from 31, found through the reference.
    EXPECT_EQ(c->indexBufferObjectID, 0u);
    EXPECT_EQ(c->indexBufferNumber, 0u);
    EXPECT_EQ(c->getIndexBufferObjectID(), 31u);
    ASSERT_EQ(c->primitiveList.getSize(), 1);
    // Primitive lists, unlike the buffer, are duplicated: the copy has its own object with equal
    // values, so changing one list's ranges leaves the other's alone.
    EXPECT_NE(c->primitiveList[0], source->primitiveList[0]);
    EXPECT_EQ(c->primitiveList[0]->indexNumber, 3u);
    // Copying from null removes the reference and must not touch the former source.
    c->userCopy(nullptr);
    EXPECT_EQ(c->displayListRef, nullptr);
    EXPECT_EQ(source->indexBufferObjectID, 31u);
    // 31 was invented for the test, so it is cleared before the list is destroyed.
    source->indexBufferObjectID = 0; // no GL object behind it
}

TEST(DisplayList, SettingBlendTargetsIsTraced)
{
    Owned owned(newDisplayList());
    Owned geometry(_sGeometry::_create());
    _sDisplayList* l = asList(owned);
    ASSERT_NE(l, nullptr);
    ASSERT_NE(geometry.object, nullptr);
    const auto* field = morvane::ObjectArrayFieldAbstract::dynamicCast(
        _sDisplayList::getClassObject()->getFieldByName("blendGeometry"));
    ASSERT_NE(field, nullptr);
    // setByIndex fills existing slots, so the array gets its size first.
    field->setArraySize(l, 2);
    // Taken before the stores, as the baseline for showing that they add no link.
    const int links = geometry.object->getReferenceCount();
    ::testing::internal::CaptureStdout();
    field->setByIndex(l, 0, geometry.object);
    field->setByIndex(l, 1, geometry.object);
    const std::string out = ::testing::internal::GetCapturedStdout();
    char address[32];
    // The trace prints the list's address, so the expected text has to be put together at run time
    // in the same %p form.
    std::snprintf(address, sizeof address, "%p", static_cast<void*>(l));
    // Each store gives a pair of lines, "<<" and then ">>", with the same address and index.
    // Comparing the whole output also rules out extra lines.
    const std::string expected = std::string("<< blendGeometryField::setByIndex(") + address
                                 + ") index=0\n" + ">> blendGeometryField::setByIndex(" + address
                                 + ") index=0\n" + "<< blendGeometryField::setByIndex(" + address
                                 + ") index=1\n" + ">> blendGeometryField::setByIndex(" + address
                                 + ") index=1\n";
    EXPECT_EQ(out, expected);
    EXPECT_EQ(l->blendGeometry[0], geometry.object);
    EXPECT_EQ(l->blendGeometry[1], geometry.object);
    EXPECT_EQ(geometry.object->getReferenceCount(), links) << "a weak list takes no link";
}

// A sharer and its owner, both on one geometry, written with the sharer as root.
struct Scene
{
    // Members are destroyed in reverse order: the sharer goes first, then the owner it refers to,
    // then the geometry both use. Keep this order when adding members.
    Owned geometry{_sGeometry::_create()};
    Owned owner{newDisplayList()};
    Owned sharer{newDisplayList()};

    Scene()
    {
        _sGeometry* g = _sGeometry::dynamicCast(geometry.object);
        _sDisplayList* o = asList(owner);
        _sDisplayList* s = asList(sharer);
        // Fatal gtest assertions cannot be used in a constructor, so a failed creation just leaves
        // the scene unfilled. The tests check the list they write as root before relying on it.
        if (!g || !o || !s)
            return;
        g->vertexNumber = 7;
        // The bytes within an entry differ, so a missed byte swap changes the values.
        // findIndexCount searches for the count of six followed by 0x1234; a change to the length
        // or the first entry must be made there too.
        setIndices(o, {0x1234, 0x0102, 0xFFFF, 0x0006, 0x0005, 0x0004});
        o->geometry = g;
        // Exactly two, which findListCount looks for.
        o->createPrimitiveList(2);
        addRange(o, 0, 4, 0, 4)->endNumber = 0x1234;
        addRange(o, 1, 7, 4, 2)->startNumber = 4;
        o->polygonNumber = 3;
        o->name.set("owner");
        s->geometry = g;
        s->displayListRef = o;
        s->createPrimitiveList(1);
        // Covers positions 3 to 5 of the owner's array, 6 5 4; the sharer's own index array stays
        // empty.
        addRange(s, 0, 3, 3, 3);
        s->primitiveList[0]->primitiveNumber = 1;
        s->primitiveList[0]->vertexNumber = 3;
        s->polygonNumber = 1;
    }
};

TEST(DisplayList, StreamRoundTripInBothByteOrders)
{
    Scene scene;
    ASSERT_NE(asList(scene.sharer), nullptr);
    // The extension selects the byte order: .efo is written little-endian, .qkb big-endian.
    // Reading gets no name and has to recognise the form from the data.
    for (const char* file : {"list.efo", "list.qkb"}) {
        SCOPED_TRACE(file);
        const Bytes bytes = writeToMemory(scene.sharer.object, file);
        ASSERT_GT(bytes.size(), 4u);
        Serializer serializer;
        Owned back(serializer.deserializeFromMemory(bytes.data(), unsigned(bytes.size()),
                                                    Serializer::BUFFER_TYPE_AUTO));
        _sDisplayList* s = asList(back);
        ASSERT_NE(s, nullptr);
        _sDisplayList* o = s->displayListRef;
        ASSERT_NE(o, nullptr);
        ASSERT_NE(s->geometry, nullptr);
        // Pointer equality, not equal content: an object referenced twice must come back as one
        // object.
        EXPECT_EQ(o->geometry, s->geometry);
        EXPECT_EQ(s->geometry->vertexNumber, 7u);
        EXPECT_EQ(indicesOf(o),
                  (std::vector<uint16_t>{0x1234, 0x0102, 0xFFFF, 0x0006, 0x0005, 0x0004}));
        // Sharing survives the stream: the owner's indices are not copied into the list that
        // refers to it.
        EXPECT_EQ(s->index.getSize(), 0);
        EXPECT_EQ(o->polygonNumber, 3u);
        EXPECT_EQ(s->polygonNumber, 1u);
        EXPECT_STREQ(o->name.getText(), "owner");
        ASSERT_EQ(o->primitiveList.getSize(), 2);
        EXPECT_EQ(o->primitiveList[0]->primitiveType, 4u);
        EXPECT_EQ(o->primitiveList[0]->endNumber, 0x1234u);
        EXPECT_EQ(o->primitiveList[1]->primitiveType, 7u);
        EXPECT_EQ(o->primitiveList[1]->indexStart, 4u);
        EXPECT_EQ(o->primitiveList[1]->startNumber, 4u);
        ASSERT_EQ(s->primitiveList.getSize(), 1);
        EXPECT_EQ(s->primitiveList[0]->indexStart, 3u);
        EXPECT_EQ(s->primitiveList[0]->indexNumber, 3u);
        EXPECT_EQ(s->primitiveList[0]->primitiveNumber, 1u);
        EXPECT_EQ(s->primitiveList[0]->vertexNumber, 3u);
        EXPECT_EQ(s->primitiveList[0]->getReferenceCount(), 2) << "list and object database";
        EXPECT_EQ(o->indexBufferObjectID, 0u);
        EXPECT_EQ(s->getChainEnd(), o);
    }
}

TEST(DisplayList, ReadingBlendTargetsTracesTheStoresOfNullElements)
{
    Scene scene;
    _sDisplayList* o = asList(scene.owner);
    ASSERT_NE(o, nullptr);
    // One element set and one left null, as the reader handles the two differently.
    o->blendGeometry.setArraySize(2);
    o->blendGeometry[0] = _sGeometry::dynamicCast(scene.geometry.object);
    for (const char* file : {"list.efo", "list.qkb"}) {
        SCOPED_TRACE(file);
        const Bytes bytes = writeToMemory(scene.owner.object, file);
        Serializer serializer;
        ::testing::internal::CaptureStdout();
        Owned back(serializer.deserializeFromMemory(bytes.data(), unsigned(bytes.size()),
                                                    Serializer::BUFFER_TYPE_AUTO));
        const std::string out = ::testing::internal::GetCapturedStdout();
        _sDisplayList* b = asList(back);
        ASSERT_NE(b, nullptr);
        ASSERT_EQ(b->blendGeometry.getSize(), 2);
        // The weak target resolves to the same object as the geometry reference, not to a second
        // copy.
        EXPECT_EQ(b->blendGeometry[0], b->geometry);
        EXPECT_EQ(b->blendGeometry[1], nullptr);
        // The address belongs to the list just read, so the expected text can only be built after
        // the read.
        char address[32];
        std::snprintf(address, sizeof address, "%p", static_cast<void*>(b));
        // Element 0 refers forward to the geometry and is filled in place, without the trace;
        // only the null element 1 goes through setByIndex.
        const std::string null = std::string("<< blendGeometryField::setByIndex(") + address
                                 + ") index=1\n>> blendGeometryField::setByIndex(" + address
                                 + ") index=1\n";
        EXPECT_EQ(out, null);
    }
    // Removes the weak targets again before the scene's objects are released.
    o->blendGeometry.setArraySize(0);
}

// Finds the 32-bit count of the index array (six entries) as the stream's byte order writes it,
// directly followed by the first index.
size_t findIndexCount(const Bytes& bytes, bool big)
{
    // Including the first index makes a chance match unlikely, since a lone 6 could be some other
    // field.
    const unsigned char little[] = {6, 0, 0, 0, 0x34, 0x12};
    const unsigned char bigForm[] = {0, 0, 0, 6, 0x12, 0x34};
    const unsigned char* pattern = big ? bigForm : little;
    // Written as i + 6 <= size because size() - 6 would wrap around for a stream shorter than six
    // bytes.
    for (size_t i = 0; i + 6 <= bytes.size(); ++i) {
        if (std::equal(pattern, pattern + 6, bytes.begin() + long(i)))
            return i;
    }
    // The size is never a valid match position, so it stands for "not found".
    return bytes.size();
}

TEST(DisplayList, IndexCountBeyondTheStreamFailsTheRead)
{
    Scene scene;
    ASSERT_NE(asList(scene.owner), nullptr);
    for (bool big : {false, true}) {
        SCOPED_TRACE(big ? "big-endian" : "little-endian");
        const Bytes bytes = writeToMemory(scene.owner.object, big ? "list.qkb" : "list.efo");
        const size_t at = findIndexCount(bytes, big);
        ASSERT_NE(at, bytes.size()) << "index count not found";
        // 7 is one more than the entries stored. The large counts probe the arithmetic: at two
        // bytes each, 0x80000000 entries come to 0 in 32 bits, which would pass a size check done
        // after the multiplication. The last two are negative when signed.
        for (uint32_t count : {7u, 0x00100000u, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu}) {
            // A fresh copy for each count, so only the four count bytes differ from a stream that
            // is well formed.
            Bytes bad = bytes;
            // Writes the count in the stream's own order: 7 becomes 0 0 0 7 big-endian and 7 0 0 0
            // little-endian.
            for (int k = 0; k < 4; ++k)
                bad[at + size_t(k)] = uint8_t(big ? count >> (8 * (3 - k)) : count >> (8 * k));
            Serializer serializer;
            Object* back = serializer.deserializeFromMemory(bad.data(), unsigned(bad.size()),
                                                            Serializer::BUFFER_TYPE_AUTO);
            // The whole read has to fail; a list with a shortened array is not accepted either.
            EXPECT_EQ(back, nullptr) << count;
            if (back)
                back->unlink();
        }
    }
}

// Finds the 32-bit count 2 of the owner's primitive lists, followed by two object ids of the
// same stream (10001 and up).
size_t findListCount(const Bytes& bytes, bool big)
{
    // Assembles the value byte by byte, so the result does not depend on the host's byte order or
    // on alignment.
    auto u16 = [&](size_t at) {
        return big ? uint32_t(bytes[at] << 8 | bytes[at + 1])
                   : uint32_t(bytes[at] | bytes[at + 1] << 8);
    };
    auto u32 = [&](size_t at) {
        return big ? u16(at) << 16 | u16(at + 2) : u16(at) | u16(at + 2) << 16;
    };
    // Eight bytes are needed: the count and two 16-bit ids. With ids 10002 and 10003, for example,
    // big-endian bytes are 00 00 00 02 27 12 27 13. The ids must differ, as the two lists are
    // separate objects.
    for (size_t i = 0; i + 8 <= bytes.size(); ++i) {
        if (u32(i) == 2 && u16(i + 4) > 10000 && u16(i + 4) < 10100 && u16(i + 6) > 10000
            && u16(i + 6) < 10100 && u16(i + 4) != u16(i + 6))
            return i;
    }
    return bytes.size();
}

TEST(DisplayList, PrimitiveListCountBeyondTheStreamFailsTheRead)
{
    Scene scene;
    ASSERT_NE(asList(scene.owner), nullptr);
    for (bool big : {false, true}) {
        SCOPED_TRACE(big ? "big-endian" : "little-endian");
        const Bytes bytes = writeToMemory(scene.owner.object, big ? "list.qkb" : "list.efo");
        const size_t at = findListCount(bytes, big);
        ASSERT_NE(at, bytes.size()) << "list count not found";
        // The same arithmetic limits as for the indices, now for two-byte object references:
        // 0x00100000 of them would take 2 MiB, far more than the stream holds.
        for (uint32_t count : {0x00100000u, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu}) {
            Bytes bad = bytes;
            for (int k = 0; k < 4; ++k)
                bad[at + size_t(k)] = uint8_t(big ? count >> (8 * (3 - k)) : count >> (8 * k));
            Serializer serializer;
            Object* back = serializer.deserializeFromMemory(bad.data(), unsigned(bad.size()),
                                                            Serializer::BUFFER_TYPE_AUTO);
            EXPECT_EQ(back, nullptr) << count;
            if (back)
                back->unlink();
        }
    }
}

TEST(DisplayList, AStreamedLoopReadsButHasNoBuffer)
{
    Scene scene;
    _sDisplayList* o = asList(scene.owner);
    ASSERT_NE(o, nullptr);
    // Closes a ring, as the sharer already refers to the owner.
    o->displayListRef = asList(scene.sharer);
    const Bytes bytes = writeToMemory(scene.owner.object, "list.efo");
    // The bytes are written by now, so the ring is opened again before the scene is torn down.
    o->displayListRef = nullptr;
    Serializer serializer;
    Owned back(serializer.deserializeFromMemory(bytes.data(), unsigned(bytes.size()),
                                                Serializer::BUFFER_TYPE_AUTO));
    _sDisplayList* b = asList(back);
    ASSERT_NE(b, nullptr);
    ASSERT_NE(b->displayListRef, nullptr);
    // Reading keeps the ring as it was written and does not reject it. The chain walk has to cope
    // afterwards, giving a null end and buffer name 0.
    EXPECT_EQ(b->displayListRef->displayListRef, b);
    EXPECT_EQ(b->getChainEnd(), nullptr);
    EXPECT_EQ(b->getIndexBufferObjectID(), 0u);
}

} // namespace
