// The effect setters: each writes its words at its offsets of the module's parameter record (or
// its tables' entry records), answers 0 for a missing code, a module of another kind and an
// index past a table, and the pushed ones keep their packet unchanged when the value is.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/nuvoset/Platform.h"
#include "layout/VlkDataInst.h"
#include "tests/ui/LayoutTestSupport.h"

namespace {

using layoutgen::ParamBlock;
using layoutgen::floats;
using layoutgen::ints;
using uitest::table;
using uitest::zeros;

enum Code : int32_t {
    kLAYER_CODE = 1,
    kLIST_CODE = 2,
    kUV_CODE = 3,
    kCOUNTER_CODE = 4,
    kCOUNTER_EX_CODE = 5,
    kTRANSLATE_CODE = 6,
    kMATRIX_CODE = 7,
    kCOPY_CODE = 8,
    kSCALE_CODE = 9,
    kCODES = 10,
};

ParamBlock words(uint32_t n, uint32_t first = 0)
{
    ParamBlock b;
    for (uint32_t i = 0; i < n; ++i)
        b.u(first + i);
    return b;
}

// Records of every kind the setters write, codes 1 to 9, one list of one leaf. The branch does
// not start with the trunk: the test makes the modules itself.
layoutgen::VldDesc setterLayout()
{
    ParamBlock layer = zeros(9);
    layer.ptr(table({floats({0, 0, 0.1f, 0.2f, 0.3f, 0.4f}), floats({0, 0, 1, 2, 3, 4})}))
        .u(0)
        .u(0)
        .ptr(table({words(13, 100), words(13, 200)}));
    ParamBlock list = zeros(17);
    list.ptr(table({words(9, 300), words(9, 400)}));
    ParamBlock uv = zeros(7);
    uv.ptr(table({ints({0})}));
    ParamBlock counter = zeros(19);
    counter.ptr(table({zeros(8), zeros(8)}));
    ParamBlock matrix = zeros(8);
    matrix.u(3).u(2);

    std::vector<layoutgen::MomDesc> moms = {
        layoutgen::paramMom(cVeloEffect::kID_LAYER_DRAW, layer),
        layoutgen::paramMom(cVeloEffect::kID_LIST_DRAW, list),
        layoutgen::paramMom(cVeloEffect::kID_UV_SET, uv),
        layoutgen::paramMom(cVeloEffect::kID_COUNTER_DRAW, counter),
        layoutgen::paramMom(cVeloEffect::kID_COUNTER_DRAW_EX, zeros(20)),
        layoutgen::paramMom(cVeloEffect::kID_TRANSLATE_SOFT, zeros(5)),
        layoutgen::paramMom(cVeloEffect::kID_TRANS_MATRIX_SOFT, matrix),
        layoutgen::paramMom(cVeloEffect::kID_COPY_DRAW, zeros(1)),
        layoutgen::paramMom(9300, zeros(9)), // a scale module of the layout's own
    };
    for (size_t i = 0; i < moms.size(); ++i)
        moms[i].controlId = int32_t(i + 1);
    layoutgen::VldDesc desc = uitest::oneListLayout(moms);
    desc.trunks[0].branches[0].flags = 0;
    return desc;
}

class EffectSetterTest : public uitest::ManagerRig
{
protected:
    void SetUp() override
    {
        ManagerRig::SetUp();
        effect = std::make_unique<cVeloEffect>(writeLayout("setters", setterLayout()).c_str());
        effect->initialize(0);
        ASSERT_TRUE(effect->loaded);
        VlkDataInst* inst = effect->getVeloData()->getDataInst();
        for (uint32_t n = 0; n + 1 < kCODES; ++n) {
            ASSERT_TRUE(inst->SetCurrentTrunkData(0) && inst->SetCurrentBranchData(0) &&
                        inst->SetCurrentLeafData(0) &&
                        inst->SetCurrentMomData(VlkDataInst::kFIRST_MOMLIST, n));
            moms.push_back(
                std::make_unique<uitest::RegisteringMom>(effect->getStatus(), nullptr, nullptr));
        }
    }
    void TearDown() override
    {
        moms.clear();
        effect->destroy();
        effect.reset();
        ManagerRig::TearDown();
    }

    const VlkMomParamView& view(int32_t code) { return moms[size_t(code - 1)]->param(); }
    // Word w of entry k's record of the table at word t of the record of code.
    uint32_t entryWord(int32_t code, uint32_t t, uint32_t k, uint32_t w)
    {
        const VlkMomParamView& v = view(code);
        const uint32_t* head = v.follow<uint32_t>(t, 2);
        const uint32_t* entries = head ? v.recordAt<uint32_t>(head[1], head[0]) : nullptr;
        const uint32_t* entry = entries ? v.recordAt<uint32_t>(entries[k], 2) : nullptr;
        const uint32_t* rec = entry ? v.recordAt<uint32_t>(entry[1], w + 1) : nullptr;
        return rec ? rec[w] : 0xDEADBEEFu;
    }
    float entryFloat(int32_t code, uint32_t t, uint32_t k, uint32_t w)
    {
        const uint32_t word = entryWord(code, t, k, w);
        float f;
        std::memcpy(&f, &word, sizeof f);
        return f;
    }

    std::unique_ptr<cVeloEffect> effect;
    std::vector<std::unique_ptr<uitest::RegisteringMom>> moms;
};

TEST_F(EffectSetterTest, LayerDrawWordsAtTheirOffsets)
{
    EXPECT_TRUE(effect->setLayerDraw(kLAYER_CODE, 1, 77, false));
    EXPECT_EQ(entryWord(kLAYER_CODE, 12, 1, 0), 77u); // table at byte 48, pattern at byte 0
    EXPECT_EQ(entryWord(kLAYER_CODE, 12, 0, 0), 100u);
    EXPECT_TRUE(effect->setLayerDrawMotionID(kLAYER_CODE, 0, 5, true));
    EXPECT_EQ(entryWord(kLAYER_CODE, 12, 0, 1), 5u); // byte 4
    EXPECT_TRUE(effect->setLayerDrawColorID(kLAYER_CODE, 0, 9));
    EXPECT_EQ(entryWord(kLAYER_CODE, 12, 0, 2), 9u); // byte 8
    EXPECT_TRUE(effect->setLayerDrawColor(kLAYER_CODE, 0.1f, 0.2f, 0.3f, 0.4f));
    for (uint32_t k = 0; k < 2; ++k) { // bytes 36 to 48 of every entry
        EXPECT_EQ(entryFloat(kLAYER_CODE, 12, k, 9), 0.1f);
        EXPECT_EQ(entryFloat(kLAYER_CODE, 12, k, 12), 0.4f);
    }
    EXPECT_EQ(entryWord(kLAYER_CODE, 12, 0, 8), 108u); // untouched before them
    EXPECT_TRUE(effect->setLayerDrawIndexColor(kLAYER_CODE, 1, 1, 1, 1, 1));
    EXPECT_EQ(entryFloat(kLAYER_CODE, 12, 1, 10), 1.0f);
    EXPECT_EQ(entryFloat(kLAYER_CODE, 12, 0, 10), 0.2f);
    EXPECT_TRUE(effect->setLayerDrawAlpha(kLAYER_CODE, 0, 0.5f));
    EXPECT_EQ(entryFloat(kLAYER_CODE, 12, 0, 12), 0.5f);

    EXPECT_TRUE(effect->setLayerDrawEnable(kLAYER_CODE, true));
    EXPECT_EQ(view(kLAYER_CODE).u32(0), 0u);
    EXPECT_TRUE(effect->setLayerDrawEnable(kLAYER_CODE, false));
    EXPECT_EQ(view(kLAYER_CODE).u32(0), 1u);
}

TEST_F(EffectSetterTest, LayerDrawUvTable)
{
    EXPECT_TRUE(effect->setLayerDrawU(kLAYER_CODE, 1, 5.0f));
    EXPECT_TRUE(effect->setLayerDrawV(kLAYER_CODE, 1, 6.0f));
    EXPECT_TRUE(effect->setLayerDrawW(kLAYER_CODE, 1, 7.0f));
    EXPECT_TRUE(effect->setLayerDrawH(kLAYER_CODE, 1, 8.0f));
    EXPECT_EQ(entryFloat(kLAYER_CODE, 9, 1, 2), 5.0f); // table at byte 36; U at byte 8
    EXPECT_EQ(entryFloat(kLAYER_CODE, 9, 1, 5), 8.0f); // H at byte 20
    float u = 0, v = 0, w = 0, h = 0;
    EXPECT_TRUE(effect->getLayerDrawUVWH(kLAYER_CODE, 0, u, v, w, h));
    EXPECT_EQ(u, 0.1f);
    EXPECT_EQ(v, 0.2f);
    EXPECT_EQ(w, 0.3f);
    EXPECT_EQ(h, 0.4f);
}

TEST_F(EffectSetterTest, ListDrawWords)
{
    EXPECT_TRUE(effect->setPatternList(kLIST_CODE, 1, 3, false));
    EXPECT_EQ(entryWord(kLIST_CODE, 17, 1, 8), 3u); // table at byte 68, pattern at byte 32
    EXPECT_EQ(effect->getPatternList(kLIST_CODE, 1), 3);
    EXPECT_EQ(effect->getPatternList(kLIST_CODE, 0), 308);
    EXPECT_TRUE(effect->setPatternListSurface(kLIST_CODE, 4));
    EXPECT_EQ(view(kLIST_CODE).u32(1), 4u); // byte 4
    EXPECT_TRUE(effect->setPatternListColor(kLIST_CODE, 0, 0.25f, 0.5f, 0.75f, 1.0f));
    EXPECT_EQ(entryFloat(kLIST_CODE, 17, 0, 4), 0.25f); // bytes 16 to 28
    EXPECT_EQ(entryFloat(kLIST_CODE, 17, 0, 7), 1.0f);
    EXPECT_EQ(entryWord(kLIST_CODE, 17, 0, 3), 303u);
}

TEST_F(EffectSetterTest, CounterAndMovementWords)
{
    EXPECT_TRUE(effect->setUvControl(kUV_CODE, 2, false));
    EXPECT_EQ(entryWord(kUV_CODE, 7, 0, 0), 2u); // table at byte 28, word 0 of entry 0

    EXPECT_TRUE(effect->setCounterDraw(kCOUNTER_CODE, 42));
    EXPECT_EQ(view(kCOUNTER_CODE).u32(18), 42u); // byte 72
    EXPECT_TRUE(effect->setCounterDrawColor(kCOUNTER_CODE, 1.0f, 0.25f, 0.0f, 1.0f));
    EXPECT_EQ(entryFloat(kCOUNTER_CODE, 19, 1, 5), 0.25f); // digit table at byte 76; green at 20

    EXPECT_TRUE(effect->setCounterDrawEx(kCOUNTER_EX_CODE, 123456789));
    EXPECT_EQ(view(kCOUNTER_EX_CODE).u32(18), 12u);      // value / 10000000
    EXPECT_EQ(view(kCOUNTER_EX_CODE).u32(19), 3456789u); // value mod 10000000

    EXPECT_TRUE(effect->setTranslateGoalSoft(kTRANSLATE_CODE, 4));
    EXPECT_EQ(view(kTRANSLATE_CODE).u32(3), 4u); // byte 12

    EXPECT_TRUE(effect->setTransMatrixSoftCol(kMATRIX_CODE, 2));
    EXPECT_EQ(view(kMATRIX_CODE).u32(0), 2u);
    EXPECT_TRUE(effect->setTransMatrixSoftCol(kMATRIX_CODE, 3)); // the count: column 0
    EXPECT_EQ(view(kMATRIX_CODE).u32(0), 0u);
    EXPECT_TRUE(effect->setTransMatrixSoftRow(kMATRIX_CODE, 1));
    EXPECT_EQ(view(kMATRIX_CODE).u32(1), 1u);
    EXPECT_TRUE(effect->setTransMatrixSoftRow(kMATRIX_CODE, 2));
    EXPECT_EQ(view(kMATRIX_CODE).u32(1), 0u);

    EXPECT_TRUE(effect->setCopyDrawCount(kCOPY_CODE, 6));
    EXPECT_EQ(view(kCOPY_CODE).u32(0), 6u);

    EXPECT_TRUE(effect->setScale(kSCALE_CODE, 1.5f, 2.5f, 3.5f));
    EXPECT_EQ(view(kSCALE_CODE).f32(6), 1.5f); // bytes 24, 28, 32
    EXPECT_EQ(view(kSCALE_CODE).f32(8), 3.5f);
}

TEST_F(EffectSetterTest, RefusalsWriteNothing)
{
    struct Case
    {
        const char* name;
        bool result;
    };
    const Case cases[] = {
        {"missing code", effect->setCounterDraw(99, 1)},
        {"another kind", effect->setCounterDraw(kLAYER_CODE, 1)},
        {"layer past the table", effect->setLayerDraw(kLAYER_CODE, 2, 1, false)},
        {"negative layer", effect->setLayerDraw(kLAYER_CODE, -1, 1, false)},
        {"list entry past the table", effect->setPatternListColor(kLIST_CODE, 2, 0, 0, 0, 0)},
        {"uv entry past the table", effect->setLayerDrawU(kLAYER_CODE, 2, 1.0f)},
        {"scale block too short", effect->setScale(kCOPY_CODE, 1, 1, 1)},
    };
    for (const Case& c : cases)
        EXPECT_FALSE(c.result) << c.name;
    EXPECT_EQ(effect->getPatternList(kLIST_CODE, 5), -1);
    EXPECT_EQ(effect->getPatternList(kLAYER_CODE, 0), -1);
    EXPECT_EQ(view(kLAYER_CODE).u32(18), 0u);
    EXPECT_EQ(entryWord(kLAYER_CODE, 12, 0, 0), 100u);
    EXPECT_EQ(entryWord(kLAYER_CODE, 12, 1, 0), 200u);
}

TEST_F(EffectSetterTest, UnchangedPushRewritesNoPacket)
{
    ASSERT_TRUE(effect->setLayerDraw(kLAYER_CODE, 1, 7, true));
    sSoftCtrlPacket* p = cVeloGlobalSpace::getStack(effect->getStatus(), 1, kLAYER_CODE);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->type, sSoftCtrlPacket::kLAYER_DRAW);
    EXPECT_EQ(p->value, 7);
    EXPECT_EQ(p->spare[0], -1);
    p->written = 0; // marks whether the next push fills it again
    effect->setLayerDraw(kLAYER_CODE, 1, 7, true);
    EXPECT_EQ(p->written, 0);
    effect->setLayerDraw(kLAYER_CODE, 1, 8, true);
    EXPECT_EQ(p->written, 1);
    EXPECT_EQ(p->value, 8);
    EXPECT_EQ(cVeloGlobalSpace::getSoftCtrlPacketCount(), 1);
}

TEST_F(EffectSetterTest, PushWithoutModuleStoresAndDestroyDropsIt)
{
    EXPECT_FALSE(effect->setPatternList(55, 0, 4, true));
    EXPECT_EQ(cVeloGlobalSpace::getSoftCtrlPacketCount(), 1);
    moms.clear();
    effect->destroy();
    EXPECT_EQ(cVeloGlobalSpace::getSoftCtrlPacketCount(), 0);
}

std::vector<std::string> g_warnings;
void recordWarning(nuvo::ErrorLevel, const char* message)
{
    g_warnings.emplace_back(message);
}

// A setter misses when the layout's trunk holds no module it could ever write; a module that is
// not made now but lies in the layout is none (a pushed value reaches it when it is made).
TEST_F(EffectSetterTest, ASetterNoModuleOfTheLayoutTakesIsCountedAndToldOnce)
{
    cVeloEffect::resetSetterMisses();
    const nuvo::DiagnosisHandler previous = nuvo::Platform::setDiagnosisHandler(recordWarning);
    g_warnings.clear();
    struct Case
    {
        const char* name;
        bool (*set)(cVeloEffect&);
        const char* miss; // what the warning says, null for no miss
        const char* reason;
    };
    const Case made[] = {
        {"a module of the kind", [](cVeloEffect& e) { return e.setCounterDraw(kCOUNTER_CODE, 1); }, nullptr, nullptr},
        {"a layer within the table", [](cVeloEffect& e) { return e.setLayerDraw(kLAYER_CODE, 1, 1, false); }, nullptr, nullptr},
        {"no module of the code", [](cVeloEffect& e) { return e.setCounterDraw(99, 1); },
         "setCounterDraw reaches no module 99", "no module of that code"},
        {"another kind", [](cVeloEffect& e) { return e.setCounterDrawEx(kCOUNTER_CODE, 1); },
         "setCounterDrawEx reaches no module 4", "only modules of another kind"},
        {"a layer past the table", [](cVeloEffect& e) { return e.setLayerDraw(kLAYER_CODE, 2, 1, false); },
         "setLayerDraw reaches no module 1", "an index past the module's table"},
        {"a list entry past the table", [](cVeloEffect& e) { return e.setPatternList(kLIST_CODE, 2, 1, true); },
         "setPatternList reaches no module 2", "an index past the module's table"},
        {"a block too short", [](cVeloEffect& e) { return e.setScale(kCOPY_CODE, 1, 1, 1); },
         "setScale reaches no module 8", "an index past the module's table"},
    };
    long expected = 0;
    for (const Case& c : made) {
        SCOPED_TRACE(c.name);
        const size_t told = g_warnings.size();
        c.set(*effect);
        c.set(*effect);
        if (!c.miss) {
            EXPECT_EQ(cVeloEffect::getSetterMissCount(), expected);
            EXPECT_EQ(g_warnings.size(), told);
            continue;
        }
        expected += 2;
        EXPECT_EQ(cVeloEffect::getSetterMissCount(), expected) << "every miss counted";
        ASSERT_EQ(g_warnings.size(), told + 1) << "told once";
        EXPECT_NE(g_warnings.back().find(c.miss), std::string::npos) << g_warnings.back();
        EXPECT_NE(g_warnings.back().find(effect->name), std::string::npos) << "the layout named";
        EXPECT_NE(g_warnings.back().find(c.reason), std::string::npos) << g_warnings.back();
    }
    EXPECT_EQ(cVeloEffect::getSetterMisses().size(), 5u);
    EXPECT_EQ(cVeloEffect::getSetterMisses().count(std::string(effect->name) + " 99 setCounterDraw"), 1u);

    // Modules not made now: the layout holds them, so no setter misses.
    moms.clear();
    const long before = cVeloEffect::getSetterMissCount();
    EXPECT_FALSE(effect->setCounterDraw(kCOUNTER_CODE, 1));
    EXPECT_FALSE(effect->setLayerDraw(kLAYER_CODE, 1, 1, true));
    EXPECT_FALSE(effect->setUvControl(kUV_CODE, 1, true));
    EXPECT_EQ(cVeloEffect::getSetterMissCount(), before);
    EXPECT_FALSE(effect->setLayerDraw(kLAYER_CODE, 2, 1, true)) << "past the table still";
    EXPECT_EQ(cVeloEffect::getSetterMissCount(), before + 1);

    // No layout at all.
    cVeloEffect missing((folder + "/none").c_str());
    missing.initialize(0);
    EXPECT_FALSE(missing.setCounterDraw(1, 1));
    EXPECT_EQ(cVeloEffect::getSetterMissCount(), before + 2);
    EXPECT_NE(g_warnings.back().find("no layout"), std::string::npos) << g_warnings.back();

    // A literal text goes to a setter that reads Shift-JIS: one in UTF-8 is a miss of its own.
    const long beforeTexts = cVeloEffect::getSetterMissCount();
    effect->setOlfText(98, "\x82\xA0", false); // "あ" in Shift-JIS: only the missing module
    EXPECT_EQ(cVeloEffect::getSetterMissCount(), beforeTexts + 1);
    effect->setOlfTextArray(97, 0, "\xE3\x81\x82", false); // "あ" in UTF-8
    EXPECT_EQ(cVeloEffect::getSetterMissCount(), beforeTexts + 3) << "the text and the module";
    ASSERT_FALSE(g_warnings.empty());
    EXPECT_NE(g_warnings.back().find("setOlfTextArray reaches no module 97"), std::string::npos)
        << "told once for the layout, code and setter: " << g_warnings.back();
    EXPECT_NE(g_warnings.back().find("a UTF-8 text where the setter reads Shift-JIS"), std::string::npos)
        << g_warnings.back();

    cVeloEffect::resetSetterMisses();
    EXPECT_EQ(cVeloEffect::getSetterMissCount(), 0);
    EXPECT_TRUE(cVeloEffect::getSetterMisses().empty());
    const size_t told = g_warnings.size();
    effect->setCounterDraw(99, 1);
    EXPECT_EQ(g_warnings.size(), told + 1) << "told again after a reset";
    nuvo::Platform::setDiagnosisHandler(previous);
    cVeloEffect::resetSetterMisses();
}

} // namespace
