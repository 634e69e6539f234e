// The model wrappers and the model-drawing modules headless: a wrapper's models over the shape
// headers of a car-like model moving with its one matrix, the shader given to states without one,
// colour, blend, sort group and car colour on every model, the queueing rules; the model draw's
// targets, car colours and placement; the turning test module's rates; the emitters' model
// particles drawn through their model arrays. Everything given up is deleted by the adaptor's
// checks and the registry's count of support objects returns to 0.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "engine/database/common/sSceneDatabase.h"
#include "engine/database/sShape.h"
#include "engine/database/sShapeHeader.h"
#include "engine/database/sState.h"
#include "engine/scene/scene/sModel.h"
#include "layout/adaptor/OvCamera.h"
#include "layout/adaptor/OvModel.h"
#include "layout/adaptor/OvObject3D.h"
#include "tests/ui/modules/GameModuleRig.h"
#include "tools/layoutgen/LayoutGenEmitters.h"
#include "tools/layoutgen/LayoutGenModelModules.h"
#include "ui/modules/cMomModel.h"
#include "ui/modules/cTorvModel.h"
#include "ui/modules/vlmCustomParticle.h"
#include "ui/modules/vlmParticleSystem.h"
#include "ui/modules/vlmTorVtest.h"
#include "ui/modules/vlmTorvDraw.h"

namespace modelmodtest {
namespace {

using layoutgen::ParamBlock;

// Adds to the rig a second scene manager, `target`, and the model resources. Tests load a layout
// with loadOnCar, make a module or initialise a wrapper on carDatabase(), draw, and then read back
// what was queued with models(). The rig's own `manager` stays beside `target`, so a test can tell
// which of the two a draw reached.
class ModelModules : public gamemodtest::GameModuleRig
{
protected:
    // Equals what targetSceneManager gives for words 0, 4 and -1. With another number here, the
    // model draw's packets would not arrive in `target` and the queue checks would find nothing.
    static constexpr uint32_t kTarget = 12;

    // The rig comes up first and its resources are then replaced by the model ones. The packet
    // list is already begun here, so a test may draw into `target` without calling newFrames
    // first.
    void SetUp() override
    {
        GameModuleRig::SetUp();
        resources = std::make_unique<layoutgen::AlignedImage>(
            layoutgen::writeVlr(layoutgen::modelModuleResources()));
        ASSERT_TRUE(target.initialize(kTarget));
        ASSERT_TRUE(target.createPacketList(64));
        target.beginPacketList();
    }
    // The order matters: the modules go first because they hold wrappers, then two delete checks
    // run because a destroyed wrapper survives the first one. Only then can the count of support
    // objects be expected at 0. The manager that held packets pointing at models ends after that,
    // and the rig last.
    void TearDown() override
    {
        modules.clear();
        OvContainer::DeleteCheck();
        OvContainer::DeleteCheck();
        EXPECT_EQ(cVeloGlobalSpace::getOv(), 0) << "a wrapper or holder is left";
        target.terminate();
        GameModuleRig::TearDown();
    }

    // A module on a model leaf whose first resource is the car model.
    void loadOnCar(const layoutgen::MomDesc& mom)
    {
        loadWithResources(mom, _vlkLeafStatus::kKIND_MODEL, layoutgen::kMODEL_SLOT_CAR);
    }
    // Gives the database of the layout's own resource, or null when the slot is empty. The casts
    // are unchecked, so the slot must really hold an OvModel. Wrappers write shader names and
    // colours into this shared data, which is why tests can read the results here without asking
    // the wrapper.
    _sSerial::_sSceneDatabase* carDatabase() const
    {
        auto* model = static_cast<OvModel*>(
            static_cast<OvContainer*>(data->GetResourcePtr(layoutgen::kMODEL_SLOT_CAR)));
        return model ? model->GetSceneDatabase() : nullptr;
    }
    // The car colour parameter of header 0's state, and the one that only shares its prefix.
    static _sSerial::_sVector4d parameter(const _sSerial::_sSceneDatabase* db, const char* name)
    {
        _sSerial::_sState* state = db->getShapeHeader(0)->shape[0]->state;
        // Whole names are compared, so "nuvoSA_color" does not match "nuvoSA_colorB". A name that
        // is not found records a failure and yields zero; an ASSERT could not be used, since it
        // needs a function returning void.
        for (int32_t i = 0; i < state->userParameter.getSize(); ++i)
            if (std::strcmp(state->userParameter[i].getName(), name) == 0)
                return state->userParameter[i].getValue().getInternalValueColor();
        ADD_FAILURE() << "no parameter " << name;
        return _sSerial::_sVector4d::zero;
    }
    // Keeps queue order and checks the packet type before reading pModel. The pointers are those
    // of the wrappers' own models, so comparing them shows exactly which model was queued.
    static std::vector<const _sModel*> models(const _sSceneManager& m)
    {
        std::vector<const _sModel*> out;
        for (uint32_t n = 0; n < m.getPacketNumber(); ++n)
            if (m.getPacketList()[n]->type == scenePacket::kTYPE_MODEL)
                out.push_back(m.getPacketList()[n]->pModel);
        return out;
    }
    static ZrMatrix translated(float x, float y, float z)
    {
        ZrMatrix m;
        ZrMatrixInit(&m);
        // The translation sits in the last column, one component per row, which is where the tests
        // read it back from worldMatrix.
        m.m[0][3] = x;
        m.m[1][3] = y;
        m.m[2][3] = z;
        return m;
    }
    // Both managers must start anew together; otherwise models queued in `target` by an earlier
    // frame would be counted with the new ones.
    void newFrames()
    {
        newFrame();
        target.beginPacketList();
    }
    // Frames of step 1 until the emitter holds `live` particles (it bursts on its third); the
    // last frame's packets stay.
    void runUntilLive(cVlmParticleEmitter* e, int32_t live)
    {
        // The cap of five frames ends the loop for an emitter that does not burst. One that bursts
        // on its third frame leaves after three, and the extra frame below makes four.
        for (int i = 0; i < 5 && e->liveCount() < live; ++i) {
            newFrames();
            frame(e, 1.0f);
        }
        // One frame more, drawn with every particle alive from its start.
        newFrames();
        frame(e, 1.0f);
        // A failed ASSERT returns from this helper only; the calling test carries on with its next
        // line.
        ASSERT_GE(e->liveCount(), live);
    }

    _sSceneManager target;
};

// ---- The wrappers ----

TEST_F(ModelModules, AWrapperHoldsOneModelPerShapeHeaderAllMovedByItsOneMatrix)
{
    // No module is made in this test. The model draw's block merely gives the leaf something to
    // load, so that the car's database is available.
    loadOnCar(layoutgen::paramMom(2015, layoutgen::torvDrawBlock(1, 2, 0, 0)));
    _sSerial::_sSceneDatabase* db = carDatabase();
    ASSERT_NE(db, nullptr);
    ASSERT_EQ(db->getShapeHeaderNumber(), 3);
    // Made with new because destroy() hands the wrapper to the adaptor's delete checks, which free
    // it. The test must not delete it as well.
    auto* w = new cMomModel;
    EXPECT_EQ(cVeloGlobalSpace::getOv(), 1);
    w->initialize(db);
    ASSERT_EQ(w->models.size(), 3u);
    // Each model stores the address of the wrapper's matrix rather than a copy. The writes below
    // therefore reach all three models without a further call, and a wrapper moved in memory would
    // leave its models pointing at the old place.
    for (uint32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(w->models[i]->getShapeHeader(), db->getShapeHeader(int32_t(i))) << i;
        EXPECT_EQ(w->models[i]->getWorldMatrix(), &w->worldMatrix) << i;
    }
    w->worldMatrix.m[0][3] = 5.0f;
    w->worldMatrix.m[1][3] = -2.0f;
    for (const _sModel* m : w->models) {
        EXPECT_EQ(m->getWorldMatrix()->m[0][3], 5.0f);
        EXPECT_EQ(m->getWorldMatrix()->m[1][3], -2.0f);
    }
    // The state without a shader name takes the plain textured shader with alpha blending; the
    // named ones keep theirs.
    const _sSerial::_sState* unnamed = db->getShapeHeader(1)->shape[0]->state;
    EXPECT_STREQ(unnamed->shaderName.getText(), "cstmPT_A");
    EXPECT_EQ(unnamed->blendMode, 0);
    EXPECT_EQ(unnamed->blendSrc, 4);
    EXPECT_EQ(unnamed->blendDst, 5);
    EXPECT_STREQ(db->getShapeHeader(0)->shape[0]->state->shaderName.getText(), "carSF");
    EXPECT_STREQ(db->getShapeHeader(2)->shape[0]->state->shaderName.getText(), "s_L");
    w->destroy();
    // Reading the wrapper after destroy() is still valid here, because destroy() only lists it and
    // the deletion waits for the checks.
    EXPECT_TRUE(w->IsListed());
    OvContainer::DeleteCheck();
    EXPECT_EQ(cVeloGlobalSpace::getOv(), 1) << "delay 1: it survives the first check";
    OvContainer::DeleteCheck();
    EXPECT_EQ(cVeloGlobalSpace::getOv(), 0);
}

TEST_F(ModelModules, ColourBlendAndSortGroupReachEveryModel)
{
    loadOnCar(layoutgen::paramMom(2015, layoutgen::torvDrawBlock(1, 2, 0, 0)));
    // A wrapper on the stack leaves the support count through its destructor, as TearDown expects
    // 0. destroy() is for wrappers made with new, since it ends in a deletion.
    cMomModel w;
    w.initialize(carDatabase());
    const struct
    {
        const char* name;
        uint8_t alpha;
        bool forced;
        uint8_t transparencyByte;
    } rows[] = {
        {"half", 128, true, 128},
        {"opaque", 255, false, 255},
        {"clear", 0, true, 0},
    };
    // The rows run on one wrapper in this order on purpose: "opaque" follows "half", so forced
    // alpha has to be taken off again at 255 and not merely left unset. Below 255, 0 included, it
    // is on.
    for (const auto& row : rows) {
        w.setColor(_sSerial::_sColor8(10, 20, 30, row.alpha));
        for (const _sModel* m : w.models) {
            EXPECT_TRUE(m->getFlags() & _sModel::kFLAG_FILTER_COLOR) << row.name;
            EXPECT_EQ(bool(m->getFlags() & _sModel::kFLAG_FORCED_ALPHA), row.forced) << row.name;
            EXPECT_EQ(m->getFilterColor().getR(), 10) << row.name;
            EXPECT_EQ(m->getFilterColor().getB(), 30) << row.name;
            EXPECT_EQ(m->getFilterColor().getA(), row.transparencyByte) << row.name;
        }
    }
    // The last row left forced alpha on at alpha 0; setting an additive blend must keep it on
    // while adding the forced blend flag and both factors.
    w.setBlendMode(_sSceneState::kBLENDMODE_ADD, _sSceneState::kBLENDFACTOR_ONE,
                   _sSceneState::kBLENDFACTOR_ONE);
    w.setSortGroup(42);
    for (const _sModel* m : w.models) {
        EXPECT_TRUE(m->getFlags() & _sModel::kFLAG_FORCED_BLEND);
        EXPECT_TRUE(m->getFlags() & _sModel::kFLAG_FORCED_ALPHA);
        EXPECT_EQ(m->getBlendFactorSrc(), _sSceneState::kBLENDFACTOR_ONE);
        EXPECT_EQ(m->getBlendFactorDst(), _sSceneState::kBLENDFACTOR_ONE);
        EXPECT_EQ(m->getSortGroup(), 42);
    }
}

TEST_F(ModelModules, DrawSkipsClearModelsButADrawByIndexQueuesItsModelWhatever)
{
    loadOnCar(layoutgen::paramMom(2015, layoutgen::torvDrawBlock(1, 2, 0, 0)));
    cMomModel w;
    w.initialize(carDatabase());
    w.draw(&target);
    EXPECT_EQ(models(target).size(), 3u);
    target.beginPacketList();
    // A transparency of 0 makes the middle model clear. Drawing the whole wrapper leaves it out
    // and keeps the order of the others, while the draw by index below queues it all the same.
    w.models[1]->setTransparency(0.0f);
    w.draw(&target);
    EXPECT_EQ(models(target), (std::vector<const _sModel*>{w.models[0], w.models[2]}));
    target.beginPacketList();
    w.draw(&target, 1);
    EXPECT_EQ(models(target), (std::vector<const _sModel*>{w.models[1]}));
    // Index 3 is one past the last of three models, and the next call has no manager. The list is
    // not begun anew before them, so the count stays at the one packet of the draw by index.
    w.draw(&target, 3);
    w.draw(nullptr);
    EXPECT_EQ(models(target).size(), 1u) << "an index past the models queues nothing";
}

TEST_F(ModelModules, TheCarColourSetsOnlyTheParameterOfItsWholeName)
{
    loadOnCar(layoutgen::paramMom(2015, layoutgen::torvDrawBlock(1, 2, 0, 0)));
    cMomModel w;
    w.initialize(carDatabase());
    // Bytes become fractions of 255: 51 gives 0.2 and 230 gives about 0.902. The second parameter,
    // whose name merely begins the same way, must keep its 0.5.
    w.setCarShColor(_sSerial::_sColor8(255, 51, 0, 230));
    const _sSerial::_sVector4d car = parameter(carDatabase(), "nuvoSA_color");
    EXPECT_FLOAT_EQ(car.x, 1.0f);
    EXPECT_FLOAT_EQ(car.y, 0.2f);
    EXPECT_FLOAT_EQ(car.z, 0.0f);
    EXPECT_FLOAT_EQ(car.w, 230.0f / 255.0f);
    EXPECT_FLOAT_EQ(parameter(carDatabase(), "nuvoSA_colorB").x, 0.5f);
}

TEST_F(ModelModules, AnArrayMakesItsWrappersOnOneDatabaseAndGivesThemAllUp)
{
    loadOnCar(layoutgen::paramMom(2015, layoutgen::torvDrawBlock(1, 2, 0, 0)));
    {
        cMomModelArray a;
        a.initialize(carDatabase(), 3);
        EXPECT_EQ(a.models.size(), 3u);
        // holds() compares both the database and the number of wrappers, so the same database with
        // a count of 1 is not a match.
        EXPECT_TRUE(a.holds(carDatabase(), 3));
        EXPECT_FALSE(a.holds(carDatabase(), 1));
        // Three wrappers count as three support objects; the array itself adds none.
        EXPECT_EQ(cVeloGlobalSpace::getOv(), 3);
        a.destroy();
        EXPECT_TRUE(a.models.empty());
        EXPECT_EQ(a.database, nullptr);
        // destroy() leaves the array empty and ready for a new initialize. This second filling is
        // left for the destructor at the end of the block.
        a.initialize(carDatabase(), 1);
    }
    // The destructor gave the second one up too.
    OvContainer::DeleteCheck();
    OvContainer::DeleteCheck();
    EXPECT_EQ(cVeloGlobalSpace::getOv(), 0);
    // A holder counts as a support object from its construction, before it is given any model, and
    // goes through the same two delete checks.
    auto* holder = new cTorvModel;
    EXPECT_EQ(cVeloGlobalSpace::getOv(), 1);
    holder->destroy();
    OvContainer::DeleteCheck();
    OvContainer::DeleteCheck();
    EXPECT_EQ(cVeloGlobalSpace::getOv(), 0);
}

// ---- The model draw (2015) ----

TEST_F(ModelModules, TheModelDrawsTargetAndCarColourFollowTheTables)
{
    const struct
    {
        int32_t word;
        uint32_t manager;
    } targets[] = {{1, 13}, {2, 8}, {3, 18}, {0, 12}, {4, 12}, {-1, 12}};
    // Words 1 to 3 have managers of their own; the words outside that range tried here, 0, 4 and
    // -1, fall back to 12.
    for (const auto& row : targets)
        EXPECT_EQ(_vlmTorvDraw::targetSceneManager(row.word), row.manager) << row.word;
    const struct
    {
        float in[4];
        uint8_t out[4];
    } colours[] = {
        {{1, 1, 1, 1}, {255, 255, 255, 230}},
        {{0.5f, 0.25f, 0, 0.5f}, {127, 63, 0, 115}},
        // 254 stays, above it saturates; below 1 is 0.
        {{0.999f, 1.5f, -1, 0.004f}, {254, 255, 0, 0}},
    };
    // Colour channels scale by 255 but alpha by 230, and fractions are cut off: 0.5 gives 127 as a
    // colour and 115 as alpha, 0.999 gives 254, and an alpha of 0.004 gives 0.92, hence 0. Values
    // outside the byte range are clamped to 0 or 255.
    for (const auto& row : colours) {
        const _sSerial::_sColor8 c =
            _vlmTorvDraw::carColour(row.in[0], row.in[1], row.in[2], row.in[3]);
        EXPECT_EQ(c.getR(), row.out[0]);
        EXPECT_EQ(c.getG(), row.out[1]);
        EXPECT_EQ(c.getB(), row.out[2]);
        EXPECT_EQ(c.getA(), row.out[3]);
    }
}

TEST_F(ModelModules, TheModelDrawSetsTheCarColourFromItsSourceAtTheStart)
{
    const struct
    {
        const char* name;
        int32_t source;
        float expected[4];
    } rows[] = {
        {"layout colour", 0, {1, 1, 1, 230.0f / 255.0f}},
        {"leaf colour", 1, {127.0f / 255.0f, 63.0f / 255.0f, 0, 230.0f / 255.0f}},
        {"none", 2, {0.25f, 0.5f, 0.75f, 1.0f}},
    };
    for (const auto& row : rows) {
        // Loading again for each row brings back the resource's own parameter value. Otherwise the
        // "none" row, which expects 0.25, 0.5, 0.75 and 1, would see the colour written by the row
        // before.
        loadOnCar(layoutgen::paramMom(2015, layoutgen::torvDrawBlock(1, row.source, 0, 0)));
        leaf.color = {0.5f, 0.25f, 0.0f, 1.0f};
        _vlmTorvDraw* d = make<_vlmTorvDraw>();
        ASSERT_NE(d, nullptr);
        EXPECT_FALSE(d->_stateBits & kMOM_STATE_DRAW) << "draws from its start only";
        frame(d, 1.0f);
        EXPECT_TRUE(d->_stateBits & kMOM_STATE_DRAW);
        const _sSerial::_sVector4d v = parameter(carDatabase(), "nuvoSA_color");
        EXPECT_FLOAT_EQ(v.x, row.expected[0]) << row.name;
        EXPECT_FLOAT_EQ(v.y, row.expected[1]) << row.name;
        EXPECT_FLOAT_EQ(v.z, row.expected[2]) << row.name;
        EXPECT_FLOAT_EQ(v.w, row.expected[3]) << row.name;
        // The module is given up before the next load replaces the layout it reads from.
        modules.clear();
    }
}

TEST_F(ModelModules, TheModelDrawQueuesItsThreeModelsOnItsTargetWhereTheLeafStands)
{
    loadOnCar(layoutgen::paramMom(2015, layoutgen::torvDrawBlock(1, 2, 0, 0)));
    _vlmTorvDraw* d = make<_vlmTorvDraw>();
    // The group is set before the frame because the draw hands the environment's current sort
    // group to the models it queues.
    g_pEnv->SetSortGroup(9);
    const ZrMatrix at = translated(2, -1, 0);
    newFrames();
    frame(d, 1.0f, &at);
    const std::vector<const _sModel*> queued = models(target);
    ASSERT_EQ(queued.size(), 3u);
    for (const _sModel* m : queued) {
        EXPECT_EQ(m->getWorldMatrix(), &d->model->worldMatrix);
        EXPECT_EQ(m->getSortGroup(), 9);
    }
    EXPECT_EQ(d->model->worldMatrix.m[0][3], 2.0f);
    EXPECT_EQ(d->model->worldMatrix.m[1][3], -1.0f);
    EXPECT_EQ(models(manager).size(), 0u) << "only on its target";
    modules.clear();

    // Draw switch 0 keeps the placement but queues nothing; kinds 1 and 2 make no wrapper.
    loadOnCar(layoutgen::paramMom(2015, layoutgen::torvDrawBlock(0, 2, 0, 0)));
    _vlmTorvDraw* off = make<_vlmTorvDraw>();
    newFrames();
    frame(off, 1.0f, &at);
    EXPECT_EQ(models(target).size(), 0u);
    EXPECT_EQ(off->model->worldMatrix.m[0][3], 2.0f);
    modules.clear();
    // With no wrapper made, the frame still has to run through on a null model and queue nothing.
    for (int32_t kind : {1, 2}) {
        loadOnCar(layoutgen::paramMom(2015, layoutgen::torvDrawBlock(1, 2, 0, kind)));
        _vlmTorvDraw* slots = make<_vlmTorvDraw>();
        newFrames();
        frame(slots, 1.0f, &at);
        EXPECT_EQ(slots->model, nullptr) << kind;
        EXPECT_EQ(models(target).size(), 0u) << kind;
        modules.clear();
    }
}

// ---- The turning test module (2000) ----

TEST_F(ModelModules, TheTestModuleTurnsItsLeafAQuarterTurnPerTimeUnitAtNinetyDegrees)
{
    loadOnCar(layoutgen::paramMom(2000, layoutgen::torVtestBlock(0, 90, 0, 0)));
    _vlmTorVtest* t = make<_vlmTorVtest>();
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(t->_stateBits & kMOM_STATE_DRAW);
    // Frame 1 starts from counter 0 and adds nothing; each later frame adds 16384 (trunc of
    // 90 x 182.04445).
    const int32_t expected[] = {0, 16384, 32768, 49152};
    // A full turn is 65536 units, so 90 degrees is 16384. The angle keeps growing past 32767
    // instead of wrapping to a negative 16-bit value. The matrix is reset each time because the
    // module turns the one it is given.
    for (int32_t angle : expected) {
        ZrMatrix m = identity;
        newFrames();
        frame(t, 1.0f, &m);
        EXPECT_EQ(t->rotation.x, 0);
        EXPECT_EQ(t->rotation.y, angle);
        EXPECT_EQ(t->rotation.z, 0);
    }
    // The leaf's matrix of the last frame: three quarter turns about y.
    ZrMatrix m = identity;
    t->Exec(&m, 1.0f);
    EXPECT_NEAR(m.m[0][0], 0.0f, 1e-4f);
    EXPECT_NEAR(m.m[1][1], 1.0f, 1e-6f);
    // The absolute value leaves the direction of the turn open; only the quarter position is
    // checked.
    EXPECT_NEAR(std::fabs(m.m[0][2]), 1.0f, 1e-4f);
}

TEST_F(ModelModules, TheTestModuleStartsFromItsCounterAndQueuesTheLeafsModelInstance)
{
    loadOnCar(layoutgen::paramMom(2000, layoutgen::torVtestBlock(10, 0, -20, 0)));
    _vlmTorVtest* t = make<_vlmTorVtest>();
    // Starting at time 2 sets the angle straight to the elapsed amount: 2 x 10 degrees gives 3640
    // about x, and 2 x -20 gives -7281 about z, both cut towards zero.
    t->_localTime = 2.0f;
    t->ExecCalling1st(nullptr, 1.0f);
    EXPECT_EQ(t->rotation.x, _vlkTruncS32(2.0f * 10.0f * 182.04445f));
    EXPECT_EQ(t->rotation.z, _vlkTruncS32(2.0f * -20.0f * 182.04445f));

    newFrames();
    t->DrawCallingNow(nullptr, 1.0f);
    EXPECT_EQ(models(manager).size(), 0u) << "no model instance";
    auto* model = static_cast<OvModel*>(
        static_cast<OvContainer*>(data->GetResourcePtr(layoutgen::kMODEL_SLOT_CAR)));
    // The leaf gets a model instance by hand, since without one the draw above queued nothing. The
    // test gives it up and clears the pointer at the end, so the leaf does not keep a dead object.
    leaf.object = new OvObject3D(model, nullptr);
    const ZrMatrix at = translated(1, 2, 3);
    t->DrawCallingNow(const_cast<ZrMatrix*>(&at), 1.0f);
    EXPECT_GE(models(manager).size(), 1u);
    newFrames();
    // The instance and the matrix are the same as in the draw that succeeded, so the disabled
    // state alone accounts for the empty queue.
    t->setDisabled();
    t->DrawCallingNow(const_cast<ZrMatrix*>(&at), 1.0f);
    EXPECT_EQ(models(manager).size(), 0u) << "disabled";
    leaf.object->Destroy();
    leaf.object = nullptr;
}

// ---- Model particles ----

// One still particle at (x, y) of scale 1, keyed to red at once.
layoutgen::EmitterParams modelParticle(float x, float y)
{
    // The interval of 1000 is far longer than the few frames of step 1 that the tests run, so a
    // single burst is seen. The colour key holds value pairs per channel: red 1 and 1, green and
    // blue 0.
    layoutgen::EmitterParams p = layoutgen::plainEmitter(1000);
    p.shape = 2;
    p.centre[0] = x;
    p.centre[1] = y;
    p.scaleKeys = {layoutgen::scaleKey(0, 0, 0, 0, 1, {1, 1, 1, 1, 1, 1})};
    p.colourKeys = {layoutgen::colourKey(0, 0, 0, 0, 1, {1, 1, 0, 0, 0, 0})};
    p.interval = 1000;
    p.facing = 7;
    return p;
}

TEST_F(ModelModules, AFullFormModelParticleDrawsItsOneWrapperWhereItStands)
{
    layoutgen::EmitterParams p = modelParticle(3, -2);
    // Asks for 50 particles on purpose: on a model leaf this module still keeps a pool of one, and
    // so one wrapper.
    p.maxCount = 50;
    loadOnCar(layoutgen::paramMom(2001, layoutgen::customParticleBlock(p)));
    _vlmCustomParticle* e = make<_vlmCustomParticle>();
    ASSERT_NE(e, nullptr);
    ASSERT_FALSE(e->isDisabled());
    ASSERT_NE(e->modelArray(0), nullptr) << "one array per model resource";
    EXPECT_EQ(e->modelArray(1), nullptr);
    e->setModelSortGroupOffset(5);
    g_pEnv->SetSortGroup(3);
    runUntilLive(e, 1);
    EXPECT_EQ(e->poolSize(), 1) << "a model leaf keeps one particle";
    EXPECT_EQ(e->liveCount(), 1);
    cMomModelArray* a = e->modelArray(0);
    ASSERT_EQ(a->models.size(), 1u);
    cMomModel* w = a->models[0];
    const std::vector<const _sModel*> queued = models(manager);
    ASSERT_EQ(queued.size(), 3u) << "every header of the model";
    EXPECT_EQ(queued[0], w->models[0]);
    EXPECT_FLOAT_EQ(w->worldMatrix.m[0][3], 3.0f);
    EXPECT_FLOAT_EQ(w->worldMatrix.m[1][3], -2.0f);
    for (const _sModel* m : w->models) {
        EXPECT_EQ(m->getSortGroup(), 8) << "model offset + environment";
        EXPECT_EQ(m->getFilterColor().getR(), 255);
        EXPECT_EQ(m->getFilterColor().getG(), 0);
        // Blend mode 0 is the layout blend code 3.
        EXPECT_TRUE(m->getFlags() & _sModel::kFLAG_FORCED_BLEND);
    }
    // A second start keeps the one wrapper it holds.
    e->ExecCalling1st(nullptr, 1.0f);
    // The count alone would not show whether the wrapper had been remade, so its address is
    // compared too.
    EXPECT_EQ(a->models.size(), 1u);
    EXPECT_EQ(a->models[0], w);
}

TEST_F(ModelModules, AModelFrameDrawsOnlyItsShapeHeader)
{
    layoutgen::EmitterParams p = modelParticle(0, 0);
    p.modelOn = 1;
    // First and last frame are both 2, so the drawn header does not depend on how much of the
    // model time has passed.
    p.firstFrame = 2;
    p.lastFrame = 2;
    p.modelTime = 100;
    loadOnCar(layoutgen::paramMom(2001, layoutgen::customParticleBlock(p)));
    _vlmCustomParticle* e = make<_vlmCustomParticle>();
    runUntilLive(e, 1);
    EXPECT_EQ(models(manager), (std::vector<const _sModel*>{e->modelArray(0)->models[0]->models[2]}));
}

TEST_F(ModelModules, TwinModelParticlesEachDrawTheirOwnWrapperAndHideNearTheCamera)
{
    layoutgen::EmitterParams p = modelParticle(0, 0);
    // Unlike the full form, this module keeps its pool of four. The burst of two leaves two
    // records with particles and two without, although all four have wrappers.
    p.maxCount = 4;
    p.burstMin = p.burstMax = 2;
    loadOnCar(layoutgen::paramMom(2041, layoutgen::particleSystemBlock(p)));
    _vlmParticleSystem* e = make<_vlmParticleSystem>();
    ASSERT_NE(e, nullptr);
    OvCamera* layoutCamera = g_pEnv->GetCurrentCamera();
    ASSERT_NE(layoutCamera, nullptr);
    // Scale 1: hidden nearer than 2.25.
    const struct
    {
        float z;
        uint8_t alpha;
    } rows[] = {{2.2f, 0}, {2.3f, 255}, {10.0f, 255}};
    runUntilLive(e, 2);
    ASSERT_EQ(e->liveCount(), 2);
    for (const auto& row : rows) {
        // The particles stay at the origin, so the eye's z is the distance itself: 2.2 lies inside
        // the limit of 2.25 and 2.3 outside.
        const TzVector eye{0, 0, row.z, 0};
        layoutCamera->SetPosition(&eye);
        newFrames();
        frame(e, 1.0f);
        ASSERT_EQ(e->modelArray(0)->models.size(), 4u) << "one wrapper per pool record";
        // Near the camera the filter colour's alpha becomes 0, and a wrapper's draw skips clear
        // models, so nothing is queued; otherwise 2 x 3 packets are.
        EXPECT_EQ(models(manager).size(), row.alpha ? 6u : 0u) << "two particles of three headers";
        const cMomModelArray* a = e->modelArray(0);
        EXPECT_EQ(a->models[0]->models[0]->getFilterColor().getA(), row.alpha) << row.z;
        EXPECT_EQ(a->models[1]->models[0]->getFilterColor().getA(), row.alpha) << row.z;
        EXPECT_EQ(a->models[2]->models[0]->getSortGroup(), 0) << "slot 2 holds no particle";
    }
}

} // namespace
} // namespace modelmodtest
