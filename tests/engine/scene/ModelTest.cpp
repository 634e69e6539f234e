// Models: defaults, flag switches, colours and transparency, binding to shape headers (directly
// and through a scene database), the handler maps and tables with their bounds, instance
// matrices, UV sets, callbacks and world matrices, and the two model kinds.
#include "engine/scene/scene/sModel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <limits>

#include "engine/database/common/sSceneDatabase.h"
#include "engine/database/sShapeHeader.h"
#include "tests/engine/EngineTestSupport.h"

using _sSerial::_sColor8;
using _sSerial::_sMatrix34;
using _sSerial::_sShapeHeader;
using _sSerial::_sVector2d;

namespace modeltest {

// Not at file scope, where a unity batch meets the vertex tests' Owned of any object.
using enginetest::Owned;

namespace {

// Sizes the list before filling it by index, so it ends with exactly as many entries as names and
// in their order. That order matters: the position of a name here is the handler number the tests
// expect later. Duplicates are kept and an empty list gives zero entries.
void setNames(morvane::Vector<morvane::String>& list, std::initializer_list<const char*> names)
{
    list.setArraySize(static_cast<int>(names.size()));
    int i = 0;
    for (const char* n : names)
        list[i++].set(n);
}

// A header with the given state and texture name lists; nothing else is needed to bind a model.
// The caller owns its one link.
_sShapeHeader* makeHeader(const char* name, std::initializer_list<const char*> states,
                          std::initializer_list<const char*> textures, uint32_t flag = 0,
                          uint16_t sortGroup = 0)
{
    _sShapeHeader* h = enginetest::create<_sShapeHeader>();
    h->name.set(name);
    // Flag, sort group and both name lists have to be in place before the header reaches a model,
    // because initialize reads them while binding.
    h->flag = flag;
    h->sortGroup = sortGroup;
    setNames(h->stateNameList, states);
    setNames(h->textureNameList, textures);
    return h;
}

// Compares exactly, with no tolerance. That works because the tests use values such as 0.25 and
// 0.5, which a float holds exactly, and the model only stores and returns them.
bool sameVector(const _sVector2d& a, const _sVector2d& b)
{
    return a.x == b.x && a.y == b.y;
}

TEST(Model, ConstructedModelHasTheDocumentedDefaults)
{
    _sModel m;
    EXPECT_EQ(m.getFlags(), 0u);
    EXPECT_FALSE(m.isAvailable());
    EXPECT_EQ(m.getOrderingTableBias(), 0.0f);
    EXPECT_EQ(m.getWorldMatrix(), nullptr);
    EXPECT_EQ(m.getShapeHeader(), nullptr);
    EXPECT_EQ(m.getFilterColor().color, 0xFFFFFFFFu) << "opaque white";
    EXPECT_EQ(m.getEffectColor().color, 0u);
    // The light block is compared as raw bytes against a zeroed one, so fields that the test does
    // not name are covered too.
    const _sLight::Info zero{};
    EXPECT_EQ(std::memcmp(&m.getLightInfo(), &zero, sizeof zero), 0);
    for (uint8_t set = 0; set < 2; ++set) {
        // The cast makes a failure message print the set as a number; a uint8_t would be streamed
        // as a character.
        EXPECT_TRUE(sameVector(m.getUVScale(set), {1.0f, 1.0f})) << "set " << int(set);
        EXPECT_TRUE(sameVector(m.getUVOffset(set), {0.0f, 0.0f})) << "set " << int(set);
    }
    EXPECT_EQ(m.getName(), nullptr);
    EXPECT_EQ(m.getSortGroup(), 0);
    // The blend members hold usable values although no flag is set. They are separate from the
    // switch for forced blending, which is bit 0x4000.
    EXPECT_EQ(m.getBlendMode(), _sSceneState::kBLENDMODE_ADD);
    EXPECT_EQ(m.getBlendFactorSrc(), _sSceneState::kBLENDFACTOR_SRCALPHA);
    EXPECT_EQ(m.getBlendFactorDst(), _sSceneState::kBLENDFACTOR_INVSRCALPHA);
    EXPECT_EQ(m.getColorTableSize(), 0u);
    EXPECT_EQ(m.getUVTableSize(), 0u);
    EXPECT_EQ(m.getInstanceNumber(), 0u);
    EXPECT_EQ(m.getInstanceMaxNumber(), 0u);
    EXPECT_EQ(m.getInstanceWorldMatrixList(), nullptr);
    // View matrix and fog read as enabled with a flag word of 0 because their bits are stored
    // inverted: a set bit means off.
    EXPECT_TRUE(m.isEnableUseViewMatrix());
    EXPECT_TRUE(m.isEnableUseFog());
    EXPECT_FALSE(m.isEnableInvCullMode());
    EXPECT_FALSE(m.isEnableEffectColor());
}

// One row for each switch, so a single test body can drive them all through on, off and on again.
struct SwitchRow
{
    const char* name;
    // Wraps a member function pointer; the model it works on becomes the first argument.
    std::function<_sModel*(_sModel&, bool)> enable;
    uint32_t bit;
    bool bitWhenOn;                            // false: the switch is the inverse of its bit
    std::function<bool(const _sModel&)> query; // null where the class offers none
};

// For an inverse switch such as useFog (0x200), on leaves 0x1 and off gives 0x201. For a direct
// one such as hide (0x10000), on gives 0x10001 and off returns to 0x1.
TEST(Model, EachSwitchSetsAndClearsOnlyItsOwnFlag)
{
    const SwitchRow rows[] = {
        {"useViewMatrix", &_sModel::enableUseViewMatrix, 0x80, false,
         &_sModel::isEnableUseViewMatrix},
        {"useFog", &_sModel::enableUseFog, 0x200, false, &_sModel::isEnableUseFog},
        {"invCullMode", &_sModel::enableInvCullMode, 0x400, true, &_sModel::isEnableInvCullMode},
        {"forcedAlpha", &_sModel::enableForcedAlpha, 0x8, true, nullptr},
        {"filterColor", &_sModel::enableFilterColor, 0x10, true, nullptr},
        {"effectColor", &_sModel::enableEffectColor, 0x20, true, &_sModel::isEnableEffectColor},
        {"userDraw", &_sModel::enableUserDraw, 0x8000, true, nullptr},
        {"hide", &_sModel::enableHide, 0x10000, true, nullptr},
        {"forcedBlendMode", &_sModel::enableForcedBlendMode, 0x4000, true, nullptr},
    };
    for (const SwitchRow& row : rows) {
        SCOPED_TRACE(row.name);
        _sModel m;
        // Starts with an unrelated bit set, so a switch that overwrote the whole flag word instead
        // of changing its own bit would be noticed.
        m.setFlags(0x1);
        EXPECT_EQ(row.enable(m, true), &m) << "returns the model for chaining";
        EXPECT_EQ(m.getFlags(), row.bitWhenOn ? (0x1 | row.bit) : 0x1u);
        // A row without a query holds an empty std::function, which tests as false here; calling
        // it would throw.
        if (row.query) {
            EXPECT_TRUE(row.query(m));
        }
        row.enable(m, false);
        EXPECT_EQ(m.getFlags(), row.bitWhenOn ? 0x1u : (0x1 | row.bit));
        if (row.query) {
            EXPECT_FALSE(row.query(m));
        }
        // The third step is needed for the inverse switches. Their first call with true met a bit
        // that was already clear, so only this one shows that true clears a set bit.
        row.enable(m, true);
        EXPECT_EQ(m.getFlags(), row.bitWhenOn ? (0x1 | row.bit) : 0x1u) << "switched back on";
    }
}

// The stored alpha is t times 255, cut to an integer, of which the low byte is kept. So 0.5 gives
// 127.5 and then 127, and 0.999 gives 254.745 and then 254. NaN and values too large for an
// integer have no defined plain conversion in C++, so their result of 0 is fixed by rows of their
// own.
TEST(Model, TransparencyIsTheTruncatedAlphaByteOfTheFilterColor)
{
    struct Row
    {
        const char* name;
        float t;
        uint8_t alpha;
    };
    const Row rows[] = {
        {"half", 0.5f, 127},
        {"clear", 0.0f, 0},
        {"opaque", 1.0f, 255},
        {"justBelowOne", 0.999f, 254},
        {"aboveOneKeepsLowByte", 2.0f, 254},  // 510 = 0x1FE
        {"negativeKeepsLowByte", -0.5f, 129}, // -127 = 0x...81
        {"nanGivesZero", std::numeric_limits<float>::quiet_NaN(), 0},
        {"hugeGivesZero", 1e30f, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        _sModel m;
        // The alpha of 40 does not arrive, since setFilterColor keeps the current one. Alpha is
        // therefore still the default 255 when setTransparency runs, and a 0 in the NaN row proves
        // that the byte was written and not just left alone.
        m.setFilterColor(_sColor8(10, 20, 30, 40));
        EXPECT_EQ(m.setTransparency(row.t), &m);
        EXPECT_EQ(m.getFilterColor().getA(), row.alpha);
        EXPECT_EQ(m.getFilterColor().getR(), 10) << "colour bytes stay";
        // The getter works back from the stored byte, so it returns the rounded value and not the
        // argument: 0.5 reads back as 127/255, about 0.498, and 2.0 as 254/255.
        EXPECT_FLOAT_EQ(m.getTransparency(), float(row.alpha) / 255.0f);
    }
}

TEST(Model, FilterColorKeepsTheTransparency)
{
    _sModel m;
    // Alpha has to leave its default of 255 first; otherwise the 255 passed next could not be told
    // from the value kept.
    m.setTransparency(0.0f);
    m.setFilterColor(_sColor8(1, 2, 3, 255));
    EXPECT_EQ(m.getFilterColor().getA(), 0) << "alpha 0 stays after setFilterColor";
    EXPECT_EQ(m.getFilterColor().getR(), 1);
    EXPECT_EQ(m.getFilterColor().getG(), 2);
    EXPECT_EQ(m.getFilterColor().getB(), 3);
    // The effect colour has no separate transparency, so here the alpha byte is taken over with
    // the rest.
    m.setEffectColor(_sColor8(9, 8, 7, 6));
    EXPECT_EQ(m.getEffectColor().color, _sColor8(9, 8, 7, 6).color) << "all four bytes";
}

TEST(Model, MembersSetByTheAccessorsReadBack)
{
    _sModel m;
    // Comparing the end of the chain with the model shows that both setters return the object they
    // were called on.
    EXPECT_EQ(m.setOrderingTableBias(-3.5f)->setSortGroup(12), &m);
    EXPECT_EQ(m.getOrderingTableBias(), -3.5f);
    EXPECT_EQ(m.getSortGroup(), 12);
    m.setBlendMode(_sSceneState::kBLENDMODE_OPMAX)
        ->setBlendFactorSrc(_sSceneState::kBLENDFACTOR_ONE)
        ->setBlendFactorDst(_sSceneState::kBLENDFACTOR_INVBLENDFACTOR);
    EXPECT_EQ(m.getBlendMode(), _sSceneState::kBLENDMODE_OPMAX);
    EXPECT_EQ(m.getBlendFactorSrc(), _sSceneState::kBLENDFACTOR_ONE);
    EXPECT_EQ(m.getBlendFactorDst(), _sSceneState::kBLENDFACTOR_INVBLENDFACTOR);
    // Setting a mode or factor does not raise 0x4000. A caller who wants the values to be forced
    // must also call enableForcedBlendMode.
    EXPECT_EQ(m.getFlags(), 0u) << "blend members alone switch nothing on";
    const char* name = "mine";
    m.setName(name);
    // Both sides are char pointers, so this compares addresses and not text. The caller must keep
    // the name alive for as long as the model may read it.
    EXPECT_EQ(m.getName(), name) << "the caller's text, not a copy";
    // The non-const accessor returns a reference into the model, so the write shows up through the
    // const overload on the next line.
    m.getLightInfo().ucCount = 3;
    EXPECT_EQ(static_cast<const _sModel&>(m).getLightInfo().ucCount, 3);
    // Fixes the size of the block whose raw bytes the defaults test compares.
    EXPECT_EQ(sizeof(m.getLightInfo()), 8u);
}

TEST(Model, UVSetsZeroAndOneAreKeptApartAndOtherSetsAreIgnored)
{
    _sModel m;
    // All the values in this test's valid sets differ between the two sets and between scale and
    // offset, so a mix-up of either kind would show.
    m.setUVScale({2.0f, 3.0f}, 0)->setUVScale({4.0f, 5.0f}, 1);
    m.setUVOffset({0.25f, 0.5f}, 0)->setUVOffset({0.75f, 1.0f}, 1);
    EXPECT_TRUE(sameVector(m.getUVScale(0), {2.0f, 3.0f}));
    EXPECT_TRUE(sameVector(m.getUVScale(1), {4.0f, 5.0f}));
    EXPECT_TRUE(sameVector(m.getUVOffset(0), {0.25f, 0.5f}));
    EXPECT_TRUE(sameVector(m.getUVOffset(1), {0.75f, 1.0f}));

    // 2 is the first set number that does not exist and 255 the largest the argument can carry. An
    // ignored setter still returns the model, so the chain goes on.
    m.setUVScale({9.0f, 9.0f}, 2)->setUVOffset({9.0f, 9.0f}, 255);
    EXPECT_TRUE(sameVector(m.getUVScale(1), {4.0f, 5.0f})) << "set 2 writes nowhere";
    EXPECT_TRUE(sameVector(m.getUVOffset(1), {0.75f, 1.0f}));
    // The values read are the defaults and not the 9.0 just passed in, so the refused write was
    // not kept anywhere that a getter can see.
    EXPECT_TRUE(sameVector(m.getUVScale(2), {1.0f, 1.0f})) << "read as the default scale";
    EXPECT_TRUE(sameVector(m.getUVOffset(7), {0.0f, 0.0f})) << "read as the default offset";
}

TEST(Model, CallbacksRunWithTheirDataOnlyWhenSet)
{
    _sModel m;
    // With no callback set, both calls must return quietly instead of jumping through a null
    // pointer.
    m.precall();
    m.postcall(); // nothing set: nothing to call

    int pre = 0, post = 0;
    // The lambda captures nothing and finds its counter through the data pointer. The counts
    // therefore also prove that each callback is handed its own data and not the other's.
    auto bump = [](void* data) { ++*static_cast<int*>(data); };
    EXPECT_EQ(m.setCallBack(bump, &pre)->setPostCallBack(bump, &post), &m);
    m.precall();
    EXPECT_EQ(pre, 1);
    EXPECT_EQ(post, 0);
    m.postcall();
    // The second call shows that a callback stays registered after it has run.
    m.postcall();
    EXPECT_EQ(pre, 1);
    EXPECT_EQ(post, 2);
    // Data is still supplied here, so it is the callback pointer alone that decides whether a call
    // is made.
    m.setCallBack(nullptr, &pre);
    m.precall();
    EXPECT_EQ(pre, 1) << "cleared callback is not called";
}

TEST(Model, WorldMatrixIsTheCallersAndSetWorldMatrixCopiesIntoIt)
{
    _sMatrix34 moved = _sMatrix34::unit;
    moved.setTranslation({1.0f, 2.0f, 3.0f});

    _sModel m;
    // A plain model starts without a matrix and setWorldMatrix does not create one; the value is
    // dropped until entryWorldMatrix has given it a target.
    m.setWorldMatrix(moved); // without a matrix there is nowhere to copy to
    EXPECT_EQ(m.getWorldMatrix(), nullptr);

    // Starts as zero so that equality with the moved matrix can only come from the copy.
    _sMatrix34 mine = _sMatrix34::zero;
    m.entryWorldMatrix(&mine);
    EXPECT_EQ(m.getWorldMatrix(), &mine);
    // Writes through the registered pointer into the caller's matrix, which must stay alive while
    // the model refers to it.
    m.setWorldMatrix(moved);
    EXPECT_TRUE(mine == moved);
}

TEST(Model, StandardModelOwnsAnIdentityWorldMatrix)
{
    // Two models are needed to tell a matrix held per object from one shared by the whole class.
    _sStandardModel a, b;
    ASSERT_NE(a.getWorldMatrix(), nullptr);
    EXPECT_NE(a.getWorldMatrix(), b.getWorldMatrix()) << "each model its own";
    EXPECT_TRUE(*a.getWorldMatrix() == _sMatrix34::unit);
    EXPECT_EQ(a.getFlags(), 0u);
    _sMatrix34 moved = _sMatrix34::unit;
    moved.setTranslation({4.0f, 5.0f, 6.0f});
    // Works without entryWorldMatrix, unlike on the plain model, because the target exists from
    // construction.
    a.setWorldMatrix(moved);
    EXPECT_TRUE(*a.getWorldMatrix() == moved);
    EXPECT_TRUE(*b.getWorldMatrix() == _sMatrix34::unit);
}

TEST(Model, VertexBlendModelCarriesItsMarkAndABorrowedList)
{
    _sVertexBlendModel m;
    // Bit 0x2 is the mark that isVertexBlendModel reports; the constructor sets it, whereas a
    // plain model starts with no flags.
    EXPECT_EQ(m.getFlags(), 0x2u);
    EXPECT_TRUE(m.isVertexBlendModel());
    EXPECT_EQ(m.getVertexBlendMtxList(), nullptr);
    EXPECT_EQ(m.getVertexBlendMtxNumber(), 0u);
    EXPECT_FALSE(_sModel().isVertexBlendModel());

    _sMatrix34 list[3];
    // Only the address and the count are taken, so the array has to outlive its use by the model.
    m.setVertexBlendMtx(list, 3);
    EXPECT_EQ(m.getVertexBlendMtxList(), list);
    EXPECT_EQ(static_cast<const _sVertexBlendModel&>(m).getVertexBlendMtxList(), list);
    EXPECT_EQ(m.getVertexBlendMtxNumber(), 3u);
    // The count of 3 is dropped along with the list, so a loop that runs up to the number does not
    // touch a null pointer.
    m.setVertexBlendMtx(nullptr, 3);
    EXPECT_EQ(m.getVertexBlendMtxNumber(), 0u) << "no list holds no matrices";
}

TEST(Model, InitializeBindsTheHeaderItsNameAndSortGroup)
{
    // Declared before the model and so destroyed after it, which keeps the header alive while the
    // model holds its address.
    Owned<_sShapeHeader> h(makeHeader("car_body", {"paint"}, {"tex"}, 0, 7));
    _sModel m;
    // Set before binding to show what initialize leaves alone. It adds 0x1 to the hide bit, giving
    // 0x10001, and the 127 that comes from 0.5 stays in the alpha byte.
    m.enableHide(true)->setTransparency(0.5f);
    m.initialize(h.get());
    EXPECT_TRUE(m.isAvailable());
    EXPECT_EQ(m.getShapeHeader(), h.get());
    ASSERT_NE(m.getName(), nullptr);
    EXPECT_STREQ(m.getName(), "car_body");
    EXPECT_EQ(m.getSortGroup(), 7);
    EXPECT_TRUE(m.isEnableUseFog()) << "header does not ask for no fog";
    EXPECT_EQ(m.getFlags(), 0x1u | 0x10000u) << "other flags stay";
    EXPECT_EQ(m.getFilterColor().getA(), 127) << "colours stay";
}

TEST(Model, HeaderWithoutANameGivesAnEmptyName)
{
    Owned<_sShapeHeader> h(makeHeader("", {}, {}));
    _sModel m;
    m.initialize(h.get());
    // A bound model with an unnamed header returns an empty string, while an unbound one returns
    // null. Code that reads names has to tell the two apart.
    ASSERT_NE(m.getName(), nullptr);
    EXPECT_STREQ(m.getName(), "");
    EXPECT_EQ(m.getColorTableSize(), 0u);
    EXPECT_EQ(m.getColorHandler("anything"), -1);
}

TEST(Model, NoFogHeaderSetsTheFlagAndUseFogClearsItAgain)
{
    Owned<_sShapeHeader> h(makeHeader("sky", {}, {}, _sShapeHeader::kFLAG_NO_FOG));
    _sModel m;
    // Binding turns the header's request into the model's own 0x200 bit, the inverted one behind
    // isEnableUseFog.
    m.initialize(h.get());
    EXPECT_FALSE(m.isEnableUseFog());
    EXPECT_EQ(m.getFlags() & 0x200u, 0x200u);
    // The header's wish is applied at binding time only, so a later call on the model overrides
    // it.
    m.enableUseFog(true);
    EXPECT_TRUE(m.isEnableUseFog());
    EXPECT_EQ(m.getFlags() & 0x200u, 0u);
}

TEST(Model, InitializeThroughADatabaseTakesTheHeaderAtTheIndex)
{
    Owned<_sSerial::_sSceneDatabase> db(enginetest::create<_sSerial::_sSceneDatabase>());
    // Two headers are created and the second is used, so a model that took the first one whatever
    // the index would fail.
    db->createShapeHeader(2);
    db->getShapeHeader(1)->name.set("second");
    // The names go in before initialize because the handler maps are built from the lists at that
    // moment.
    setNames(db->getShapeHeader(1)->stateNameList, {"a", "b"});

    _sModel m;
    m.initialize(db.get(), 1);
    EXPECT_EQ(m.getShapeHeader(), db->getShapeHeader(1));
    EXPECT_STREQ(m.getName(), "second");
    EXPECT_EQ(m.getColorHandler("b"), 1);
}

TEST(Model, InitializeWithoutAHeaderLeavesTheModelUnbound)
{
    Owned<_sSerial::_sSceneDatabase> db(enginetest::create<_sSerial::_sSceneDatabase>());
    db->createShapeHeader(1);
    Owned<_sSerial::_sSceneDatabase> empty(enginetest::create<_sSerial::_sSceneDatabase>());
    // Resizes the list without creating a header, so index 0 is in range but holds null. This is a
    // different case from an index outside the list.
    empty->setShapeHeaderNumber(1); // one empty slot
    struct Row
    {
        const char* name;
        std::function<void(_sModel&)> bind;
    };
    // The first database holds one header, which makes 1 the first index past its end. Each row
    // must fail the same way: no exception, no partial binding.
    const Row rows[] = {
        {"nullHeader", [](_sModel& m) { m.initialize(static_cast<_sShapeHeader*>(nullptr)); }},
        {"nullDatabase", [](_sModel& m) { m.initialize(nullptr, 0); }},
        {"indexPastTheList", [&](_sModel& m) { m.initialize(db.get(), 1); }},
        {"negativeIndex", [&](_sModel& m) { m.initialize(db.get(), -1); }},
        {"emptySlot", [&](_sModel& m) { m.initialize(empty.get(), 0); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A fresh model for each row, so its unbound state cannot come from an earlier one.
        _sModel m;
        row.bind(m);
        EXPECT_FALSE(m.isAvailable());
        EXPECT_EQ(m.getShapeHeader(), nullptr);
        EXPECT_EQ(m.getName(), nullptr);
        EXPECT_EQ(m.getColorTableSize(), 0u);
    }
}

TEST(Model, HandlersAreThePositionsOfTheNamesInTheHeaderLists)
{
    Owned<_sShapeHeader> h(makeHeader("h", {"paint", "glass", "chrome"}, {"body.tex", "logo"}));
    _sModel m;
    // A lookup before initialize answers -1 like an unknown name, so callers need no separate test
    // for an unbound model.
    EXPECT_EQ(m.getColorHandler("paint"), -1) << "maps not built yet";
    EXPECT_EQ(m.getUVHandler("logo"), -1);
    m.initialize(h.get());
    EXPECT_EQ(m.getColorHandler("paint"), 0);
    EXPECT_EQ(m.getColorHandler("glass"), 1);
    EXPECT_EQ(m.getColorHandler("chrome"), 2);
    EXPECT_EQ(m.getUVHandler("body.tex"), 0);
    EXPECT_EQ(m.getUVHandler("logo"), 1);
    // State names and texture names live in separate maps, so the same number can be valid in both
    // and mean different entries.
    EXPECT_EQ(m.getColorHandler("logo"), -1) << "texture names are not colour handlers";
    EXPECT_EQ(m.getUVHandler("paint"), -1);
    EXPECT_EQ(m.getColorHandler("Paint"), -1) << "names compare byte for byte";
    EXPECT_EQ(m.getColorHandler(nullptr), -1);
    EXPECT_EQ(m.getUVHandler(nullptr), -1);

    EXPECT_EQ(m.getColorTableSize(), 3u);
    EXPECT_EQ(m.getUVTableSize(), 2u);
    // Building the maps also creates the tables, with one entry per state name, opaque and white
    // in each colour kind.
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(m.getAlphaByHandler(i), 255);
        EXPECT_EQ(m.getAmbientColorByHandler(i).color, 0xFFFFFFFFu);
        EXPECT_EQ(m.getDiffuseColorByHandler(i).color, 0xFFFFFFFFu);
        EXPECT_EQ(m.getSpecularColorByHandler(i).color, 0xFFFFFFFFu);
        EXPECT_EQ(m.getEmissionColorByHandler(i).color, 0xFFFFFFFFu);
        EXPECT_EQ(m.getConstantColorByHandler(i).color, 0xFFFFFFFFu);
    }
    EXPECT_TRUE(sameVector(m.getUVOffsetByHandler(1), {0.0f, 0.0f}));
}

TEST(Model, RepeatedNamesKeepTheLastIndexAndThatIndexAddressesTheTables)
{
    // The map holds one index per name and the later one wins, so metal gives 2 and not 0. The
    // table still has three entries, and entry 0 can be reached by number but no longer by name.
    Owned<_sShapeHeader> h(makeHeader("h", {"metal", "rubber", "metal"}, {"t", "t"}));
    _sModel m;
    m.initialize(h.get());
    EXPECT_EQ(m.getColorHandler("metal"), 2);
    EXPECT_EQ(m.getColorHandler("rubber"), 1);
    EXPECT_EQ(m.getUVHandler("t"), 1);
    EXPECT_EQ(m.getColorTableSize(), 3u) << "one entry per list entry";
    EXPECT_EQ(m.getUVTableSize(), 2u);

    const _sColor8 red(255, 0, 0, 255);
    // Writes to entry 2 through the name, after which entry 0, the first metal, must still be
    // white.
    m.setDiffuseColorByHandler(red, m.getColorHandler("metal"));
    EXPECT_EQ(m.getDiffuseColorByHandler(2).color, red.color);
    EXPECT_EQ(m.getDiffuseColorByHandler(0).color, 0xFFFFFFFFu);
    m.setUVOffsetByHandler({0.5f, 0.5f}, m.getUVHandler("t"));
    EXPECT_TRUE(sameVector(m.getUVOffsetByHandler(1), {0.5f, 0.5f}));
}

// One by-handler table: its setter, a read of the entry, its flag and the value written.
struct TableRow
{
    const char* name;
    uint32_t flag;
    // Writes a fixed value at the given index. The index is left open so that the same row serves
    // tests inside and outside the table.
    std::function<void(_sModel&, int32_t)> set;
    std::function<bool(const _sModel&, int32_t)> holdsWritten;
    std::function<bool(const _sModel&, int32_t)> holdsDefault;
};

std::vector<TableRow> tableRows()
{
    // Four different bytes, none of them 255, so swapped channels or an unwritten default cannot
    // pass for the value.
    const _sColor8 c(1, 2, 3, 4);
    // Builds the two checks for a colour getter: the first of the pair tests for the written
    // colour, the second for white.
    auto color = [c](const _sColor8& (_sModel::*get)(int32_t) const) {
        return std::pair<std::function<bool(const _sModel&, int32_t)>,
                         std::function<bool(const _sModel&, int32_t)>>(
            [c, get](const _sModel& m, int32_t i) { return (m.*get)(i).color == c.color; },
            [get](const _sModel& m, int32_t i) { return (m.*get)(i).color == 0xFFFFFFFFu; });
    };
    std::vector<TableRow> rows;
    rows.push_back({"uvOffset", 0x40000,
                    [](_sModel& m, int32_t i) {
                        m.setUVOffsetByHandler({0.5f, -0.5f}, i);
                    },
                    [](const _sModel& m, int32_t i) {
                        return sameVector(m.getUVOffsetByHandler(i), {0.5f, -0.5f});
                    },
                    [](const _sModel& m, int32_t i) {
                        return sameVector(m.getUVOffsetByHandler(i), {0.0f, 0.0f});
                    }});
    rows.push_back({"alpha", 0x80000, [](_sModel& m, int32_t i) { m.setAlphaByHandler(9, i); },
                    [](const _sModel& m, int32_t i) { return m.getAlphaByHandler(i) == 9; },
                    [](const _sModel& m, int32_t i) { return m.getAlphaByHandler(i) == 255; }});
    // The five colour tables share one signature, so they are listed as member pointers and turned
    // into rows by the loop below.
    struct ColorTable
    {
        const char* name;
        uint32_t flag;
        void (_sModel::*set)(const _sColor8&, int32_t);
        // The const in this type picks the read-only overload of each getter; the class also has
        // one that returns a writable reference.
        const _sColor8& (_sModel::*get)(int32_t) const;
    };
    const ColorTable colors[] = {
        {"ambient", 0x100000, &_sModel::setAmbientColorByHandler,
         &_sModel::getAmbientColorByHandler},
        {"diffuse", 0x200000, &_sModel::setDiffuseColorByHandler,
         &_sModel::getDiffuseColorByHandler},
        {"specular", 0x400000, &_sModel::setSpecularColorByHandler,
         &_sModel::getSpecularColorByHandler},
        {"emission", 0x800000, &_sModel::setEmissionColorByHandler,
         &_sModel::getEmissionColorByHandler},
        {"constant", 0x1000000, &_sModel::setConstantColorByHandler,
         &_sModel::getConstantColorByHandler},
    };
    for (const ColorTable& t : colors) {
        auto reads = color(t.get);
        // Copied into a local because the row outlives this function, while the table that the
        // loop variable refers to does not.
        auto set = t.set;
        rows.push_back({t.name, t.flag, [c, set](_sModel& m, int32_t i) { (m.*set)(c, i); },
                        reads.first, reads.second});
    }
    return rows;
}

TEST(Model, EachHandlerSetterWritesItsEntryAndSetsItsFlag)
{
    Owned<_sShapeHeader> h(makeHeader("h", {"s0", "s1"}, {"t0", "t1"}));
    for (const TableRow& row : tableRows()) {
        SCOPED_TRACE(row.name);
        // A new model per row keeps the flags of earlier setters out, so the check for exactly one
        // added flag holds. For alpha the result is 0x80001.
        _sModel m;
        m.initialize(h.get());
        row.set(m, 1);
        EXPECT_TRUE(row.holdsWritten(m, 1));
        EXPECT_TRUE(row.holdsDefault(m, 0)) << "the other entry stays";
        EXPECT_EQ(m.getFlags(), 0x1u | row.flag) << "exactly its own flag";
        // Rebuilding the tables discards the values; the flag stays set.
        m.createHandlerMap();
        EXPECT_TRUE(row.holdsDefault(m, 1));
        EXPECT_EQ(m.getFlags() & row.flag, row.flag);
    }
}

TEST(Model, HandlerSettersOutsideTheTablesChangeNothing)
{
    Owned<_sShapeHeader> h(makeHeader("h", {"s0", "s1"}, {"t0", "t1"}));
    for (const TableRow& row : tableRows()) {
        SCOPED_TRACE(row.name);
        // This model was not initialised, so its tables are empty and even index 0 is out of
        // range.
        _sModel bare;
        row.set(bare, 0);
        EXPECT_EQ(bare.getFlags(), 0u) << "no tables: nothing written, flag clear";

        _sModel m;
        m.initialize(h.get());
        // Covers just below, just past and far past the two entries, plus the lowest integer. A
        // test against the size alone, done in signed arithmetic, would let the negative ones
        // through.
        for (int32_t index : {-1, 2, 1000, std::numeric_limits<int32_t>::min()}) {
            SCOPED_TRACE(index);
            row.set(m, index);
            // The flag tells that a table has been written, so a refused write must leave it
            // clear.
            EXPECT_EQ(m.getFlags(), 0x1u);
            EXPECT_TRUE(row.holdsDefault(m, 0));
            EXPECT_TRUE(row.holdsDefault(m, 1));
        }
    }
}

TEST(Model, HandlerGettersOutsideTheTablesReadADefaultScratchEntry)
{
    Owned<_sShapeHeader> h(makeHeader("h", {"s0"}, {"t0"}));
    _sModel m;
    EXPECT_EQ(m.getAlphaByHandler(0), 255) << "no tables yet";
    EXPECT_EQ(m.getDiffuseColorByHandler(0).color, 0xFFFFFFFFu);
    m.initialize(h.get());

    // A write through the reference to an out-of-range entry reaches no table and does not
    // show in the next read.
    m.getDiffuseColorByHandler(5) = _sColor8(0u);
    // The non-const getter has to return a reference even for a bad index, so it hands out an
    // entry that belongs to no table.
    m.getConstantColorByHandler(-1) = _sColor8(0u);
    m.getUVOffsetByHandler(3) = _sVector2d{7.0f, 7.0f};
    // White again after a zero was written to it, so the spare entry must be put back to its
    // default before it is handed out once more.
    EXPECT_EQ(m.getDiffuseColorByHandler(5).color, 0xFFFFFFFFu);
    EXPECT_EQ(m.getConstantColorByHandler(-1).color, 0xFFFFFFFFu);
    EXPECT_TRUE(sameVector(m.getUVOffsetByHandler(3), {0.0f, 0.0f}));
    EXPECT_EQ(m.getDiffuseColorByHandler(0).color, 0xFFFFFFFFu);
    EXPECT_TRUE(sameVector(m.getUVOffsetByHandler(0), {0.0f, 0.0f}));
    EXPECT_EQ(m.getFlags(), 0x1u) << "reads set no flag";

    // In range the reference is the entry itself.
    m.getAmbientColorByHandler(0) = _sColor8(0x11223344u);
    EXPECT_EQ(m.getAmbientColorByHandler(0).color, 0x11223344u);
}

TEST(Model, ReinitialisingWithAnotherHeaderRebuildsTheMaps)
{
    // The name c sits at index 2 here and at 0 in the second header, so a map left over from the
    // first binding would give the wrong number.
    Owned<_sShapeHeader> first(makeHeader("first", {"a", "b", "c"}, {"x"}));
    Owned<_sShapeHeader> second(makeHeader("second", {"c"}, {"y", "z"}, 0, 3));
    _sModel m;
    m.initialize(first.get());
    // Leaves both a value and its flag behind; the second binding discards the value, while bit
    // 0x80000 remains.
    m.setAlphaByHandler(1, 0);
    m.initialize(second.get());
    EXPECT_EQ(m.getShapeHeader(), second.get());
    EXPECT_STREQ(m.getName(), "second");
    EXPECT_EQ(m.getSortGroup(), 3);
    EXPECT_EQ(m.getColorHandler("a"), -1) << "old names are gone";
    EXPECT_EQ(m.getColorHandler("c"), 0);
    EXPECT_EQ(m.getUVHandler("z"), 1);
    EXPECT_EQ(m.getColorTableSize(), 1u);
    EXPECT_EQ(m.getUVTableSize(), 2u);
    EXPECT_EQ(m.getAlphaByHandler(0), 255) << "earlier contents discarded";
    EXPECT_EQ(m.getFlags() & 0x80000u, 0x80000u) << "by-handler flags stay";
}

TEST(Model, InstanceMatricesAreIdentitiesAndTheNumberStaysWithinTheMaximum)
{
    _sModel m;
    // The request is capped by the maximum, still 0 here. The maximum therefore has to be set
    // before the number, and raising it later does not bring the lost request back.
    m.setInstanceNumber(2);
    EXPECT_EQ(m.getInstanceNumber(), 0u) << "no matrices: nothing in use";

    m.setInstanceMaxNumber(3);
    EXPECT_EQ(m.getInstanceMaxNumber(), 3u);
    ASSERT_NE(m.getInstanceWorldMatrixList(), nullptr);
    for (uint32_t i = 0; i < 3; ++i)
        EXPECT_TRUE(m.getInstanceWorldMatrixList()[i] == _sMatrix34::unit) << i;
    m.setInstanceNumber(2);
    EXPECT_EQ(m.getInstanceNumber(), 2u);
    EXPECT_EQ(m.setInstanceNumber(5), &m);
    EXPECT_EQ(m.getInstanceNumber(), 3u) << "capped at the maximum";

    // Spoils the first matrix so that the identity seen after the resize proves the list was built
    // anew. Matrices have to be filled in again after the maximum changes.
    m.getInstanceWorldMatrixList()[0] = _sMatrix34::zero;
    // Lowers the number in use from 3 to 1 as well, which keeps it from pointing past the shorter
    // list.
    m.setInstanceMaxNumber(1);
    EXPECT_EQ(m.getInstanceNumber(), 1u) << "a smaller maximum caps the number in use";
    EXPECT_TRUE(m.getInstanceWorldMatrixList()[0] == _sMatrix34::unit) << "fresh identities";

    // A maximum of 0 drops the list altogether, and the pointer becomes null instead of referring
    // to an empty array.
    m.setInstanceMaxNumber(0);
    EXPECT_EQ(m.getInstanceWorldMatrixList(), nullptr);
    EXPECT_EQ(m.getInstanceMaxNumber(), 0u);
    EXPECT_EQ(m.getInstanceNumber(), 0u);
}

} // namespace
} // namespace modeltest
