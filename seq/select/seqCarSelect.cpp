/*
 * Runs the car selection as a state machine: maker, car, colour, gearbox and, for a Japanese card
 * holder, the plate's area, after which the finished spec goes into the player's garage. step
 * takes the tick's keys and time and hands them to the current state's method, which moves a list
 * cursor, mirrors the move in the entry pack and changes state once the choice is decided. The
 * list cursors are the shared state: currentCar, the plates, the preview and finish read them, so
 * list positions must equal car database positions. The entry pack and the preview selector are
 * optional, and the choice runs without them.
 */
#include "seq/select/seqCarSelect.h"

#include <algorithm>
#include <cstdio>

#include "cabinet/cSystem.h"
#include "carmodel/selector/cCarSelector.h"
#include "cabinet/cUi.h"
#include "engine/database/common/sSceneDatabase.h"
#include "net/cQuarnetWrapper.h"
#include "player/cGameSession.h"
#include "player/cPlayer.h"
#include "player/database/cCarDB.h"
#include "render/cRenderer.h"
#include "seq/select/CarSelectRules.h"
#include "ui/layout/cVeloPackManager.h"
#include "ui/screens/cVeloEntryPack.h"

namespace {

constexpr uint32_t kCAR_DECIDE = cUi::KEY_START | cUi::KEY_GAS;
constexpr const char* kRENTAL_KANA = "\x82\xed"; // the rental-car kana

// Null without a session; callers test the result, because the selection also runs without a
// player.
cPlayer* sessionPlayer()
{
    cGameSession* session = cGameSession::_pInstance;
    return session ? session->getPlayer() : nullptr;
}

} // namespace

// Starts with a default plate and no car; finish looks for kEMPTY_CAR to see whether a car was
// ever decided.
seqCarSelect::seqCarSelect(long selectPurpose) : purpose(selectPurpose)
{
    spec.init();
    spec.plate.area = kDEFAULT_AREA;
    spec.plate.kana = kDEFAULT_KANA;
    spec.plate.classNumber = kDEFAULT_CLASS;
    spec.plate.serial = kDEFAULT_SERIAL;
    spec.carId = cCarSpec::kEMPTY_CAR;
    spec.bodyColor = 0;
}

// onExit sets what it frees to null, so running after it this frees nothing twice, and without it
// the same objects are still released.
seqCarSelect::~seqCarSelect()
{
    deleteLists();
    if (dialogTemplate)
        dialogTemplate->destroy();
    if (selector) {
        selector->destroy();
        delete selector;
    }
}

void seqCarSelect::makeName()
{
    setName("CarSelect");
}

bool seqCarSelect::hasCard()
{
    const cGameSession* session = cGameSession::_pInstance;
    return session && session->getCardMode() != cGameSession::CARD_MODE_NONE;
}

cVeloEntryPack* seqCarSelect::pack() const
{
    cVeloPackManager* packs = cVeloPackManager::get();
    return packs ? packs->getEntryPack() : nullptr;
}

long seqCarSelect::firstArea() const
{
    return cNumberPlateData::getPrefInfo(region).firstArea;
}

// Decides whether the area step follows the gearbox choice.
bool seqCarSelect::japaneseCardHolder() const
{
    return hasCard() && select_io::japanese();
}

void seqCarSelect::onCreate(void*)
{
    // A car database that is already set is kept; the global one is the fallback.
    if (!carDB)
        carDB = cCarDB::_pInstance;
    missionList = new MissionSelecter;
    missionList->addItem("Automatic", nullptr, true);
    missionList->addItem("Manual", nullptr, true);
    makerList = new MakerSelecter;
    const long makers = carDB ? long(carDB->makers.size()) : 0;
    // At least one element, zeroed, so the array exists even when there are no makers or no car
    // database.
    makerList->carCount = new long[size_t(std::max(makers, 1L))]();
    for (long m = 0; m < makers; ++m) {
        const sCarMaker& maker = carDB->makers[size_t(m)];
        makerList->carCount[m] = car_select::countShown(maker);
        // A maker without cars to show is added disabled instead of left out, so the cursor still
        // indexes carDB->makers.
        makerList->addItem(maker.name.c_str(), nullptr, makerList->carCount[m] != 0);
    }
    // Limited because the region selects the prefecture entry used for the area list and the
    // plates.
    if (const cQuarnetWrapper* service = cQuarnetWrapper::_pInstance)
        region = std::clamp<long>(service->getRegion(), 0, cNumberPlateData::kNUM_PREF - 1);
    const cNumberPlateData::sPrefInfo& pref = cNumberPlateData::getPrefInfo(region);
    areaList = new NumberAreaSelecter;
    for (long a = 0; a < pref.numAreas; ++a) {
        const char* areaName = cNumberPlateData::getAreaName(pref.firstArea + a);
        areaList->addItem(areaName ? areaName : "", nullptr, true);
    }
    singleArea = pref.numAreas == 1;
    result = int32_t(purpose);
    shownCar = 0xFFFF;
    driveSystem = 0;
    // Only a request: STATE_WAIT_PACK polls the pack until its selector is available.
    if (cVeloEntryPack* entry = pack())
        entry->requestInializeCarSelector();
    // The preview needs the renderer only; the screens' layouts come on their own.
    if (cRenderer::_pInstance) {
        selector = new cCarSelector;
        selector->initialize(8, 4, true, "Selector");
        selector->setRenderingConfig();
        dialogTemplate = _sSerial::_sSceneDatabase::createFromFile(kDIALOG_TEMPLATE, 0, 0);
    }
    timeLeft.create();
    // Has to follow the creation of the selector, because without one requestLoadResource only
    // notes the request. With no car database makers is 0 and nothing is requested.
    for (long m = 0; m < makers; ++m)
        requestLoadResource(m, car_select::getFirstCarIndex(carDB->makers[size_t(m)]),
                            car_select::creationPriority(m, makers));
    changeState(STATE_WAIT_PACK);
}

// The maker is in the high byte and the car in the low byte: maker 2 with car 5 gives 517, the
// number carDB->getCar takes. Gives -1 while either list is missing.
long seqCarSelect::currentCar() const
{
    if (!makerList || !carList)
        return -1;
    return makerList->getCursor() * 256 + carList->getCursor();
}

void seqCarSelect::onTick(void*)
{
    step(select_io::trigger(), select_io::now());
}

void seqCarSelect::step(uint32_t keys, int32_t now)
{
    // Taken before the state's method moves a cursor, so tickCarStep can tell whether the car
    // changed in this tick.
    tickCar = int16_t(currentCar());
    switch (state) {
    case STATE_WAIT_PACK: {
        const cVeloEntryPack* entry = pack();
        // A missing pack counts as ready, otherwise the selection would wait here for good.
        if (!entry || entry->isAvailableCarSelector()) {
            if (cVeloEntryPack* p = pack())
                for (long m = 0; m < makerList->getSize(); ++m)
                    if (makerList->carCount[m] != 0)
                        p->setEnableMaker(m);
            cUi::lightPatternMask[0] = kLAMPS;
            cUi::restartLightPattern();
            changeState(STATE_MAKER);
        }
        return;
    }
    case STATE_MAKER:
        tickMaker(keys, now);
        break;
    case STATE_CAR:
        tickCarStep(keys, now);
        break;
    case STATE_COLOR:
        tickColor(keys, now);
        break;
    case STATE_MISSION:
        tickMission(keys, now);
        break;
    case STATE_NUMBER:
        tickNumber(keys, now);
        break;
    // Returns without the drive system update below, because finish ends the sequence.
    case STATE_DECIDED:
        finish();
        return;
    default:
        return;
    }
    setCarDriveSystem();
}

// The tick methods call this after moving their cursor, so a move and a decision in the same tick
// decide the new entry. Running out of time decides just like a key, and the warning sound is only
// considered while the choice is still open.
bool seqCarSelect::decided(uint32_t keys, int32_t now)
{
    if ((keys & kCAR_DECIDE) || limit.expired(now))
        return true;
    if (limit.ring(now))
        cues.play("SE:TIME_ALEAT_LIGHT");
    return false;
}

void seqCarSelect::tickMaker(uint32_t keys, int32_t now)
{
    cVeloEntryPack* entry = pack();
    // Work for entering the state, done while stateCount is 0; the tick methods of the later
    // choices follow the same pattern.
    if (stateCount++ == 0) {
        if (entry) {
            entry->setHeadLineName(13, false);
            entry->startMaker();
        }
        guide.show(0, 0);
        limit.start(now, kMAKER_MS, kRINGS);
    }
    const long before = makerList->getCursor();
    if (keys & cUi::KEY_UP) {
        makerList->prev();
        if (entry)
            entry->decMaker();
    }
    if (keys & cUi::KEY_DOWN) {
        makerList->next();
        if (entry)
            entry->incMaker();
    }
    const long makers = makerList->getSize();
    const long m = makerList->getCursor();
    // UP and DOWN pressed together can cancel out, so the cursor is compared instead of the keys.
    // Indexing carDB is covered by makers > 0, since the list has entries only if a car database
    // filled it.
    if (m != before && makers > 0) {
        const auto first = [&](long k) {
            return car_select::getFirstCarIndex(carDB->makers[size_t(k)]);
        };
        requestLoadResource(m, first(m), 1);
        // The neighbours wrap at the ends: with 8 makers and the cursor on 0 they are 1 and 7.
        // Adding makers before subtracting keeps the remainder from going negative.
        requestLoadResource((m + 1) % makers, first((m + 1) % makers), 0);
        requestLoadResource((m + makers - 1) % makers, first((m + makers - 1) % makers), 0);
        cues.play("SE:CURSOR_MOVE");
    }
    if (!decided(keys, now))
        return;
    cues.play("SE:KETTEI_NORM");
    if (entry)
        entry->endMaker();
    // Must come before the state change, since the car step reads the list from its first tick.
    buildCarList();
    changeState(STATE_CAR);
}

// Without a usable maker the list is left empty, not null, so the car step can still call it.
void seqCarSelect::buildCarList()
{
    delete carList;
    carList = new CarSelecter;
    const long m = makerList->getCursor();
    if (!carDB || m < 0 || size_t(m) >= carDB->makers.size())
        return;
    const sCarMaker& maker = carDB->makers[size_t(m)];
    char label[160];
    for (const cCarData& car : maker.cars) {
        std::snprintf(label, sizeof label, "%s [%s]", car.name.c_str(), car.prefix.c_str());
        // Disabled cars stay in the list because the cursor doubles as the index into maker.cars;
        // leaving one out would shift the cars after it.
        carList->addItem(label, nullptr, !car.isDisabled());
    }
    carList->selectFirstEnable();
    const long c = carList->getCursor();
    requestLoadResource(m, c, 2);
    requestLoadResource(m, car_select::getNextCarIndex(maker, c), 1);
    requestLoadResource(m, car_select::getPreviousCarIndex(maker, c), 0);
}

void seqCarSelect::tickCarStep(uint32_t keys, int32_t now)
{
    cVeloEntryPack* entry = pack();
    if (stateCount++ == 0) {
        if (entry) {
            entry->setHeadLineName(14, false);
            entry->startCar();
            entry->setCar(static_cast<unsigned long>(carList->getCursor()));
        }
        guide.show(1, 1);
        limit.start(now, kCAR_MS, kRINGS);
    }
    const bool up = (keys & cUi::KEY_UP) != 0, down = (keys & cUi::KEY_DOWN) != 0;
    // UP wins when both keys arrive together, so the list and the pack take the same single step.
    if (up || down) {
        up ? carList->prev() : carList->next();
        if (entry)
            up ? entry->decCar() : entry->incCar();
        // The colours belong to the car just left. While the list is null, updatePreview sets no
        // colour and plates use colour 0.
        delete colorList;
        colorList = nullptr;
        cues.play("SE:CURSOR_MOVE");
    }
    if (currentCar() != tickCar && carDB) {
        const long m = makerList->getCursor(), c = carList->getCursor();
        const sCarMaker& maker = carDB->makers[size_t(m)];
        requestLoadResource(m, c, 2);
        requestLoadResource(m, car_select::getNextCarIndex(maker, c), 1);
        requestLoadResource(m, car_select::getPreviousCarIndex(maker, c), 0);
    }
    if (!decided(keys, now))
        return;
    // The order from here matters. The colour list comes first because the plate reads its cursor,
    // and copying the default spec replaces the whole spec, so the car number and the plate are
    // written after it.
    decidedCar = currentCar();
    cues.play("SE:KETTEI_NORM");
    if (entry) {
        entry->decideCar();
        entry->setCarId(decidedCar);
    }
    buildColorList();
    if (const cCarData* car = carDB ? carDB->getCar(uint16_t(decidedCar)) : nullptr)
        if (car->defaultSpec)
            spec = *car->defaultSpec;
    spec.carId = uint16_t(decidedCar);
    getNumberPlateInfo(spec.carId, &spec.plate);
    changeState(STATE_COLOR);
}

// Like the cars, a colour with flag value 2 is added disabled instead of skipped, because finish
// stores the cursor as bodyColor. An unknown car gives an empty list.
void seqCarSelect::buildColorList()
{
    delete colorList;
    colorList = new ColorSelecter;
    const cCarData* car = carDB ? carDB->getCar(uint16_t(decidedCar)) : nullptr;
    if (!car)
        return;
    for (const cCarColor& colour : car->colors)
        colorList->addItem(colour.name.c_str(), nullptr, (colour.flags & 2) == 0);
}

void seqCarSelect::tickColor(uint32_t keys, int32_t now)
{
    cVeloEntryPack* entry = pack();
    if (stateCount++ == 0) {
        if (entry) {
            entry->setHeadLineName(15, false);
            entry->startColor();
        }
        guide.show(1, 2);
        limit.start(now, kCOLOR_MS, kRINGS);
    }
    const long before = colorList->getCursor();
    if (keys & cUi::KEY_UP) {
        colorList->prev();
        if (entry)
            entry->decColor();
        cues.play("SE:CURSOR_MOVE");
    }
    if (keys & cUi::KEY_DOWN) {
        colorList->next();
        if (entry)
            entry->incColor();
        cues.play("SE:CURSOR_MOVE");
    }
    // With a card the plate is made from the colour too, so it follows the cursor. Without one it
    // holds random numbers, and making it again would change them on each move.
    if (colorList->getCursor() != before && hasCard())
        getNumberPlateInfo(spec.carId, &spec.plate);
    if (!decided(keys, now))
        return;
    if (entry)
        entry->endColor();
    cues.play("SE:KETTEI_NORM");
    if (hasCard())
        makePlate();
    changeState(STATE_MISSION);
}

// Makes the card holder's plate from the area and colour cursors and the garage counter; both
// callers reach it only with a card in use. If there is no player, the code is random and the
// counter 0.
void seqCarSelect::makePlate()
{
    const cPlayer* player = sessionPlayer();
    const long colour = colorList ? colorList->getCursor() : 0;
    const long counter = player ? long(player->data.garage.counter) : 0;
    const unsigned long code = player ? player->data.cardId : static_cast<unsigned long>(random());
    spec.plate.create(firstArea() + areaList->getCursor(), code, spec.carId, colour, counter);
}

void seqCarSelect::tickMission(uint32_t keys, int32_t now)
{
    cVeloEntryPack* entry = pack();
    if (stateCount++ == 0) {
        missionList->setCursor(0);
        if (entry) {
            entry->setHeadLineName(16, false);
            entry->startMission();
        }
        guide.show(1, 3);
        limit.start(now, kMISSION_MS, kRINGS);
    }
    const bool up = (keys & cUi::KEY_UP) != 0, down = (keys & cUi::KEY_DOWN) != 0;
    if (up || down) {
        up ? missionList->prev() : missionList->next();
        // One call serves both directions, as the list holds just the two gearbox entries.
        if (entry)
            entry->changeMission();
        cues.play("SE:CURSOR_MOVE");
    }
    if (!decided(keys, now))
        return;
    if (entry)
        entry->endMission();
    cues.play("SE:KETTEI_NORM");
    limit.stop();
    // Only this branch enters STATE_NUMBER, so the step and its first waiting time are set here
    // for tickNumber to start from.
    if (japaneseCardHolder()) {
        areaList->setCursor(0);
        numberStep = 0;
        numberTime = now + 500;
        changeState(STATE_NUMBER);
        return;
    }
    guide.show(3, 3);
    if (entry)
        entry->setHeadLineName(9, false);
    changeState(STATE_DECIDED);
}

// Works in steps: 0 waits, 1 lets the player choose the area, 2 confirms, and 3 holds for 500 ms
// before STATE_DECIDED. With a single area there is nothing to choose, so 0 goes straight to 2.
void seqCarSelect::tickNumber(uint32_t keys, int32_t now)
{
    cVeloEntryPack* entry = pack();
    if (stateCount++ == 0) {
        if (entry)
            entry->setHeadLineName(17, false);
        guide.show(1, 4);
        if (singleArea) {
            limit.stop();
            // Replaces the 500 ms set by tickMission, so a single area stays on show for a full
            // second before it is confirmed.
            numberTime = now + 1000;
        } else {
            limit.start(now, kNUMBER_MS, kRINGS);
        }
    }
    switch (numberStep) {
    case 0:
        if (now >= numberTime)
            numberStep = singleArea ? 2 : 1;
        break;
    case 1: {
        const long before = areaList->getCursor();
        if (keys & cUi::KEY_UP)
            areaList->prev();
        if (keys & cUi::KEY_DOWN)
            areaList->next();
        if (areaList->getCursor() != before) {
            makePlate();
            cues.play("SE:CURSOR_MOVE");
        }
        if (decided(keys, now))
            numberStep = 2;
        break;
    }
    case 2:
        cues.play("SE:KETTEI_NORM");
        guide.show(3, 4);
        limit.stop();
        numberTime = now + 500;
        // Leaving step 2 in the same tick keeps its sound and guide change from repeating.
        numberStep = 3;
        break;
    case 3:
        if (now >= numberTime) {
            if (entry)
                entry->setHeadLineName(9, false);
            changeState(STATE_DECIDED);
        }
        break;
    default:
        break;
    }
}

// Completes the spec from the cursors, stores it in the garage and ends the sequence. The lists
// must still exist here, as a missing one counts as entry 0.
void seqCarSelect::finish()
{
    cUi::lightPatternMask[0] = cUi::lightPatternMask[1] = 0;
    const long gearbox = missionList ? missionList->getCursor() : 0;
    // Bit 15 of tuning holds the gearbox, set for manual, and the other bits are kept: 0x0012
    // becomes 0x8012 with manual.
    spec.tuning = uint16_t((spec.tuning & 0x7FFF) | (gearbox ? 0x8000 : 0));
    spec.bodyColor = uint16_t(colorList ? colorList->getCursor() : 0);
    if (spec.carId == cCarSpec::kEMPTY_CAR) {
        decidedCar = currentCar();
        spec.carId = uint16_t(decidedCar);
    }
    if (cPlayer* player = sessionPlayer()) {
        cGarage& garage = player->data.garage;
        const long added = garage.add(&spec, true);
        // Counted up before it is stored, so a car added at counter 4 gets value 5. The counter
        // has 16 bits and goes from 65535 back to 0.
        garage.counter = uint16_t(garage.counter + 1);
        if (cCarSpec* car = garage.getCar(added))
            car->value = garage.counter;
        // hasCard is true only with a session, so the instance needs no test of its own.
        if (hasCard())
            cGameSession::_pInstance->setRecordUpdateNeeded(true);
        // A negative slot from add selects slot 0, and the upper limit keeps currentCar within the
        // garage.
        garage.currentCar = int16_t(added < 0 ? 0 : std::min<long>(added, cGarage::kNUM_SLOTS - 1));
    }
    playCarRevByCarSelection(spec.carId, &cues);
    result = int32_t(purpose);
    kill();
}

// log may be null; the cue is then only returned, not played.
const char* seqCarSelect::playCarRevByCarSelection(long car, select_io::CueLog* log)
{
    const char* cue = car_select::revCue(car);
    if (log)
        log->play(cue);
    return cue;
}

// With a card and a player the plate comes from the player's ID, the car, the colour and the
// counter. Otherwise it is a rental plate with random numbers, different from call to call.
void seqCarSelect::getNumberPlateInfo(uint16_t car, cNumberPlate* plate)
{
    if (!plate)
        return;
    const cPlayer* player = sessionPlayer();
    if (hasCard() && player) {
        const long colour = colorList ? colorList->getCursor() : 0;
        plate->create(firstArea() + (areaList ? areaList->getCursor() : 0),
                      const_cast<cPlayer*>(player)->getCharaID(), car, colour,
                      long(player->data.garage.counter));
        return;
    }
    // r1 is 0 to 8. r2 is 0 to 99998, and the 1 added below makes the serial 1 to 99999, so it is
    // never 0.
    const long r1 = long(random() % 9), r2 = long(random() % 99999);
    const char* area = cNumberPlateData::getAreaName(firstArea());
    plate->set(area ? area : "", cNumberPlate::makeSmallNumber(car, r1), kRENTAL_KANA, r2 + 1);
}

// Indexes outside the car database are ignored, so callers may pass what an empty list or maker
// gives them.
void seqCarSelect::requestLoadResource(long maker, long car, long loadPriority)
{
    if (!carDB || maker < 0 || size_t(maker) >= carDB->makers.size() || car < 0
        || size_t(car) >= carDB->makers[size_t(maker)].cars.size())
        return;
    // preloads keeps the latest requests and drops the oldest first. It is filled even without a
    // selector.
    if (preloads.size() >= kKEEP_REQUESTS)
        preloads.erase(preloads.begin());
    const uint16_t id = uint16_t(maker * 256 + car);
    preloads.emplace_back(id, loadPriority);
    if (!selector)
        return;
    cCarSpec request;
    request.init();
    request.plate = spec.plate;
    request.carId = id;
    request.bodyColor = 0;
    const cCarData* record = carDB->getCar(id);
    // The first parts set's list when the set is one of the car's own (id bits 9 to 15 set).
    if (record && !record->partsSets.empty() && (record->partsSets[0].id & 0xFE00) == 0xFE00) {
        std::copy(std::begin(record->partsSets[0].list), std::end(record->partsSets[0].list),
                  request.parts);
        // The copied list may fill its slots to the end, so the last one is forced to the end
        // mark.
        request.parts[cCarSpec::kLIST_SLOTS - 1] = cCarSpec::kLIST_END;
    }
    if (record && record->defaultSpec)
        request.carFlag = record->defaultSpec->carFlag;
    getNumberPlateInfo(id, &request.plate);
    // A negative priority is raised to 0 first, since the cast to unsigned would turn it into a
    // huge one.
    selector->requestLoadResource(id, static_cast<unsigned long>(std::max(loadPriority, 0L)),
                                  &request);
}

void seqCarSelect::onUpdate(void*)
{
    ++frames;
    updatePreview();
    timeLeft.show(limit, select_io::now());
}

void seqCarSelect::updatePreview()
{
    // This and the tests below compare states by number, so the enumerators must stay in the order
    // of the steps.
    if (!selector || state < STATE_MAKER || state > STATE_DECIDED)
        return;
    selector->pumpRequest();
    const long car = currentCar();
    // Negative until there is a car list; during the maker choice only the load requests and the
    // rotation go on.
    if (car >= 0) {
        const uint16_t key = uint16_t(car);
        if (state >= STATE_COLOR && state <= STATE_NUMBER)
            selector->pumpColorChanger(key, key);
        if (state >= STATE_CAR && state <= STATE_NUMBER)
            selector->pumpCarChanger(key, key);
        if (colorList) {
            const long colour = colorList->getCursor();
            selector->setColor(key, static_cast<unsigned long>(colour));
            // Passed on only when the colour differs from the last one shown, not on each update.
            if (colour != shownColor && hasCard())
                selector->setNumberPlate(&spec.plate);
            shownColor = colour;
        }
    }
    _sSerial::_sMatrix34 placement;
    // 0.6 degrees per update, converted to radians, so 600 updates make one full turn.
    placement.setRotationY(float(frames) * 0.6f * 3.14159265f / 180.0f);
    selector->update(placement, state == STATE_MAKER || state == STATE_CAR);
}

void seqCarSelect::onDraw(void*)
{
    if (selector && state >= STATE_MAKER && state <= STATE_DECIDED)
        selector->draw();
}

// Does nothing until a car list exists. A car without a default spec leaves the texts as they
// were, and the previous drive system goes into the rule together with the new flags.
void seqCarSelect::setCarDriveSystem()
{
    if (!makerList || !carList)
        return;
    shownCar = currentCar();
    const cCarData* car = carDB ? carDB->getCar(uint16_t(shownCar)) : nullptr;
    if (!car || !car->defaultSpec)
        return;
    const uint32_t flags = car->defaultSpec->carFlag;
    driveSystem = car_select::driveSystem(flags, driveSystem);
    if (cVeloEntryPack* entry = pack()) {
        entry->setSpeedSystem(car_select::speedText(flags));
        entry->setDriveSystem(car_select::driveText(driveSystem));
    }
}

// The pointers are cleared so that a second call deletes nothing and currentCar gives -1
// afterwards.
void seqCarSelect::deleteLists()
{
    delete carList;
    delete colorList;
    delete makerList;
    delete missionList;
    delete areaList;
    carList = nullptr;
    colorList = nullptr;
    makerList = nullptr;
    missionList = nullptr;
    areaList = nullptr;
}

void seqCarSelect::onExit(void*)
{
    guide.release();
    deleteLists();
    limit.stop();
    timeLeft.release();
    if (dialogTemplate) {
        dialogTemplate->destroy();
        dialogTemplate = nullptr;
    }
    if (selector) {
        // The rendering configuration is reset through the selector, so this has to come before it
        // is destroyed.
        selector->resetRenderingConfig();
        selector->destroy();
        delete selector;
        selector = nullptr;
    }
    if (cVeloEntryPack* entry = pack())
        entry->destroyCarSelector();
}
