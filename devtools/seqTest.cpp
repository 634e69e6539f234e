/*
 * Runs a menu that is in one of two states: reading keys, or waiting for the one tool it started
 * as its child. onTick drives both: while chosenId names a tool it only looks for childEnded,
 * which childTerminationHandler sets, and otherwise it serves the pending id, the key lockout and
 * the keys, in that order. decide turns an id into a registered child or into the end of the menu.
 * The selecter points into the static seqInfo table and is drawn only while no tool runs.
 */
#include "devtools/seqTest.h"

#include <cstdio>

#include "app/base/cTimer.h"
#include "app/cSequenceManager.h"
#include "app/main/cApplication.h"
#include "cabinet/cUi.h"
#include "devtools/DevList.h"
#include "core/nuvoset/Platform.h"
#include "devtools/DevToolRegistry.h"
#include "engine/system/sSystem.h"
#include "render/cRenderer.h"

// The number is the tool's id in DevToolRegistry, not its row: row 0 has id 4. Id 0 is reserved
// for leaving the menu, so no tool may use it.
const sSeqInfo seqTest::seqInfo[kROWS] = {
    {"Car Viewer", 4, true},           // seqCarViewerManager
    {"Course Trace Test", 3, true},    // seqCourseTracer
    {"Race Test", 5, true},            // seqRaceTest
    {"Model Test", 2, true},           // seqModelTest
    {"TimerTest(Sample)", 1, true},    // seqSample
    {"Velotra test", 6, true},         // seqVelotra
    {"Momentum Test", 8, true},        // seqMomentumTest
    {"Camera Test", 9, true},          // seqCameraTest
    {"Character Viewer", 11, true},    // seqCharacterViewer
    {"Predict Sample", 12, true},      // seqPredictSample
    {"Show Course", 13, true},         // seqShowCourse
    {"Loop Course & Car", 14, true},   // seqLoopAllCourseAndCar
    {"CarShop Data Check", 10, true},  // seqCarShopDataCheck
    {"Shader Model Test", 7, true},    // seqShaderModelTest
    {"Car Select Test", 15, true},     // seqCarSelectTest
    {"Card Viewer", 16, true},         // seqCardViewer
    {"Create Course Table", 17, true}, // seqCreateCourseTbl
    {"Particle Test", 18, true},       // seqParticleTest
    {"Dialog Viewer", 19, true},       // seqDialogViewer
    {"Return to Game", 0, true},       // ends the menu with result 1
};

void ModeSelecter::putList(long x, long y, char* title, bool flag)
{
    DevList::put(*this, x, y, title, flag);
}

seqTest::seqTest(int32_t decideId) : pendingId(decideId) {}

seqTest::~seqTest()
{
    deleteSelecter();
}

cSequence* seqTest::make(int32_t decideId)
{
    return new seqTest(decideId);
}

void seqTest::onCreate(void*)
{
    if (cApplication* app = cApplication::pInst) {
        // 0x5FFFF splits into scene kind 5 and play mode 0xFFFF.
        app->sceneKind = kSTATE_WORD >> 16;
        app->playMode = kSTATE_WORD & 0xFFFF;
    }
    deleteSelecter();
    selecter = new ModeSelecter;
    for (const sSeqInfo& row : seqInfo) {
        // Id 0 stands for no tool, so it is exempt from the registry lookup that would otherwise
        // disable its row.
        const bool built = row.id == 0 || DevToolRegistry::find(row.id) != nullptr;
        selecter->addItem(row.label, &row, row.enabled && built);
    }
    // "Return to Game" is always enabled, so the cursor starts on an enabled row.
    selecter->selectFirstEnable();
    if (cRenderer* renderer = cRenderer::_pInstance)
        renderer->setEnableShowCursor((_sSystem::ulFlags & _sSystem::kFLAG_FULLSCREEN) != 0);
}

void seqTest::onTick(void*)
{
    if (chosenId >= 0) {
        // This branch returns even on the tick that notices the end, so the menu reads no key
        // before the following tick.
        if (childEnded) {
            chosenId = -1;
            childResult = -1;
            childEnded = false;
            childSlot = -1;
            backTime = cTimer::now();
            backLocked = true;
        }
        return;
    }
    if (pendingId >= 0) {
        const int32_t id = pendingId;
        // Cleared before deciding, so the id is tried once and a failed start leaves an ordinary
        // menu.
        pendingId = -1;
        // Only the cursor depends on an enabled row; decide runs either way, so a registered id
        // without a row, such as 25, still starts.
        for (long i = 0; i < selecter->getSize(); ++i) {
            if (selecter->getItem(i)->data->id == id && selecter->getItem(i)->enable)
                selecter->setCursor(i);
        }
        decide(id);
        return;
    }
    const cUi* ui = cUi::pInstance;
    if (!ui)
        return;
    if (backLocked) {
        // With backTime 10000, ticks up to 10499 read no keys; the tick at 10500 unlocks and goes
        // on to read them.
        if (cTimer::now() - backTime < kBACK_LOCKOUT_MS)
            return;
        backLocked = false;
        // The walk of the menu waits for this before its next key.
        nuvo::Platform::printf("[seqTest] the menu takes keys again\n");
        std::fflush(nullptr);
    }
    if (ui->checkTrg(kEXIT_BITS)) {
        result = 1;
        kill();
        return;
    }
    if (ui->checkTrg(kUP_BIT))
        selecter->prev();
    if (ui->checkTrg(kDOWN_BIT))
        selecter->next();
    // Comes after the moves, so a decide pressed together with down takes the row just reached.
    if (ui->checkTrg(kDECIDE_BITS) && selecter->getSize() > 0)
        decide(selecter->getCurrent()->data->id);
}

bool seqTest::decide(int32_t id)
{
    if (id == 0) {
        result = 1;
        kill();
        return true;
    }
    cSequence* tool = DevToolRegistry::create(id);
    cSequenceManager* manager = cSequenceManager::_pInstance;
    if (!tool || !manager) {
        // Without a manager nobody else would own the tool; if the tool is the missing one,
        // deleting null does nothing.
        delete tool;
        nuvo::Platform::printf("[seqTest] no tool with id %d in this program\n", int(id));
        return false;
    }
    // Reset before regist, so that an end reported from inside that call would not be wiped.
    childEnded = false;
    childResult = -1;
    childSlot = manager->regist(tool, slot);
    if (childSlot < 0)
        return false; // refused and deleted by the manager, which reported it
    chosenId = id;
    // The walk of the menu reads these: a tool may end before its screen ever shows.
    nuvo::Platform::printf("[seqTest] tool %d started\n", int(id));
    std::fflush(nullptr);
    return true;
}

void seqTest::onUpdate(void*) {}

void seqTest::onDraw(void*)
{
    if (chosenId < 0 && selecter)
        selecter->putList(3, 3, nullptr, true);
}

void seqTest::onExit(void*)
{
    deleteSelecter();
    if (cRenderer* renderer = cRenderer::_pInstance)
        renderer->setEnableShowCursor(false);
}

void seqTest::childTerminationHandler(long, long code)
{
    nuvo::Platform::printf("[seqTest] tool %d ended\n", int(chosenId));
    std::fflush(nullptr);
    // Only records the end; chosenId keeps the tool's id until onTick returns the menu to its key
    // state.
    childResult = int32_t(code);
    childEnded = true;
}

void seqTest::deleteSelecter()
{
    delete selecter;
    // Nulling the pointer lets onCreate, onExit and the destructor all call this in any order.
    selecter = nullptr;
}
