// The game's drawers and constant transforms on one leaf, headless: the grid placement's cells
// around the leaf's origin, the copies one step apart, the leaf's shadow module handed over to
// the align, copy and grid drawers (one sort group below them), the leaf's draw parameter and
// sort group offset, the branch's primitive shader, the shear and the step turn.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <set>
#include <vector>

#include "tests/ui/modules/GameModuleRig.h"
#include "tools/layoutgen/LayoutGenGameModules.h"
#include "ui/layout/cVeloGlobalSpace.h"
#include "ui/modules/GameMomentums.h"
#include "ui/modules/vlmSortGroupOffset.h"

namespace gamemodtest {
namespace {

using layoutgen::ParamBlock;

// Extends the rig from one module to a chain on the same leaf. A test calls loadChain, then makeAt
// for each record it needs, then drawn. The order of the makeAt calls matters, because some
// modules take over or file things for others when they are made.
class LeafDrawers : public GameModuleRig
{
protected:
    // The modules on the one leaf, in chain order; makeAt picks the record of one.
    void loadChain(const std::vector<layoutgen::MomDesc>& moms)
    {
        // The first record only serves to get a valid one-module layout, whose module list is then
        // replaced by the whole chain. The chain must therefore hold at least one record.
        layoutgen::VldDesc desc = moduletest::moduleLayout(moms[0], _vlkLeafStatus::kKIND_QUAD);
        desc.trunks[0].branches[0].leaves[0].momLists[0].moms = moms;
        layout = std::make_unique<layoutgen::AlignedImage>(layoutgen::writeVld(desc));
        data = std::make_unique<VlkDataInst>(layout->chunk(), layout->size, false);
        ASSERT_EQ(data->AttachResource(resources->chunk(), resources->size, 0), 1u);
        // Selection goes from the outside in, as a branch is picked within the current trunk and a
        // leaf within the current branch. The module record is left to makeAt.
        ASSERT_TRUE(data->SetCurrentTrunkData(0));
        ASSERT_TRUE(data->SetCurrentBranchData(0));
        ASSERT_TRUE(data->SetCurrentLeafData(0));
        // Each load makes a new data instance, so the rig's status objects are pointed at it
        // again. Tests that load in a loop depend on this.
        trunk.dataInst = data.get();
        branch.trunkStatus = &trunk;
        branch.dataInst = data.get();
        leaf.trunkStatus = &trunk;
        leaf.branchStatus = &branch;
        leaf.dataInst = data.get();
        leaf.kind = _vlkLeafStatus::kKIND_QUAD;
        leaf.texture = texture();
    }
    template <class T>
    T* makeAt(uint32_t index)
    {
        // The index counts from 0 in the order given to loadChain. EXPECT is used because the
        // fatal ASSERT form cannot stand in a function that returns a value.
        EXPECT_TRUE(data->SetCurrentMomData(uint32_t(-1), index));
        return make<T>();
    }
    // One frame of a module after its first step.
    uint32_t drawn(cVlmGameMom* m)
    {
        // Starting a new frame first makes the returned count cover this module alone. Calling
        // drawn again on the same module repeats its first step too, which the override tests use
        // to see a changed field take effect.
        newFrame();
        ZrMatrix first = identity;
        m->ExecCalling1st(&first, 0.0f);
        frame(m, 1.0f);
        return packetCount();
    }
    static void centre(const moduletest::EngineVertex* quad, float& x, float& y)
    {
        // The mean of four vertices is the centre only if they are the four different corners, in
        // whatever order. Callers therefore pass the first vertex of a quad, at a multiple of six.
        x = (quad[0].x + quad[1].x + quad[2].x + quad[3].x) / 4.0f;
        y = (quad[0].y + quad[1].y + quad[2].y + quad[3].y) / 4.0f;
    }
};

// 16 x 16 cells 4 apart, 3 columns and 2 rows (a 56 x 36 grid), pivot 4: each quad centred on
// its cell's anchor.
ParamBlock placeRecord(int32_t alignment)
{
    // Fields left alone keep the defaults of PlaceDrawParams. The extents follow as 3 * 16 + 2 * 4
    // = 56 and 2 * 16 + 4 = 36.
    layoutgen::PlaceDrawParams p;
    p.gapX = p.gapY = 4;
    p.columns = 3;
    p.rows = 2;
    p.alignment = alignment;
    return layoutgen::placeDrawBlock(p);
}

// Three 10 x 10 cells of a row aligned on its centre, 2 apart.
ParamBlock alignRecord()
{
    layoutgen::AlignDrawParams p;
    p.gap = 2;
    p.count = 3;
    p.alignment = 1;
    return layoutgen::alignDrawBlock(p);
}

// Copies: count 3 and a step of the given mode and order: translate (10, 0, 0), the scale in x
// and y and a turn about z.
ParamBlock copyRecord(int32_t stepMode, int32_t order, float scale, float turn,
                      int32_t sortStep = 0)
{
    layoutgen::CopyDrawParams p;
    p.count = 3;
    p.stepMode = stepMode;
    p.order = order;
    p.translate[0] = 10;
    p.scale[0] = p.scale[1] = scale;
    p.rotate[2] = turn;
    // With 0 the copies share one vertex list. The test with a step of -5 gets one primitive for
    // each copy instead, since a packet carries a single sort group.
    p.sortStep = sortStep;
    return layoutgen::copyDrawBlock(p);
}

TEST_F(LeafDrawers, TheGridStandsAroundTheLeafsOriginByItsAlignment)
{
    // The anchors of cells 0 and 5.
    const struct
    {
        // Codes run down the columns: 0 puts the grid's top left on the origin, 2 its bottom left,
        // 6 its top right and 8 its bottom right. For 4 the grid is centred, so cell 0 is anchored
        // at (-56 / 2, 36 / 2) = (-28, 18). Cell 5 is column 2, row 1, with a pitch of 20: (-28 +
        // 40, 18 - 20) = (12, -2). Code 9 lies past the table and lands like 0.
        int32_t alignment;
        float x0, y0, x5, y5;
    } cases[] = {
        {4, -28, 18, 12, -2},  {0, 0, 0, 40, -20},    {2, 0, 36, 40, 16},
        {6, -56, 0, -16, -20}, {8, -56, 36, -16, 16}, {9, 0, 0, 40, -20},
    };
    for (const auto& c : cases) {
        loadChain({layoutgen::paramMom(_vlmPlaceDrawSoft::GetId(), placeRecord(c.alignment))});
        _vlmPlaceDrawSoft* m = makeAt<_vlmPlaceDrawSoft>(0);
        ASSERT_NE(m, nullptr);
        ASSERT_EQ(drawn(m), 1u) << "one strip of six cells";
        const moduletest::EngineVertex* v = vertices(0);
        float x, y;
        centre(v, x, y);
        EXPECT_FLOAT_EQ(x, c.x0) << "alignment " << c.alignment << ", cell 0";
        EXPECT_FLOAT_EQ(y, c.y0) << "alignment " << c.alignment << ", cell 0";
        // Each cell takes six vertices, so cell 5 starts at vertex 30.
        centre(v + 6 * 5, x, y);
        EXPECT_FLOAT_EQ(x, c.x5) << "alignment " << c.alignment << ", cell 5";
        EXPECT_FLOAT_EQ(y, c.y5) << "alignment " << c.alignment << ", cell 5";
        // The first two vertices span the cell's full width, without the gap of 4.
        EXPECT_FLOAT_EQ(v[1].x - v[0].x, 16.0f) << "a cell's width";
        EXPECT_EQ(v[0].colour, 0xFFFFFFFFu) << "opaque white";
    }
}

TEST_F(LeafDrawers, TheLeafsShadowModuleDrawsUnderEachQuadOfTheDrawerThatTookItOver)
{
    // Shadow record: offset (3, -2), factors 0.5, 0.5, 0.5 and alpha 1.
    layoutgen::ShadowDrawParams sp;
    sp.offsetX = 3;
    sp.offsetY = -2;
    const float factors[4] = {0.5f, 0.5f, 0.5f, 1};
    std::copy(std::begin(factors), std::end(factors), sp.factors);
    const layoutgen::MomDesc shadow =
        layoutgen::paramMom(_vlmShadowDraw::GetId(), layoutgen::shadowDrawBlock(sp));
    const struct
    {
        const char* name;
        layoutgen::MomDesc drawer;
    } cases[] = {
        {"grid placement", layoutgen::paramMom(_vlmPlaceDrawSoft::GetId(), placeRecord(0))},
        {"aligned row", layoutgen::paramMom(_vlmAlignDraw::GetId(), alignRecord())},
        {"copies", layoutgen::paramMom(_vlmCopyDraw::GetId(), copyRecord(2, 0, 1, 0))},
    };
    for (const auto& c : cases) {
        // The shadow stands before the drawer in the chain and is made first, since the drawer can
        // only take over a module that already exists.
        loadChain({shadow, c.drawer});
        _vlmShadowDraw* s = makeAt<_vlmShadowDraw>(0);
        ASSERT_NE(s, nullptr) << c.name;
        EXPECT_EQ(s->drawsItself, 1u) << c.name;
        // The three classes give three pointer types, so each arm is cast to the common base
        // before the result is cast down to the game's module type. A null passes through these
        // casts unchanged and is still caught by the assertion below.
        auto* m =
            static_cast<cVlmGameMom*>(c.drawer.typeId == _vlmPlaceDrawSoft::GetId()
                                          ? static_cast<_vlkMomBase*>(makeAt<_vlmPlaceDrawSoft>(1))
                                      : c.drawer.typeId == _vlmAlignDraw::GetId()
                                          ? static_cast<_vlkMomBase*>(makeAt<_vlmAlignDraw>(1))
                                          : static_cast<_vlkMomBase*>(makeAt<_vlmCopyDraw>(1)));
        ASSERT_NE(m, nullptr) << c.name;
        EXPECT_EQ(s->drawsItself, 0u) << c.name << ": taken over";
        // A group above 0 leaves room for the shadow to go one lower, to 4.
        g_pEnv->SetSortGroup(5);
        EXPECT_EQ(drawn(s), 0u) << c.name << ": the shadow module draws nothing itself";
        leaf.color = {1, 1, 1, 1};
        // drawn starts a new frame, so both packets belong to this drawer: the quads are queued
        // first, their shadows second. The sort groups, not the queue order, are what put the
        // shadows underneath.
        ASSERT_EQ(drawn(m), 2u) << c.name << ": the quads and their shadows";
        EXPECT_EQ(packet(0)->pAttribute->usSortGroup, 5u) << c.name;
        EXPECT_EQ(packet(1)->pAttribute->usSortGroup, 4u) << c.name << ": one group below";
        const moduletest::EngineVertex* quads = vertices(0);
        const moduletest::EngineVertex* shadows = vertices(1);
        // On a white leaf the factor 0.5 gives 0.5 * 255 = 127.5, cut to 127 and not rounded up.
        // The alpha factor 1 gives 255.
        EXPECT_EQ(shadows[0].colour, _sSerial::_sColor8(127, 127, 127, 255).color) << c.name;
        // The first quad and its shadow, each centred on its place (the copies' leaf
        // rectangle is a point here, their shadows' cells the texture's size).
        float qx, qy, sx, sy;
        centre(quads, qx, qy);
        centre(shadows, sx, sy);
        EXPECT_FLOAT_EQ(sx, qx + 3.0f) << c.name << ": the offset, untransformed";
        EXPECT_FLOAT_EQ(sy, qy - 2.0f) << c.name;
        // The environment is a global, so the group set for this case is put back before the next
        // one.
        g_pEnv->SetSortGroup(0);
    }
}

TEST_F(LeafDrawers, CopiesStandOneStepApartInTheirOrder)
{
    const struct
    {
        const char* name;
        // Mode 0 leaves every copy on the leaf, mode 1 applies the step once to each copy after
        // the first, and mode 2 applies it again to the result of the copy before. The order picks
        // how translate, scale and turn are combined into that one step.
        int32_t stepMode, order;
        float scale, turn;
        float x[3], y[3];
    } cases[] = {
        {"each from the one before", 2, 0, 1, 0, {0, 10, 20}, {0, 0, 0}},
        {"each one step from the leaf", 1, 0, 1, 0, {0, 10, 10}, {0, 0, 0}},
        {"all on the leaf", 0, 0, 1, 0, {0, 0, 0}, {0, 0, 0}},
        {"translate, then scale 2", 2, 0, 2, 0, {0, 10, 30}, {0, 0, 0}},
        {"scale 2, then translate", 2, 1, 2, 0, {0, 20, 60}, {0, 0, 0}},
        {"turned 90 degrees, then moved", 2, 2, 1, 90, {0, 0, -10}, {0, 10, 10}},
        {"an order past the table: no step", 2, 4, 2, 90, {0, 0, 0}, {0, 0, 0}},
    };
    // The positions follow from repeating the step on the origin. Translate, then scale takes x to
    // 10 + 2x: 0, 10, 30. Scale, then translate takes x to 2(x + 10): 0, 20, 60. With the turn, a
    // point moves by 10 in x and is then turned by 90 degrees about z: (0, 0), (0, 10), (-10, 10).
    for (const auto& c : cases) {
        loadChain({layoutgen::paramMom(_vlmCopyDraw::GetId(),
                                       copyRecord(c.stepMode, c.order, c.scale, c.turn))});
        _vlmCopyDraw* m = makeAt<_vlmCopyDraw>(0);
        ASSERT_NE(m, nullptr) << c.name;
        leaf.color = {1.0f, 0.5f, 0.0f, 1.0f};
        ASSERT_EQ(drawn(m), 1u) << c.name << ": one list of three copies";
        // Six vertices for each of the three copies, all in one packet.
        EXPECT_EQ(packet(0)->ulVertexCount, 18u) << c.name;
        const moduletest::EngineVertex* v = vertices(0);
        for (uint32_t i = 0; i < 3; ++i) {
            // The leaf's rectangle is a point here: all six vertices of a copy at its origin.
            EXPECT_NEAR(v[6 * i].x, c.x[i], 1e-4f) << c.name << ", copy " << i;
            // The comparison has a tolerance because the sine and cosine of 90 degrees are not
            // exact in floating point.
            EXPECT_NEAR(v[6 * i].y, c.y[i], 1e-4f) << c.name << ", copy " << i;
            // The leaf's green of 0.5 becomes 127.5 and is cut to 127.
            EXPECT_EQ(v[6 * i].colour, _sSerial::_sColor8(255, 127, 0, 255).color) << c.name;
        }
    }
}

TEST_F(LeafDrawers, DividedCopiesStepTheirSortGroupsNeverBelowZero)
{
    // The nonzero last argument is the sort step, which divides the copies into separate
    // primitives.
    loadChain({layoutgen::paramMom(_vlmCopyDraw::GetId(), copyRecord(2, 0, 1, 0, -5))});
    _vlmCopyDraw* m = makeAt<_vlmCopyDraw>(0);
    ASSERT_NE(m, nullptr);
    g_pEnv->SetSortGroup(2);
    ASSERT_EQ(drawn(m), 3u) << "one primitive a copy";
    EXPECT_EQ(m->batchMode, 0u);
    // Copy 0 stands at 3 with the environment at 2. A step of -5 from there would be -2, which is
    // held at 0. In the unsigned 16-bit field of the packet, -2 would wrap to 65534 and sort far
    // above the rest.
    const uint16_t groups[3] = {3, 0, 0};
    for (uint32_t i = 0; i < 3; ++i)
        EXPECT_EQ(packet(i)->pAttribute->usSortGroup, groups[i]) << "copy " << i;
    g_pEnv->SetSortGroup(0);
}

TEST_F(LeafDrawers, TheLeafsDrawParameterOverridesTheSortGroupWhileItLives)
{
    const struct
    {
        // A value of 0 is filed like any other but overrides nothing, so the drawer stays in the
        // environment's group 5. A value of 12 replaces that 5 and is not added to it.
        int32_t value;
        uint16_t group;
    } cases[] = {{12, 12}, {0, 5}};
    for (const auto& c : cases) {
        loadChain(
            {layoutgen::paramMom(_vlmDrawParam::GetId(), layoutgen::drawParamBlock(1, c.value)),
             layoutgen::paramMom(_vlmAlignDraw::GetId(), alignRecord())});
        _vlmDrawParam* p = makeAt<_vlmDrawParam>(0);
        _vlmAlignDraw* m = makeAt<_vlmAlignDraw>(1);
        ASSERT_NE(p, nullptr);
        ASSERT_NE(m, nullptr);
        EXPECT_TRUE(p->_isVisible());
        g_pEnv->SetSortGroup(5);
        ZrMatrix matrix = identity;
        // The parameter is filed by this step, so it has to run before the drawer's frame.
        p->ExecCallingNow(&matrix, 1.0f);
        const sDrawParam filed = cVeloGlobalSpace::getDrawParam(&leaf);
        // The flag tells a filed parameter from none. The value cannot do so, because 0 is a valid
        // value.
        EXPECT_EQ(filed.flag, 1u);
        EXPECT_EQ(filed.value, c.value);
        ASSERT_EQ(drawn(m), 1u);
        // The parameter's module is then erased by its place from the end. loadChain does not
        // empty the module list, so in the second pass the drawer of the first still stands in
        // front. The drawer itself stays valid after the erase and is drawn again.
        EXPECT_EQ(packet(0)->pAttribute->usSortGroup, c.group) << "value " << c.value;
        // The parameter's module gone: its filing goes with it.
        modules.erase(modules.end() - 2);
        EXPECT_EQ(cVeloGlobalSpace::getDrawParam(&leaf).flag, 0u);
        ASSERT_EQ(drawn(m), 1u);
        EXPECT_EQ(packet(0)->pAttribute->usSortGroup, 5u) << "the environment's again";
        g_pEnv->SetSortGroup(0);
    }
}

TEST_F(LeafDrawers, ASortGroupOffsetAddsToTheEnvironmentsGroup)
{
    loadChain(
        {layoutgen::paramMom(_vlmSortGroupOffset::GetId(), layoutgen::sortGroupOffsetBlock(3))});
    _vlmSortGroupOffset* m = makeAt<_vlmSortGroupOffset>(0);
    ASSERT_NE(m, nullptr);
    g_pEnv->SetSortGroup(5);
    ZrMatrix matrix = identity;
    // The module draws nothing to check here: its effect is on the environment, 5 + 3 = 8, and it
    // is still there after the call. Whatever reads the group next gets the raised one.
    m->DrawCallingNow(&matrix, 1.0f);
    EXPECT_EQ(g_pEnv->GetSortGroup(), 8u);
    g_pEnv->SetSortGroup(0);
}

TEST_F(LeafDrawers, OnlyThePrimitiveShaderModuleRemovesTheBranchsShaderId)
{
    loadChain(
        {layoutgen::paramMom(_vlmPrimitiveShader::GetId(), layoutgen::primitiveShaderBlock(7)),
         layoutgen::paramMom(_vlmAlignDraw::GetId(), alignRecord()),
         layoutgen::paramMom(_vlmPlaceDrawSoft::GetId(), placeRecord(0))});
    // Loading the chain files nothing, and -1 stands for no shader. The id appears once the
    // shader's module is made.
    EXPECT_EQ(cVeloGlobalSpace::getPrimitiveShader(&branch), -1);
    ASSERT_NE(makeAt<_vlmPrimitiveShader>(0), nullptr);
    EXPECT_EQ(cVeloGlobalSpace::getPrimitiveShader(&branch), 7);
    _vlmAlignDraw* a = makeAt<_vlmAlignDraw>(1);
    _vlmPlaceDrawSoft* g = makeAt<_vlmPlaceDrawSoft>(2);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(g, nullptr);
    // Both drawers draw once before they go, so the check covers drawers that have been in use and
    // not just built.
    drawn(a);
    drawn(g);
    // The drawers go (a module-list switch): the branch keeps its shader for the next ones.
    modules.pop_back();
    modules.pop_back();
    EXPECT_EQ(cVeloGlobalSpace::getPrimitiveShader(&branch), 7);
    // Modules leave in the reverse of the order they were made, so this third removal takes the
    // shader's own module.
    modules.pop_back();
    EXPECT_EQ(cVeloGlobalSpace::getPrimitiveShader(&branch), -1) << "its own filing removed";
}

// ---- quads ----

TEST_F(LeafDrawers, AQuadStandsOnItsPivotInTheLayoutColourOrTheProgramsColour)
{
    // A 10 x 6 quad: its centre by pivot code (9 keeps the centred default), as the helper's
    // pivot table puts it.
    const float expected[10][2] = {{5, -3}, {5, 0},   {5, 3},  {0, -3}, {0, 0},
                                   {0, 3},  {-5, -3}, {-5, 0}, {-5, 3}, {0, 0}};
    // Both types must agree on all ten codes. As with the grid, codes run down the columns: code 0
    // has the top left corner on the origin, so the quad spans x from 0 to 10 and y from 0 to -6,
    // with its centre at (5, -3). Code 1 is the middle of the left edge and gives (5, 0), code 3
    // the middle of the top edge and gives (0, -3).
    for (uint32_t id : {_vlmPrimitiveDraw::GetId(), _vlmPrimitiveDraw2::GetId()})
        for (int32_t pivot = 0; pivot < 10; ++pivot) {
            layoutgen::PrimitiveDrawParams q;
            q.width = 10;
            q.height = 6;
            q.pivot = pivot;
            q.sortGroup = 3;
            q.masked = 1; // no mask has drawn: drawn plainly
            const ParamBlock record = id == _vlmPrimitiveDraw::GetId()
                                          ? layoutgen::primitiveDrawBlock(q)
                                          : layoutgen::primitiveDraw2Block(q);
            loadChain({layoutgen::paramMom(id, record)});
            // The second type derives from the first, so one pointer type serves both and the
            // checks below are shared.
            _vlmPrimitiveDraw* m = id == _vlmPrimitiveDraw::GetId() ? makeAt<_vlmPrimitiveDraw>(0)
                                                                    : makeAt<_vlmPrimitiveDraw2>(0);
            ASSERT_NE(m, nullptr);
            // The channels cover the whole range: 1 gives 255, 0.5 gives 127, 0.25 gives 63.75 cut
            // to 63, and the alpha of 2 is held at 255 where it would otherwise overflow the byte.
            leaf.color = {1.0f, 0.5f, 0.25f, 2.0f};
            ASSERT_EQ(drawn(m), 1u) << "type " << id << ", pivot " << pivot;
            const moduletest::EngineVertex* v = vertices(0);
            float x, y;
            centre(v, x, y);
            EXPECT_FLOAT_EQ(x, expected[pivot][0]) << "type " << id << ", pivot " << pivot;
            EXPECT_FLOAT_EQ(y, expected[pivot][1]) << "type " << id << ", pivot " << pivot;
            EXPECT_FLOAT_EQ(v[1].x - v[0].x, 10.0f);
            EXPECT_EQ(packet(0)->pAttribute->usSortGroup, 3u) << "the record's sort group";
            EXPECT_EQ(v[0].colour, _sSerial::_sColor8(255, 127, 63, 255).color)
                << "the layout colour, each channel held to 0 to 255";
            // The overrides do not depend on the pivot, so one pivot for each type is enough.
            if (pivot != 4)
                continue;
            // The program's colour replaces the layout colour.
            m->colourOverride = 1;
            // The blue of -3 is held at 0 and the alpha of 0.5 becomes 127. None of the leaf's
            // colour is left, so this replaces it and does not multiply it.
            const float mine[4] = {0.0f, 1.0f, -3.0f, 0.5f};
            std::copy(std::begin(mine), std::end(mine), m->colour);
            ASSERT_EQ(drawn(m), 1u);
            EXPECT_EQ(vertices(0)[0].colour, _sSerial::_sColor8(0, 255, 0, 127).color);
            // This takes the place of the record's 3. It is read when drawing, so a change after
            // the module was made still counts in the next frame.
            m->sortGroupOverride = 8;
            ASSERT_EQ(drawn(m), 1u);
            EXPECT_EQ(packet(0)->pAttribute->usSortGroup, 8u) << "the program's sort group";
        }
}

// ---- constant transforms ----

TEST_F(LeafDrawers, AShearMovesEachAxisByTheOthersInTheLeafsFrame)
{
    // Each factor 0.5 alone, and the element of the matrix it lands in.
    const struct
    {
        const char* name;
        // The factor's place in the record. The row is the axis that moves and the column the axis
        // it moves by, so x by y lands in row 0, column 1.
        uint32_t word;
        int row, column;
    } cases[] = {{"x by y", 0, 0, 1}, {"y by x", 1, 1, 0}, {"x by z", 2, 0, 2},
                 {"y by z", 3, 1, 2}, {"z by x", 4, 2, 0}, {"z by y", 5, 2, 1}};
    for (const auto& c : cases) {
        layoutgen::ShearParams shear;
        // The pointers stand in the order of the record's words, which lets a case pick its field
        // by number. The other five factors keep their defaults, and the check below shows those
        // add nothing.
        float* factors[6] = {&shear.xByY, &shear.yByX, &shear.xByZ,
                             &shear.yByZ, &shear.zByX, &shear.zByY};
        *factors[c.word] = 0.5f;
        loadChain({layoutgen::paramMom(_vlmShearNormal::GetId(), layoutgen::shearBlock(shear))});
        _vlmShearNormal* m = makeAt<_vlmShearNormal>(0);
        ASSERT_NE(m, nullptr);
        ZrMatrix matrix = identity;
        m->ExecCalling1st(&matrix, 0.0f);
        // Exec works on an identity matrix, so the result is the shear itself.
        m->Exec(&matrix, 1.0f);
        // All sixteen elements are compared, so a factor that also leaked into a second place
        // would fail. Exact equality works because 0.5 and 1 are exact in binary.
        for (int r = 0; r < 4; ++r)
            for (int k = 0; k < 4; ++k)
                EXPECT_EQ(matrix.m[r][k], r == c.row && k == c.column ? 0.5f
                                          : r == k                    ? 1.0f
                                                                      : 0.0f)
                    << c.name << ": " << r << ", " << k;
        if (c.word == 0) // (0, 10, 0) goes to (5, 10, 0)
            EXPECT_EQ(matrix.m[0][1] * 10.0f, 5.0f);
        // After the window Exec must leave a fresh matrix unsheared. The step turn below does the
        // opposite and keeps its result.
        ZrMatrix after = identity;
        m->ExecCallingAfter(&after, 1.0f);
        m->Exec(&after, 1.0f);
        EXPECT_EQ(after.m[c.row][c.column], 0.0f) << c.name << ": not kept after the window";
    }
}

ParamBlock rotateStepRecord(int32_t mode, float interval, float zStep)
{
    layoutgen::RotateStepParams p;
    p.mode = mode;
    p.interval = interval;
    // Only z has a step, which is why x has to stay at 0 in the test that adds up the turns.
    p.step[2] = zStep;
    return layoutgen::rotateStepBlock(p);
}

TEST_F(LeafDrawers, AStepTurnAddsItsStepEachIntervalAndKeepsTurningAfterItsWindow)
{
    loadChain({layoutgen::paramMom(_vlmRotateStep::GetId(), rotateStepRecord(0, 1.0f, 90))});
    _vlmRotateStep* m = makeAt<_vlmRotateStep>(0);
    ASSERT_NE(m, nullptr);
    ZrMatrix matrix = identity;
    m->ExecCalling1st(&matrix, 0.0f);
    // Steps of 0.6: the clock passes the interval every second step.
    const int32_t z[6] = {0, 16384, 16384, 32768, 32768, 49152};
    // Angles are integers with 65536 to the turn, so 90 degrees is 16384. The first call brings
    // the clock to 0.6, short of the interval of 1. The second brings it to 1.2 and adds one step.
    // After six calls three steps have been added: 49152, or 270 degrees.
    for (int i = 0; i < 6; ++i) {
        m->ExecCallingNow(&matrix, 0.6f);
        EXPECT_EQ(m->accumulated.z, z[i]) << "step " << i;
        EXPECT_EQ(m->accumulated.x, 0);
    }
    m->ExecCallingAfter(&matrix, 1.0f);
    EXPECT_TRUE(m->isActive()) << "never cleared";
    ZrMatrix turned = identity;
    m->Exec(&turned, 1.0f);
    EXPECT_NEAR(turned.m[0][0], 0.0f, 1e-5f) << "270 degrees";
    // At 270 degrees the cosine is 0 and the sine is -1. The absolute value keeps the check free
    // of the matrix's sign convention for turns.
    EXPECT_NEAR(std::fabs(turned.m[0][1]), 1.0f, 1e-5f);
}

TEST_F(LeafDrawers, RandomStepsAreMultiplesOfTheStepChosenOnceOrEveryInterval)
{
    const int32_t quarter = 16384;
    for (int32_t mode : {1, 2}) {
        // The interval of 0.5 is shorter than the time of 1 in each call below, so every call
        // passes an interval and gives mode 2 the chance to choose again.
        loadChain({layoutgen::paramMom(_vlmRotateStep::GetId(), rotateStepRecord(mode, 0.5f, 90))});
        _vlmRotateStep* m = makeAt<_vlmRotateStep>(0);
        ASSERT_NE(m, nullptr);
        ZrMatrix matrix = identity;
        m->ExecCalling1st(&matrix, 0.0f);
        std::set<int32_t> steps;
        for (int i = 0; i < 60; ++i) {
            m->ExecCallingNow(&matrix, 1.0f);
            EXPECT_EQ(m->stepAngles.z % quarter, 0) << "mode " << mode;
            // The remainder test alone would let negative multiples through, so the lower bound is
            // checked as well.
            EXPECT_GE(m->stepAngles.z, 0) << "mode " << mode;
            // The upper end is included: with a step of a quarter there are five possible values,
            // from 0 to 65536.
            EXPECT_LE(m->stepAngles.z, 4 * quarter) << "0 to a whole turn";
            steps.insert(m->stepAngles.z);
        }
        // In mode 1 sixty calls must leave a single value. For mode 2 three different values out
        // of the five are enough, which leaves room for chance. The test does not depend on any
        // particular random sequence.
        if (mode == 1)
            EXPECT_EQ(steps.size(), 1u) << "chosen once";
        else
            EXPECT_GE(steps.size(), 3u) << "chosen anew every interval";
    }
    // A turn divided by a step this small would be 360 / 1e-9, about 3.6e11 steps, far beyond a
    // 32-bit count. Steps under the threshold therefore count as zero, and the chosen angle stays
    // 0 although an interval has passed.
    loadChain({layoutgen::paramMom(_vlmRotateStep::GetId(), rotateStepRecord(2, 0.5f, 1e-9f))});
    _vlmRotateStep* tiny = makeAt<_vlmRotateStep>(0);
    ASSERT_NE(tiny, nullptr);
    ZrMatrix matrix = identity;
    tiny->ExecCalling1st(&matrix, 0.0f);
    tiny->ExecCallingNow(&matrix, 1.0f);
    EXPECT_EQ(tiny->stepAngles.z, 0) << "a step below 2^-23 is none";
}

} // namespace
} // namespace gamemodtest
