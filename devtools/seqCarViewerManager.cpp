#include "devtools/seqCarViewerManager.h"

#include "app/cSequenceManager.h"
#include "cabinet/cUi.h"
#include "devtools/DevClock.h"
#include "devtools/DevList.h"
#include "devtools/DevToolRegistry.h"
#include "devtools/editors/CutText.h"
#include "devtools/seqCarViewer.h"
#include "engine/render/sFix.h"
#include "player/database/cCarDB.h"

namespace {

// The menu row "Car Viewer".
const DevToolRegistrar kCarViewerTool(4, "seqCarViewerManager",
                                      []() -> cSequence* { return new seqCarViewerManager; });

constexpr long kCVM_LIST_X = 3, kCVM_LIST_Y = 3;
constexpr long kCVM_PROMPT_X = 20, kCVM_PROMPT_Y = 16;
constexpr size_t kCVM_LABEL_SIZE = 160;

} // namespace

CarViewerMakerSelecter* seqCarViewerManager::s_pMakerSelecter = nullptr;
CarViewerCarSelecter* seqCarViewerManager::s_pCarSelecter = nullptr;

seqCarViewerManager::~seqCarViewerManager()
{
    // A manager deleted without its exit (a program ending) still frees its lists.
    freeSelecters();
}

void seqCarViewerManager::makeName()
{
    setName("seqCarViewerManager");
}

void seqCarViewerManager::freeSelecters()
{
    delete s_pMakerSelecter;
    s_pMakerSelecter = nullptr;
    delete s_pCarSelecter;
    s_pCarSelecter = nullptr;
}

void seqCarViewerManager::onCreate(void*)
{
    freeSelecters();
    s_pMakerSelecter = new CarViewerMakerSelecter;
    if (const cCarDB* db = cCarDB::_pInstance)
        for (const sCarMaker& maker : db->makers)
            s_pMakerSelecter->addItem(maker.name.c_str(), nullptr, true);
    makerIndex = carIndex = 0;
    viewerSlot = -1;
    changeState(STATE_MAKER);
}

void seqCarViewerManager::buildCarSelecter()
{
    delete s_pCarSelecter;
    s_pCarSelecter = new CarViewerCarSelecter;
    const cCarDB* db = cCarDB::_pInstance;
    if (!db || makerIndex < 0 || size_t(makerIndex) >= db->makers.size())
        return;
    char label[kCVM_LABEL_SIZE];
    for (const cCarData& car : db->makers[size_t(makerIndex)].cars) {
        cuttext::format(label, sizeof label, "%s [%s]", car.name.c_str(), car.prefix.c_str());
        s_pCarSelecter->addItem(label, nullptr, true);
    }
}

uint16_t seqCarViewerManager::chosenCarId() const
{
    const long car = s_pCarSelecter ? s_pCarSelecter->getCursor() : 0;
    return uint16_t((makerIndex & 0xFF) << 8 | (car & 0xFF));
}

void seqCarViewerManager::onTick(void*)
{
    const cUi* ui = cUi::pInstance;
    auto went = [ui](uint32_t mask) { return ui && ui->checkTrg(mask); };
    // The step as this frame's inputs leave it: a decide and a cancel of one frame act in turn.
    int32_t step = state;
    auto go = [&](int32_t next) {
        step = next;
        changeState(next);
    };
    tSelecter<char*>* list = step == STATE_MAKER ? static_cast<tSelecter<char*>*>(s_pMakerSelecter)
                             : step == STATE_CAR ? static_cast<tSelecter<char*>*>(s_pCarSelecter)
                                                 : nullptr;
    if (list) {
        if (went(cUi::KEY_UP))
            list->prev();
        if (went(cUi::KEY_DOWN))
            list->next();
    }
    bool started = false;
    if (went(cUi::KEY_START) || went(cUi::KEY_GAS)) {
        if (step == STATE_MAKER && s_pMakerSelecter && s_pMakerSelecter->getSize() > 0) {
            makerIndex = int32_t(s_pMakerSelecter->getCursor());
            buildCarSelecter();
            go(STATE_CAR);
        } else if (step == STATE_CAR && s_pCarSelecter && s_pCarSelecter->getSize() > 0) {
            // An empty car list starts nothing: there is no car to show.
            carIndex = int32_t(s_pCarSelecter->getCursor());
            const uint16_t car = chosenCarId();
            cSequenceManager* seqs = cSequenceManager::_pInstance;
            const int32_t child = seqs ? seqs->regist(new seqCarViewer(car), slot) : -1;
            if (child >= 0) {
                delete s_pCarSelecter;
                s_pCarSelecter = nullptr;
                viewerSlot = child;
                started = true;
                go(STATE_VIEWER);
            }
        }
    }
    if (went(cUi::KEY_EXIT)) {
        if (step == STATE_VIEWER) {
            // The viewer just started has not seen this cancel: going back now would leave it
            // running behind the maker list.
            if (!started)
                go(STATE_MAKER);
        } else {
            kill();
        }
    }
}

void seqCarViewerManager::childTerminationHandler(long childSlot, long)
{
    if (childSlot != viewerSlot)
        return;
    viewerSlot = -1;
    if (state == STATE_VIEWER || nextState == STATE_VIEWER)
        changeState(STATE_MAKER);
}

void seqCarViewerManager::onUpdate(void*) {}

void seqCarViewerManager::onDraw(void*)
{
    if (state == STATE_MAKER && s_pMakerSelecter)
        DevList::put(*s_pMakerSelecter, kCVM_LIST_X, kCVM_LIST_Y, "Maker Select", true);
    else if (state == STATE_CAR && s_pCarSelecter)
        DevList::put(*s_pCarSelecter, kCVM_LIST_X, kCVM_LIST_Y, "Car Select", true);
    if (state != STATE_VIEWER && DevClock::promptShown(DevClock::clock()))
        _sFix::put(kCVM_PROMPT_X, kCVM_PROMPT_Y, _sFix::FIX_COLOR_WHITE, "Press Escape to exit");
}

void seqCarViewerManager::onExit(void*)
{
    freeSelecters();
}
