/*
 * Owns the screens of the entry sequence and passes the sequence's calls on to them. The
 * backgrounds, decoration and head line are made by initialize; the maker, car, colour and mission
 * screens come later, when onUpdate finds the load begun by requestInializeCarSelector complete.
 * Until then the selector calls find null pointers and do nothing. The course and matching
 * sub-packs are opened and closed on request, and onUpdate advances whichever exist. Releasing the
 * selector destroys its screens first and their storage last.
 */
#include "ui/screens/cVeloEntryPack.h"

#include "core/nuvoset/Platform.h"
#include "engine/scene/scene/sSceneManager.h"
#include "layout/VlkTrunk.h"
#include "render/objects/cResourceStorage.h"
#include "ui/layout/cVeloData.h"
#include "ui/screens/SelectScreen.h"
#include "ui/screens/cColorChipEditor.h"
#include "ui/screens/cVeloBackGround.h"
#include "ui/screens/cVeloCarName.h"
#include "ui/screens/cVeloCarSelect.h"
#include "ui/screens/cVeloCarSelectRival.h"
#include "ui/screens/cVeloColorSelect.h"
#include "ui/screens/cVeloCourseSelectSubPack.h"
#include "ui/screens/cVeloHeadLine.h"
#include "ui/screens/cVeloMakerCarSample.h"
#include "ui/screens/cVeloMakerSelect.h"
#include "ui/screens/cVeloMatchingSubPack.h"
#include "ui/screens/cVeloMissionSelect.h"


const char* const cVeloEntryPack::kCAR_SELECTOR_STEMS[7] = {
    "CAR010_make_menu_m",    "CAR020_type_menu_m",       "CAR020_type_car_name_m",
    "CAR030_color_menu_m",   "CAR040_mission_menu_m",    "CAR010_make_car_sample_m",
    "CAR050_plate_m",
};

namespace {

// The head line's change state that setHeadName sets when the title changes.
constexpr int32_t kHEAD_LINE_CHANGING = 2;

// Destroys, deletes and clears an owned object, so it can be called again on the same pointer. The
// type needs a destroy method of its own.
template <class T>
void destroyOwned(T*& object)
{
    if (!object)
        return;
    object->destroy();
    delete object;
    object = nullptr;
}

cVeloBackGround* makeEntryBackground(long sceneManager)
{
    auto* b = new cVeloBackGround;
    b->initialize();
    b->setSceneManager(sceneManager);
    // List 0 is queued at creation; setFreePlay later queues list 1 and endNameEntryBackGround
    // list 2 in the same slot.
    b->pushMomlistSwap(1, 1, 0);
    select_screen::hide(*b);
    return b;
}

} // namespace

cVeloEntryPack::~cVeloEntryPack()
{
    // destroy releases the sub-packs of an initialised pack; these are the ones opened on a pack
    // that was never initialised, which nothing else would free.
    destroyOwned(courseSelect);
    destroyOwned(matching);
    destroyOwned(background);
    destroyOwned(secondBackground);
    destroyOwned(decoration);
    destroyOwned(headLine);
    destroyCarSelector();
}

// Pack
// ------------------------------------------------------------------------------------------------

void cVeloEntryPack::initialize()
{
    cVeloPack::initialize();
    editorShown = false;
    declinedCard = false;
    declinedCardTimer = 0.0f;
    runningTime = 0.0f;
    // What already exists is kept, so a repeated initialize resets the state above without making
    // a second set of screens. All of them start hidden, until startEntry or a later start method
    // shows them.
    if (!background)
        background = makeEntryBackground(12);
    if (!secondBackground)
        secondBackground = makeEntryBackground(9);
    if (!decoration) {
        decoration = new cVeloBackEffect;
        decoration->initialize();
        decoration->setSceneManager(12);
        select_screen::hide(*decoration);
    }
    if (!headLine) {
        headLine = new cVeloHeadLine;
        headLine->initialize();
        select_screen::hide(*headLine);
    }
}

void cVeloEntryPack::destroy()
{
    if (!initialised)
        return;
    // The editor goes first, as it points at the colour screen that destroyCarSelector frees.
    destroyOwned(editor);
    destroyOwned(courseSelect);
    destroyOwned(matching);
    destroyOwned(background);
    destroyOwned(secondBackground);
    destroyOwned(decoration);
    destroyOwned(headLine);
    destroyCarSelector();
    cVeloPack::destroy();
}

float cVeloEntryPack::onUpdate()
{
    if (carSelectorStorage) {
        // Loading and creation take separate calls: the update that finishes the load does not
        // make the screens, the next one does. With a layout missing the selector never becomes
        // available, so creation is tried again on each update.
        if (!carSelectorStorage->isCompletedLoad())
            carSelectorStorage->updateLoadingState(kLOADING_BUDGET_MS);
        else if (!carSelectorAvailable)
            createCarSelector();
    }
    const float step = cVeloPack::onUpdate();
    // Kept for NotBuyCard, which is called outside the update and has no step of its own.
    lastStep = step;
    runningTime += step;
    if (courseSelect)
        courseSelect->update(long(step));
    if (matching)
        matching->update(long(step));
    // The editor works on the colour screen, so it rests while the selector does not exist.
    if (editor && carSelectorAvailable)
        editor->update();
    return step;
}

void cVeloEntryPack::onDraw()
{
    cVeloPack::onDraw();
    if (courseSelect)
        courseSelect->draw();
    if (editor && editorShown)
        editor->draw(_sSceneManager::get(uint32_t(kEDITOR_SCENE_MANAGER)));
}

// Entry and backgrounds
// ------------------------------------------------------------------------------------------------

long cVeloEntryPack::startEntry()
{
    startBackEffect();
    if (headLine) {
        select_screen::show(*headLine);
        headLine->setHeadName(1, false);
    }
    // Restarts the wait that NotBuyCard measures; apart from initialize, nothing else sets it
    // back.
    declinedCard = false;
    declinedCardTimer = 0.0f;
    return 0;
}

void cVeloEntryPack::startBackEffect()
{
    for (cVeloBackGround* b : {background, secondBackground}) {
        if (b) {
            select_screen::show(*b);
            b->setDefault();
        }
    }
    if (decoration)
        select_screen::show(*decoration);
}

// Needs an initialised pack, as both pointers are used untested. The second background is left as
// it is.
void cVeloEntryPack::stopBackEffect()
{
    select_screen::hide(*background);
    select_screen::hide(*decoration);
}

void cVeloEntryPack::queueBackgrounds(unsigned long list)
{
    for (cVeloBackGround* b : {background, secondBackground}) {
        if (b)
            b->pushMomlistSwap(1, 1, list);
    }
}

void cVeloEntryPack::setFreePlay()
{
    queueBackgrounds(1);
}

void cVeloEntryPack::endNameEntryBackGround()
{
    queueBackgrounds(2);
}

// Head line
// ------------------------------------------------------------------------------------------------

void cVeloEntryPack::setHeadLineName(long title, bool highlight)
{
    if (!headLine)
        return;
    select_screen::show(*headLine);
    headLine->setHeadName(title, highlight);
}

void cVeloEntryPack::stopHeadLineName()
{
    if (headLine)
        select_screen::hide(*headLine);
}

// Sets the change state without touching visibility, so a hidden head line stays hidden;
// eraseHeadLineName shows it first.
void cVeloEntryPack::eraseHeadLine()
{
    if (headLine)
        headLine->changeState = kHEAD_LINE_CHANGING;
}

void cVeloEntryPack::eraseHeadLineName()
{
    if (!headLine)
        return;
    select_screen::show(*headLine);
    headLine->changeState = kHEAD_LINE_CHANGING;
}

// Meant to be called once per update while the notice is up: each call adds the last step, and the
// result turns true when the total exceeds kDECLINED_CARD_FRAMES, not when it equals it.
bool cVeloEntryPack::NotBuyCard()
{
    declinedCard = true;
    declinedCardTimer += lastStep;
    return declinedCardTimer > kDECLINED_CARD_FRAMES;
}

// Car selector
// ------------------------------------------------------------------------------------------------

void cVeloEntryPack::requestInializeCarSelector()
{
    // An existing storage means the selector is loading or loaded, so a repeated request is
    // ignored until destroyCarSelector has run.
    if (carSelectorStorage)
        return;
    cResourceList list;
    list.initialize();
    for (const char* stem : kCAR_SELECTOR_STEMS)
        list.appendFile(VELO_GAMEPATH(stem), cResourceList::kTYPE_VELOTRA);
    carSelectorStorage = new cResourceStorage;
    carSelectorStorage->initialize(&list);
    carSelectorStorage->load(false);
    list.destroy();
}

void cVeloEntryPack::createCarSelector()
{
    cResourceStorage& storage = *carSelectorStorage;
    auto data = [&](const char* stem) { return storage.getVlkDataInst(VELO_GAMEPATH(stem)); };
    // The storage also completes when a file failed; the selector is made only on all seven
    // layouts, so a missing one keeps it unavailable (the sequence keeps waiting) instead of
    // starting screens on nothing.
    for (const char* stem : kCAR_SELECTOR_STEMS) {
        if (!data(stem)) {
            // The flag limits the message to one per load, although the attempt repeats on every
            // update.
            if (!carSelectorRefused)
                nuvo::Platform::printf("[cVeloEntryPack] car selector layout %s did not load\n",
                                       VELO_GAMEPATH(stem));
            carSelectorRefused = true;
            return;
        }
    }
    // Shared by the layout screens below: each gets its trunk and stays hidden until its own step
    // starts.
    auto start = [&](cRawVeloEffect* e, const char* stem, unsigned long trunk) {
        e->initialize(data(stem), trunk, 1.0f);
        select_screen::hide(*e);
    };
    makerSelect = new cVeloMakerSelect;
    start(makerSelect, "CAR010_make_menu_m", 0);
    carSelect = new cVeloCarSelect;
    start(carSelect, "CAR020_type_menu_m", 0);
    // The rival face takes no layout from this storage, so it skips the helper, and it is later
    // deleted without a destroy call.
    rivalFace = new cVeloCarSelectRival;
    carName = new cVeloCarName;
    start(carName, "CAR020_type_car_name_m", 0);
    colorSelect = new cVeloColorSelect;
    start(colorSelect, "CAR030_color_menu_m", 0);
    missionSelect = new cVeloMissionSelect;
    start(missionSelect, "CAR040_mission_menu_m", 0);
    carSample = new cVeloMakerCarSample;
    start(carSample, "CAR010_make_car_sample_m", 0);
    // Plate and number selection are two trunks of the same layout, 1 and 0.
    numberPlate = new cRawVeloEffect;
    start(numberPlate, "CAR050_plate_m", 1);
    numberSelect = new cRawVeloEffect;
    start(numberSelect, "CAR050_plate_m", 0);
    // Set last: from here on onUpdate stops calling this method and lets the editor run.
    carSelectorAvailable = true;
}

void cVeloEntryPack::destroyCarSelector()
{
    destroyOwned(numberPlate);
    destroyOwned(numberSelect);
    destroyOwned(carSample);
    destroyOwned(missionSelect);
    destroyOwned(colorSelect);
    destroyOwned(carName);
    delete rivalFace;
    rivalFace = nullptr;
    destroyOwned(carSelect);
    destroyOwned(makerSelect);
    // The pointer is cleared because the colour screen has just been deleted; startColor attaches
    // the new one.
    if (editor)
        editor->colorSelect = nullptr; // the editor outlives the selector
    // The storage goes after the screens that use its layouts. With it and both flags cleared, the
    // selector can be requested again from the beginning.
    destroyOwned(carSelectorStorage);
    carSelectorAvailable = false;
    carSelectorRefused = false;
}

void cVeloEntryPack::setEnableMaker(long maker)
{
    if (makerSelect)
        makerSelect->setEnableMaker(maker);
}

void cVeloEntryPack::startMaker()
{
    if (makerSelect) {
        select_screen::show(*makerSelect);
        makerSelect->start();
    }
    if (carSample) {
        select_screen::show(*carSample);
        carSample->start();
        // The sample follows the maker screen's choice, so that screen is started first. Without
        // one, maker 0 is used.
        carSample->setMaker(makerSelect ? makerSelect->getMaker() : 0);
    }
    // Shown again here because startCar hides the decoration, which matters when the player
    // returns from the car step.
    if (decoration)
        select_screen::show(*decoration);
    for (cVeloBackGround* b : {background, secondBackground}) {
        if (b)
            select_screen::show(*b);
    }
}

void cVeloEntryPack::incMaker()
{
    if (!makerSelect)
        return;
    makerSelect->incCursor();
    if (carSample)
        carSample->setMaker(makerSelect->getMaker());
}

void cVeloEntryPack::decMaker()
{
    if (!makerSelect)
        return;
    makerSelect->decCursor();
    if (carSample)
        carSample->setMaker(makerSelect->getMaker());
}

void cVeloEntryPack::endMaker()
{
    if (makerSelect)
        makerSelect->end();
    if (carSample) {
        select_screen::hide(*carSample);
        carSample->end();
    }
}

void cVeloEntryPack::startCar()
{
    if (carSelect) {
        select_screen::show(*carSelect);
        // The car list depends on the maker, so the car screen is started before its current car
        // is read for the rival face and the name.
        carSelect->start(makerSelect ? makerSelect->getMaker() : 0);
        if (rivalFace)
            rivalFace->start(carSelect->getCurrentCar());
        if (carName)
            carName->start(carSelect->getCurrentCar());
    }
    if (decoration)
        select_screen::hide(*decoration);
    for (cVeloBackGround* b : {background, secondBackground}) {
        if (b)
            b->setCarMode();
    }
}

// Brings the name and the rival face in line with the car under the cursor. It uses carSelect
// untested, so setCar, incCar and decCar check it first.
void cVeloEntryPack::carMoved()
{
    const long car = carSelect->getCurrentCar();
    if (carName)
        carName->change(car);
    if (rivalFace)
        rivalFace->calc(car);
}

void cVeloEntryPack::setCar(unsigned long index)
{
    if (!carSelect)
        return;
    carSelect->setCursor(index);
    carMoved();
}

void cVeloEntryPack::incCar()
{
    if (!carSelect)
        return;
    carSelect->incCursor();
    carMoved();
}

void cVeloEntryPack::decCar()
{
    if (!carSelect)
        return;
    carSelect->decCursor();
    carMoved();
}

void cVeloEntryPack::decideCar()
{
    if (carSelect) {
        // The current car is read after end, so ending the car screen must not lose the choice.
        // The name stays up for the colour step and is ended by endCar or endColor.
        carSelect->end();
        if (rivalFace)
            rivalFace->decide(carSelect->getCurrentCar());
    }
    if (carName)
        carName->decide();
}

void cVeloEntryPack::endCar()
{
    if (carSelect) {
        carSelect->end();
        if (carName)
            carName->end();
    }
}

void cVeloEntryPack::setSpeedSystem(const char* text)
{
    if (carName)
        carName->setDriveSpeed(text);
}

void cVeloEntryPack::setDriveSystem(const char* text)
{
    if (carName)
        carName->setDriveSystem(text);
}

void cVeloEntryPack::startColor()
{
    if (!colorSelect)
        return;
    VlkTrunk* trunk = colorSelect->getTrunk();
    // A trunk still in the delayed state is restarted before the screen starts.
    if (trunk && (trunk->_state & _vlkBase::kSTATE_DELAYED))
        colorSelect->Restart();
    colorSelect->start();
    // The editor is made on the first colour step and then kept, even when the selector is
    // released. That is why the colour screen is attached again each time and a reload is asked
    // for.
    if (!editor) {
        editor = new cColorChipEditor;
        editor->initialize(colorSelect);
    }
    editor->colorSelect = colorSelect;
    editor->reload = true;
}

void cVeloEntryPack::incColor()
{
    if (!colorSelect)
        return;
    colorSelect->incCursor();
    // The cursor now stands on another colour, so the editor is told to refresh its sliders.
    if (editor)
        editor->refreshSliders = true;
}

void cVeloEntryPack::decColor()
{
    if (!colorSelect)
        return;
    colorSelect->decCursor();
    if (editor)
        editor->refreshSliders = true;
}

void cVeloEntryPack::setCarId(long car)
{
    if (colorSelect)
        colorSelect->setCar(car);
}

void cVeloEntryPack::endColor()
{
    if (colorSelect)
        colorSelect->end();
    if (carName)
        carName->end();
}

void cVeloEntryPack::startMission()
{
    if (!missionSelect)
        return;
    select_screen::show(*missionSelect);
    missionSelect->start();
}

void cVeloEntryPack::changeMission()
{
    if (missionSelect)
        missionSelect->change();
}

void cVeloEntryPack::endMission()
{
    if (missionSelect)
        missionSelect->end();
}

// Sub-packs
// ------------------------------------------------------------------------------------------------

void cVeloEntryPack::startCourseSelect()
{
    // A second start keeps the sub-pack and its loads. Opening it loads nothing by itself: the
    // sequence requests the layouts from the sub-pack, and onUpdate moves them forward.
    if (courseSelect)
        return;
    courseSelect = new cVeloCourseSelectSubPack;
    courseSelect->initialize(this);
}

void cVeloEntryPack::endCourseSelect()
{
    // Closes the sub-pack at any stage, even during a load, and does nothing if none is open.
    destroyOwned(courseSelect);
}

void cVeloEntryPack::startMatching()
{
    // As with the course selection, an open sub-pack is kept, so endMatching has to come before a
    // fresh start.
    if (matching)
        return;
    matching = new cVeloMatchingSubPack;
    matching->initialize(this);
}

void cVeloEntryPack::endMatching()
{
    destroyOwned(matching);
}
