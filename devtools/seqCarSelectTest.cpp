/*
 * Runs a three-step menu (maker, car, colour) over the car selector, with a layout playing behind
 * it. onTick hands the frame's trigger bits to the handler of the current stage, which moves a
 * cursor, asks the selector for cars or changes stage; onUpdate then reads the same stage and
 * cursors to tell the selector which car to show. The layout loads in small steps from onUpdate,
 * and the backdrops are made once it is complete. release frees everything except the camera and
 * serves both onExit and the destructor.
 */
#include "devtools/seqCarSelectTest.h"

#include <algorithm>
#include <cmath>

#include "cabinet/cUi.h"
#include "carmodel/selector/cCarSelector.h"
#include "carmodel/spec/cCarSpec.h"
#include "devtools/DevCamera.h"
#include "devtools/DevInput.h"
#include "devtools/DevToolRegistry.h"
#include "engine/system/sSystem.h"
#include "layout/VlkTrunk.h"
#include "player/database/cCarDB.h"
#include "player/database/cCarData.h"
#include "race/camera/cCameraChannel.h"
#include "race/camera/cViewerCamera.h"
#include "render/objects/cResourceStorage.h"
#include "ui/layout/cVeloData.h"

namespace {

// The menu row "Car Select Test".
const DevToolRegistrar kCarSelectTestTool(15, "seqCarSelectTest",
                                          []() -> cSequence* { return new seqCarSelectTest; });

constexpr long kSCENE_SHOWN = 12;
constexpr long kSCENE_BLENDED = 9;
constexpr unsigned long kFRONT_TRUNK = 0;
constexpr unsigned long kBACK_TRUNK = 1;
constexpr float kBACKDROP_SPEED = 1.0f;
constexpr float kHALF_TURN = 3.14159265f;

uint32_t uiTrigger()
{
    const cUi* ui = cUi::pInstance;
    return ui ? ui->_ulTrigger : 0;
}

const cCarData* carOf(unsigned short maker, unsigned short car)
{
    const cCarDB* db = cCarDB::_pInstance;
    // Callers may pass an index that does not exist: requestLoadResource relies on the null result
    // to drop requests for neighbours past either end of a maker's cars.
    if (!db || maker >= db->makers.size() || car >= db->makers[maker].cars.size())
        return nullptr;
    return &db->makers[maker].cars[car];
}

size_t carCountOf(unsigned long maker)
{
    const cCarDB* db = cCarDB::_pInstance;
    return db && maker < db->makers.size() ? db->makers[maker].cars.size() : 0;
}

template <class T>
void destroyBackdrop(T*& backdrop)
{
    if (!backdrop)
        return;
    backdrop->destroy();
    delete backdrop;
    // Clearing the caller's pointer is what lets release run twice, from onExit and again from the
    // destructor.
    backdrop = nullptr;
}

void deleteMenu(seqCarSelectTest::cMenu*& menu)
{
    if (!menu)
        return;
    menu->destroy();
    delete menu;
    menu = nullptr;
}

} // namespace

// ---- cVeloBack ----

void cVeloBack::setCurrentMomentumList(MOMENTUM_LIST_ID id)
{
    if (uint32_t(id) >= kMOMENTUM_LIST_COUNT || !getTrunk())
        return;
    // The list id is not the module index: kMOMENTUM_LIST_MAKER is 1 and shows module 3,
    // kMOMENTUM_LIST_BACK is 2 and shows module 4.
    getTrunk()->SetCurrentMomlistId(kBRANCH, kLEAF, kMODULE_INDEX[id]);
}

// ---- cMenu ----

void seqCarSelectTest::cMenu::appendItem(unsigned long id, const char* text)
{
    // The menu owns its items and frees them in destroy. As they are separate allocations, an
    // item's address stays the same while others are added, so the tick handlers can compare item
    // pointers to see whether the cursor moved.
    auto* item = new sItem;
    item->id = id;
    item->text = text ? text : "";
    items.push_back(item);
}

const seqCarSelectTest::cMenu::sItem* seqCarSelectTest::cMenu::getSelectedItem() const
{
    return cursor >= 0 && size_t(cursor) < items.size() ? items[size_t(cursor)] : nullptr;
}

long seqCarSelectTest::cMenu::step(long index, long n, bool previous, bool next)
{
    if (n <= 0)
        return 0;
    // Adding n first keeps the sum from going negative. With 5 items, up from 0 gives (0 + 5 - 1)
    // % 5 = 4, and down from 4 gives (4 + 5 + 1) % 5 = 0. The test above keeps an empty menu from
    // dividing by zero.
    return (index + n - (previous ? 1 : 0) + (next ? 1 : 0)) % n;
}

void seqCarSelectTest::cMenu::update()
{
    const uint32_t ui = uiTrigger();
    cursor = step(cursor, long(items.size()), (ui & kUI_UP) != 0, (ui & kUI_DOWN) != 0);
}

bool seqCarSelectTest::cMenu::isOnSelected() const
{
    if (items.empty())
        return false;
    // Either the Return key or the cabinet's decide trigger confirms; an empty menu confirms
    // nothing.
    return DevInput::keyWentDown(kPORT_RETURN) || (uiTrigger() & kUI_DECIDE) != 0;
}

void seqCarSelectTest::cMenu::destroy()
{
    for (sItem* item : items)
        delete item;
    // The cursor is left as it was, so a menu that is to be refilled also needs initialize.
    // Clearing the list makes a second destroy, such as the one in the destructor, harmless.
    items.clear();
}

// ---- seqCarSelectTest ----

seqCarSelectTest::~seqCarSelectTest()
{
    // A run that never exited (the manager gone first) still frees what it made.
    release();
}

void seqCarSelectTest::release()
{
    // The backdrops go before the storage because they were initialized with layout data that the
    // storage handed out.
    destroyBackdrop(backdrop3);
    destroyBackdrop(backdrop4);
    destroyBackdrop(backdrop1);
    destroyBackdrop(backdrop2);
    if (resourceStorage) {
        resourceStorage->destroy();
        delete resourceStorage;
        resourceStorage = nullptr;
    }
    if (carSelector) {
        carSelector->destroy();
        delete carSelector;
        carSelector = nullptr;
    }
    deleteMenu(colorMenu);
    deleteMenu(carMenu);
    deleteMenu(makerMenu);
}

void seqCarSelectTest::makeName()
{
    setName("seqCarSelectTest");
}

uint32_t seqCarSelectTest::preloadPriority(uint32_t makers, uint32_t maker)
{
    // Distance of the maker from the nearer end of the list. With 8 makers, maker 0 and maker 7
    // get 4 - 0 - 1 = 3, while makers 3 and 4 get 4 - 3 - 1 = 0. The maker must be below makers,
    // or the subtraction wraps.
    const uint32_t nearEnd = std::min(maker, makers - 1 - maker);
    return makers / 2 - nearEnd - 1;
}

void seqCarSelectTest::onCreate(void*)
{
    // The viewer camera at (0, 0, -1) looking at (0, 0, 1): yaw pi puts it on the -z side.
    if (cCameraChannel* channel = DevCamera::mainChannel()) {
        auto* camera = new cViewerCamera;
        camera->reset({0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, -1.0f}, 0.0f, kHALF_TURN);
        camera->updateView();
        cameraSlot = channel->add(camera);
        if (cameraSlot >= 0)
            channel->setCurrent(cameraSlot);
        else
            delete camera; // refused: it stays with us
    }

    carSelector = new cCarSelector;
    carSelector->setRenderingConfig();

    makerMenu = new cMenu;
    carMenu = new cMenu;
    colorMenu = new cMenu;
    makerMenu->initialize();
    carMenu->initialize();
    colorMenu->initialize();
    const cCarDB* db = cCarDB::_pInstance;
    const uint32_t makers = db ? uint32_t(db->makers.size()) : 0;
    // Item ids are the database indices, so a selected item's id can be used directly to look up
    // the maker.
    for (uint32_t j = 0; j < makers; ++j)
        makerMenu->appendItem(j, db->makers[j].name.c_str());
    stage = STAGE_MAKER;

    // The selector is initialized before the loop below queues the first car of each maker.
    carSelector->initialize(kLOADER_SLOTS, kMODEL_SLOTS, true, kSTAND);
    for (uint32_t j = 0; j < makers; ++j)
        requestLoadResource((unsigned short)j, 0, preloadPriority(makers, j));

    // createBackdrops later asks the storage for the layout by this same path, so it must not
    // change in between.
    layoutPath = VELO_GAMEPATH(kLAYOUT);
    cResourceList list;
    list.initialize();
    list.appendFile(layoutPath.c_str(), cResourceList::kTYPE_VELOTRA);
    resourceStorage = new cResourceStorage;
    resourceStorage->initialize(&list);
    list.destroy();
}

void seqCarSelectTest::requestLoadResource(unsigned short maker, unsigned short car,
                                           unsigned long loadPriority)
{
    const cCarData* record = carOf(maker, car);
    if (!record || !carSelector)
        return;
    cCarSpec spec;
    spec.init();
    // Maker in the high byte, car in the low byte: maker 3, car 2 gives 0x0302. selectedCar builds
    // its id the same way, so the two agree on which car is meant.
    spec.carId = uint16_t(maker << 8 | car);
    if (record->defaultSpec)
        spec.carFlag = record->defaultSpec->carFlag;
    // The default set's members as they stand (at most 31 and the end mark): the car model
    // expands the sets among them.
    if (!record->partsSets.empty() && record->partsSets[0].id >= cCarSpec::kSET_DEFAULT) {
        const cCarParts& defaults = record->partsSets[0];
        int n = 0;
        for (; n < cCarSpec::kLIST_MAX && !cCarSpec::isListEnd(defaults.list[n]); ++n)
            spec.parts[n] = defaults.list[n];
        // The end mark is written at the place where copying stopped, so the list is terminated
        // even when it was cut at kLIST_MAX.
        spec.parts[n] = cCarSpec::kLIST_END;
    }
    carSelector->requestLoadResource(spec.carId, loadPriority, &spec);
}

bool seqCarSelectTest::selectedCar(uint16_t* carId) const
{
    const cMenu::sItem* maker = makerMenu ? makerMenu->getSelectedItem() : nullptr;
    const cMenu::sItem* car = carMenu ? carMenu->getSelectedItem() : nullptr;
    if (!maker || !car)
        return false;
    *carId = uint16_t((maker->id << 8) + car->id);
    return true;
}

void seqCarSelectTest::selectFrontList(cVeloBack::MOMENTUM_LIST_ID id)
{
    // Only the two front trunk backdrops change lists. They are null until the layout has loaded,
    // and a change made before that is not remembered: createBackdrops starts them on the default
    // list.
    if (backdrop1)
        backdrop1->setCurrentMomentumList(id);
    if (backdrop2)
        backdrop2->setCurrentMomentumList(id);
}

void seqCarSelectTest::onTick(void*)
{
    const uint32_t ui = uiTrigger();
    // The stage is read once, so a press that opens the next menu is not also handled by that menu
    // in the same tick.
    switch (stage) {
    case STAGE_MAKER:
        tickMaker(ui);
        break;
    case STAGE_CAR:
        tickCar(ui);
        break;
    case STAGE_COLOR:
        tickColor(ui);
        break;
    default:
        break;
    }
    // Requests queued by the handler above are pumped in the same tick.
    if (carSelector)
        carSelector->pumpRequest();
}

void seqCarSelectTest::tickMaker(uint32_t ui)
{
    if (ui & kUI_ESCAPE) {
        kill();
        return;
    }
    // Taken before update so that a load is requested only when the cursor lands on another item,
    // not in every tick.
    const cMenu::sItem* before = makerMenu->getSelectedItem();
    makerMenu->update();
    const cMenu::sItem* maker = makerMenu->getSelectedItem();
    if (maker && maker != before)
        requestLoadResource((unsigned short)maker->id, 0, 0);
    if (!maker || !makerMenu->isOnSelected())
        return;
    const cCarDB* db = cCarDB::_pInstance;
    // The car menu still holds the cars of the maker chosen earlier. destroy drops them and
    // initialize puts the cursor back on the first car.
    carMenu->destroy();
    carMenu->initialize();
    const size_t cars = carCountOf(maker->id);
    for (size_t c = 0; c < cars; ++c)
        carMenu->appendItem(c, db->makers[maker->id].cars[c].name.c_str());
    stage = STAGE_CAR;
    const unsigned short m = (unsigned short)maker->id;
    // The first two cars and the last are the ones the cursor can reach with at most one step from
    // the start, since the menu wraps around.
    requestLoadResource(m, 0, 2);
    requestLoadResource(m, 1, 1);
    // With no cars the last index wraps past every car and is ignored.
    requestLoadResource(m, (unsigned short)(cars - 1), 0);
    selectFrontList(cVeloBack::kMOMENTUM_LIST_MAKER);
}

void seqCarSelectTest::tickCar(uint32_t ui)
{
    if (ui & (kUI_ESCAPE | kUI_BACK)) {
        stage = STAGE_MAKER;
        // The car menu keeps its items after this; it is the stage alone that stops onUpdate from
        // showing the selected car.
        carSelector->fadeout();
        selectFrontList(cVeloBack::kMOMENTUM_LIST_BACK);
        return;
    }
    const cMenu::sItem* maker = makerMenu->getSelectedItem();
    const cMenu::sItem* before = carMenu->getSelectedItem();
    carMenu->update();
    const cMenu::sItem* car = carMenu->getSelectedItem();
    if (!maker || !car)
        return;
    const unsigned short m = (unsigned short)maker->id;
    const unsigned short c = (unsigned short)car->id;
    if (car != before) {
        requestLoadResource(m, c, 1);
        if (c > 0)
            requestLoadResource(m, (unsigned short)(c - 1), 0);
        // Needs no upper check, as a car index past the last one finds no record.
        requestLoadResource(m, (unsigned short)(c + 1), 0);
    }
    if (!carMenu->isOnSelected())
        return;
    colorMenu->destroy();
    colorMenu->initialize();
    // A missing record or one without colours leaves the menu empty, and tickColor handles that.
    if (const cCarData* record = carOf(m, c))
        for (size_t i = 0; i < record->colors.size(); ++i)
            colorMenu->appendItem(i, record->colors[i].name.c_str());
    stage = STAGE_COLOR;
}

void seqCarSelectTest::tickColor(uint32_t ui)
{
    if (ui & (kUI_ESCAPE | kUI_BACK)) {
        stage = STAGE_CAR;
        carSelector->resetColor();
        return;
    }
    colorMenu->update();
    uint16_t carId = 0;
    if (!selectedCar(&carId))
        return;
    // A car without colours shows colour 0.
    const cMenu::sItem* colour = colorMenu->getSelectedItem();
    // Set in every tick of this stage, so the colour follows the cursor at once, without a
    // confirming press.
    carSelector->setColor(carId, colour ? colour->id : 0);
}

void seqCarSelectTest::createBackdrops()
{
    VlkDataInst* data = resourceStorage->getVlkDataInst(layoutPath.c_str());
    // Without the layout the test runs with no backdrop.
    if (!data)
        return;
    // Each row points at the member to fill, so one loop can make all four backdrops. Each trunk
    // appears twice, once for each scene manager.
    struct
    {
        cVeloBack** backdrop;
        unsigned long trunk;
        long sceneManager;
    } const plan[4] = {{&backdrop3, kBACK_TRUNK, kSCENE_SHOWN},
                       {&backdrop4, kBACK_TRUNK, kSCENE_BLENDED},
                       {&backdrop1, kFRONT_TRUNK, kSCENE_SHOWN},
                       {&backdrop2, kFRONT_TRUNK, kSCENE_BLENDED}};
    for (const auto& p : plan) {
        // onUpdate calls this in every frame after loading ends, so backdrops that exist are
        // skipped.
        if (*p.backdrop)
            continue;
        auto* backdrop = new cVeloBack;
        backdrop->initialize(data, p.trunk, kBACKDROP_SPEED);
        backdrop->setSceneManager(p.sceneManager);
        if (p.trunk == kFRONT_TRUNK)
            backdrop->setCurrentMomentumList(cVeloBack::kMOMENTUM_LIST_DEFAULT);
        *p.backdrop = backdrop;
    }
}

void seqCarSelectTest::onUpdate(void*)
{
    if (resourceStorage) {
        if (resourceStorage->isCompletedLoad())
            createBackdrops();
        else
            resourceStorage->updateLoadingState(kLOAD_BUDGET_MS);
    }
    if (!carSelector)
        return;
    uint16_t carId = 0;
    // The stage test matters after going back to the makers, when both menus still have a selected
    // item and selectedCar would succeed.
    if (stage != STAGE_MAKER && selectedCar(&carId)) {
        if (stage == STAGE_COLOR)
            carSelector->pumpColorChanger(carId, carId);
        carSelector->pumpCarChanger(carId, carId);
    }
    // A rotation about the y axis taken from the frame counter, so it needs no state of its own.
    // At 0.02 radians a frame a full turn takes about 314 frames.
    const float angle = float(_sSystem::ulCount) * kTURN_PER_FRAME;
    const float c = std::cos(angle), s = std::sin(angle);
    _sSerial::_sMatrix34 turn = _sSerial::_sMatrix34::unit;
    turn.m[0][0] = c;
    turn.m[0][2] = s;
    turn.m[2][0] = -s;
    turn.m[2][2] = c;
    carSelector->update(turn, stage != STAGE_COLOR);
}

void seqCarSelectTest::onDraw(void*)
{
    if (carSelector)
        carSelector->draw();
}

void seqCarSelectTest::onExit(void*)
{
    // carSelector is gone after this, so the settings are reset below through a temporary
    // selector.
    release();
    DevCamera::remove(DevCamera::mainChannel(), cameraSlot);
    // The renderer settings are the selector's, not any one selector's state.
    cCarSelector().resetRenderingConfig();
}
