/*
 * Drives the player's garage as a state machine: pick a car to play, or ask for a new one, paying
 * coins and giving up an old car where needed. onTick feeds keys and clock to step, whose tick
 * helpers return the state to go to, while onUpdate and onDraw show the car under the cursor on a
 * turning stand. The list, rebuilt by initCarSelect, is the shared centre: its items point
 * straight into the garage's slots, and a null item is the new-car entry. A scrap is only noted
 * during the dialogue and carried out in the last state, after any payment, so calling it off
 * leaves the garage whole. The result is 0 for a chosen car and 1 for a new one.
 */
#include "seq/select/seqGarage.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "cabinet/cCredit.h"
#include "cabinet/cSystem.h"
#include "cabinet/cUi.h"
#include "carmodel/selector/cCarSelector.h"
#include "carmodel/spec/cGarage.h"
#include "engine/scene/scene/sSceneManager.h"
#include "player/cGameSession.h"
#include "player/cPlayer.h"
#include "player/database/cCarDB.h"
#include "render/cRenderer.h"
#include "render/objects/cModelObject.h"
#include "seq/select/seqCarSelect.h"
#include "ui/layout/cVeloDB.h"
#include "ui/layout/cVeloManager.h"
#include "ui/screens/ScreenEffects.h"
#include "ui/layout/cVeloPackManager.h"
#include "ui/screens/cVeloBackGround.h"
#include "ui/screens/cVeloEntryPack.h"
#include "ui/screens/cVeloMessageDialog.h"
#include "ui/screens/rscDialogMessages.h"

namespace garage_view {

// Level 0 or below gives NORM, level 3 gives STEP-3. The buffer fits the largest int32_t exactly:
// five characters, ten digits and the terminator make 16.
std::string stepText(int32_t level)
{
    if (level <= 0)
        return "NORM";
    char text[16];
    std::snprintf(text, sizeof text, "STEP-%1d", int(level));
    return text;
}

// Tabs 5 to 11 map to icons 0 to 6, so tab 8 gives 3; tabs 2 and 4 take the two icons after that
// run's neighbour, 8 and 9. Other tabs give 255, which differs from the 15 that detailOf puts in
// unused rows.
int32_t partIcon(int32_t type)
{
    switch (type) {
    case 2:
        return 8;
    case 4:
        return 9;
    case 5:
    case 6:
    case 7:
    case 8:
    case 9:
    case 10:
    case 11:
        return type - 5;
    default:
        return 255;
    }
}

// Fills as much as its inputs allow. Without a car all texts are a single space; with a car but no
// database record the tuning and battle figures are filled and the parts stay blank; the part list
// needs both.
sDetail detailOf(const cCarSpec* car, const cCarData* record, bool japanese)
{
    sDetail d;
    std::fill(std::begin(d.partIcons), std::end(d.partIcons), 15);
    for (std::string& name : d.partNames)
        name = " ";
    if (!car) {
        for (std::string& t : d.tuning)
            t = " ";
        d.record = d.winRate = " ";
        return d;
    }
    // The shop's tuning menu order: engine, intake and exhaust, suspension, body, electronics.
    const cCarSpec::LEVEL order[5] = {cCarSpec::ENGINE, cCarSpec::EXHAUST, cCarSpec::FOOTWORK,
                                      cCarSpec::BODY, cCarSpec::ELECTRICAL};
    for (int i = 0; i < 5; ++i)
        d.tuning[i] = stepText(car->getLevel(order[i]));
    char text[160];
    // Losses are not stored but derived: 8 battles with 6 wins show 2 losses and a rate of 75.0000
    // %. A car without battles shows 0.0000 %, which also avoids dividing by zero.
    const int battles = car->vsCount, wins = car->vsWin;
    if (japanese)
        std::snprintf(text, sizeof text,
                      "\x81\x40%10d\x90\xed\x81\x40%10d\x8f\x9f\x81\x40%10d\x94\x73", battles, wins,
                      battles - wins);
    else
        std::snprintf(text, sizeof text,
                      "\x81\x40$x[6]%10dBattles$x\x81\x40$x[6]%10dWins$x\x81\x40$x[6]%10dLoses$x",
                      battles, wins, battles - wins);
    d.record = text;
    const double rate = battles > 0 ? double(wins) / double(battles) * 100.0 : 0.0;
    std::snprintf(text, sizeof text, "\x81\x40\x81\x40%8.4f %%", rate);
    d.winRate = text;
    if (!record)
        return d;
    // Walks the fitted parts in slot order until the end mark or until the rows are full. A part
    // with no shop offer, or one on tab 12 or 17, is skipped without using up a row, so the shown
    // rows have no gaps.
    for (int slot = 0; slot < cCarSpec::kLIST_SLOTS && d.partRows < sDetail::kPART_ROWS; ++slot) {
        const uint16_t id = car->parts[slot];
        if (cCarSpec::isListEnd(id))
            break;
        const auto offer = std::find_if(record->shopOffers.begin(), record->shopOffers.end(),
                                        [id](const cCarPartsShop& o) { return o.partId == id; });
        if (offer == record->shopOffers.end() || offer->shopTab == 12 || offer->shopTab == 17)
            continue;
        const auto part = std::find_if(record->parts.begin(), record->parts.end(),
                                       [id](const cCarParts& p) { return p.id == id; });
        // A part that has an offer but no entry in the parts table still takes its row, with its
        // icon and a blank name.
        d.partNames[d.partRows] = part != record->parts.end() ? part->name : " ";
        d.partIcons[d.partRows] = partIcon(offer->shopTab);
        ++d.partRows;
    }
    return d;
}

} // namespace garage_view

namespace {

constexpr uint32_t kGARAGE_DECIDE = cUi::KEY_START | cUi::KEY_GAS;

cVeloEntryPack* garagePack()
{
    cVeloPackManager* packs = cVeloPackManager::get();
    return packs ? packs->getEntryPack() : nullptr;
}

// Both backgrounds in the garage's look (true) or their default one.
void garageBackgrounds(bool garage)
{
    cVeloEntryPack* entry = garagePack();
    if (!entry)
        return;
    for (cVeloBackGround* back : {entry->background, entry->secondBackground}) {
        if (!back)
            continue;
        if (garage)
            back->setGarageMode();
        else
            back->setDefault();
    }
}

} // namespace

seqGarage::~seqGarage()
{
    releaseSelector();
    delete list;
    delete yesNo;
}

// Called from onExit and again from the destructor, so the pointers are nulled after deletion and
// a second call finds nothing to do. The rendering configuration set in onCreate is reset while
// the selector still exists.
void seqGarage::releaseSelector()
{
    destroyEffect(carView);
    if (garageModel) {
        garageModel->destroy();
        delete garageModel;
        garageModel = nullptr;
    }
    if (!selector)
        return;
    selector->resetRenderingConfig();
    selector->destroy();
    delete selector;
    selector = nullptr;
}

void seqGarage::onUpdate(void*)
{
    if (!selector || !list || !carView)
        return;
    // The states in which a car may stand on the turntable. In the others, such as coin payment or
    // the closing scrap, the car fades out, as it does on the new-car row, where cursorCar is
    // null.
    static const int32_t kSHOWN[] = {
        kOPEN,         kMENU,          kMENU_WAIT,       kCAR_SELECT,   kSCRAP_COIN_CLOSE,
        kREJECT_SHOWN, kREJECT_CLOSED, kQUERY_OPEN,      kQUERY_WAIT,   kQUERY,
        kQUERY_CLOSED, kSCRAP_LIST,    kSCRAP_LIST_WAIT, kSCRAP_SELECT, kBACK,
        kBACK_WAIT};
    const bool shown = std::find(std::begin(kSHOWN), std::end(kSHOWN), state) != std::end(kSHOWN);
    selector->pumpRequest();
    if (shown && cursorCar()) {
        // The key is the list row, the same number createCarList used when it requested the load.
        // Changing one side alone would bring up another car's model.
        const uint16_t key = uint16_t(list->getCursor());
        selector->pumpCarChanger(key, key);
    } else {
        selector->fadeout();
    }
    const _sSerial::_sMatrix34& place = carView->modelMatrix;
    selector->update(place, true);
    if (garageModel) {
        // The room takes the stand's matrix and is then lowered along the second axis, so it
        // follows the stand wherever the layout places it.
        _sSerial::_sMatrix34& world = garageModel->getWorldMatrix();
        world = place;
        world.m[1][3] -= kGARAGE_FLOOR_DROP;
    }
}

void seqGarage::onDraw(void*)
{
    // Relies on the numeric order of the states: load and open come first, and nothing is drawn
    // until the list has been built.
    if (selector && state > kOPEN)
        selector->draw();
    if (garageModel && state > kOPEN)
        drawGarageModel();
    // The coin count beside the payment and the messages around it.
    const bool paying = (state >= kCOIN_START && state <= kCOIN_CLOSE)
                        || (state >= kSCRAP_COIN_START && state <= kREJECT_CLOSED);
    // Both tests above are ranges of state numbers, so a state inserted within them would show the
    // coin count as well.
    if (paying)
        if (cCredit* handler = creditHandler())
            handler->displayCreditInfo(static_cast<unsigned long>(uint32_t(select_io::now())), true);
    timeLeft.showSeconds(secondsShown, warningSeconds);
}

void seqGarage::drawGarageModel()
{
    garageModel->m_ulSceneManagerID = cRenderer::kSCENE_MANAGER_FRAME;
    garageModel->draw(nullptr);
    // While the stand fades one car out, the outgoing car is drawn into the blended frame (9),
    // which is laid over the main one: the room goes there too, or the blend would show the
    // old car on the cleared background and the room would flash dark at every car change.
    const _sSceneManager* blended = _sSceneManager::get(cRenderer::kSCENE_MANAGER_FRAME_BLENDED);
    // The second pass happens only while the blended frame is accepting packets, which is when a
    // car change is being blended. Afterwards the manager id goes back to the main frame.
    if (!blended || !blended->isBeginPacketList())
        return;
    garageModel->m_ulSceneManagerID = cRenderer::kSCENE_MANAGER_FRAME_BLENDED;
    garageModel->draw(nullptr);
    garageModel->m_ulSceneManagerID = cRenderer::kSCENE_MANAGER_FRAME;
}

// Looks the cursor's car up afresh at each call, so it must follow any cursor move or list
// rebuild. On the new-car row it sends blanks and the no-car picture, clearing the previous car's
// data.
void seqGarage::fillDetails()
{
    const cCarSpec* car = cursorCar();
    detail = garage_view::detailOf(car, carDB && car ? carDB->getCar(car->carId) : nullptr,
                                   select_io::japanese());
    cVeloGarage::sDetails shown;
    for (int i = 0; i < 5; ++i)
        shown.tuning[i] = detail.tuning[i];
    shown.record = detail.record;
    shown.winRate = detail.winRate;
    // Copies by the screen's row count, so the detail arrays must hold at least that many rows.
    for (int row = 0; row < cVeloGarage::kPART_ROWS; ++row) {
        shown.partNames[row] = detail.partNames[row];
        shown.partIcons[row] = detail.partIcons[row];
    }
    screens.setDetails(shown);
    const cCarData* record = carDB && car ? carDB->getCar(car->carId) : nullptr;
    screens.setBanner(car ? select_io::carPicture(carDB, car->carId) : cVeloGarage::kNO_CAR_PATTERN,
                      record ? record->name.c_str() : " ");
}

// Turns the list into menu rows. The new-car entry has no car data and is left out of the rows; it
// is passed as a flag together with whether there is room. As it stands last in the list, row
// numbers and the list cursor still agree.
void seqGarage::makeVelotraGarageMenu()
{
    fillDetails();
    cVeloGarage::sRow rows[cVeloGarage::kCAR_ROWS];
    int32_t cars = 0;
    for (long i = 0; list && i < list->getSize() && cars < cVeloGarage::kCAR_ROWS; ++i) {
        const cCarSpec* car = list->getItem(i)->data;
        if (!car)
            continue;
        cVeloGarage::sRow& row = rows[cars++];
        row.namePlate = select_io::carPicture(carDB, car->carId);
        row.mission = car->isManual() ? 5 : 4;
        const cCarData* record = carDB ? carDB->getCar(car->carId) : nullptr;
        // A missing record or a colour number beyond the table leaves the row with its picture and
        // gearbox and the default colours; the test keeps the lookup below in range.
        if (!record || car->bodyColor >= record->colors.size())
            continue;
        // The chip bytes are split into three colours: bytes 0 to 2, 8 to 10 and 4 to 7. Flag bit
        // 4 marks two-tone paint, and bit 2 picks which of two marks stands before the colour
        // name.
        const cCarColor& c = record->colors[car->bodyColor];
        row.twoTone = (c.flags & 4) != 0;
        std::copy(c.chip, c.chip + 3, row.first);
        std::copy(c.chip + 8, c.chip + 11, row.second);
        std::copy(c.chip + 4, c.chip + 8, row.third);
        row.colour = std::string((c.flags & 2) ? "\x81\x9b" : "\x81\x9c") + c.name;
    }
    screens.drawMenu(rows, cars, newEntryPresent, room, int32_t(list ? list->getCursor() : 0));
}

void seqGarage::openDialog(const sDialogMsg& message)
{
    cVeloManager* layouts = cVeloManager::get();
    cVeloMessageDialog* dialog = layouts ? layouts->messageDialog : nullptr;
    if (!dialog)
        return;
    dialog->set(message);
    dialog->start();
    dialogOpen = true;
}

void seqGarage::closeDialog()
{
    if (!dialogOpen)
        return;
    dialogOpen = false;
    if (cVeloManager* layouts = cVeloManager::get())
        if (layouts->messageDialog)
            layouts->messageDialog->end();
}

// No dialog counts as closed, so the states that wait for it cannot hang when no layout manager
// runs.
bool seqGarage::dialogClosed() const
{
    cVeloManager* layouts = cVeloManager::get();
    const cVeloMessageDialog* dialog = layouts ? layouts->messageDialog : nullptr;
    return !dialog || dialog->isEnd();
}

void seqGarage::makeName()
{
    setName("Garage");
}

// A handler set on the sequence takes precedence over the cabinet's own. The result may be null,
// which the callers treat as nothing to pay.
cCredit* seqGarage::creditHandler() const
{
    if (credit)
        return credit;
    cSystem* machine = cSystem::_pInstance;
    return machine ? machine->getCredit() : nullptr;
}

void seqGarage::onCreate(void*)
{
    if (!carDB)
        carDB = cCarDB::_pInstance;
    cGameSession* session = cGameSession::_pInstance;
    cPlayer* player = session ? session->getPlayer() : nullptr;
    // Points into the player's own data and is not owned here. It stays null without a session or
    // player, and the list then has no cars, just the new-car entry.
    garage = player ? &player->data.garage : nullptr;
    deadline = coinsSeen = 0;
    timeLimit = kLIST_MS;
    secondsShown = 30;
    offerNewCar = true;
    scrapMode = 0;
    timeLeft.create();
    warningSeconds = kWARNINGS;
    // The garage's room stands where the backdrop's decoration and first background were.
    if (cVeloEntryPack* entry = garagePack()) {
        showEffect(entry->decoration, false);
        showEffect(entry->background, false);
    }
    // The stand needs the renderer only; the screens' layouts come on their own.
    if (cRenderer::_pInstance) {
        selector = new cCarSelector;
        selector->initialize(4, 3, false, "Selector");
        selector->setRenderingConfig();
    }
    if (!carView) {
        carView = new cVeloDB;
        carView->initialize(0);
    }
    carView->display = 1;
    changeState(kLOAD);
}

// Null has two meanings: an empty list or the new-car row. Otherwise the pointer lies inside the
// garage's slot array, so subtracting the array's start gives the slot number.
cCarSpec* seqGarage::cursorCar() const
{
    if (!list || list->getSize() == 0)
        return nullptr;
    return const_cast<GarageSelecter*>(list)->getCurrent()->data;
}

void seqGarage::createCarList()
{
    delete list;
    list = new GarageSelecter;
    const long count = garage ? std::min<long>(garage->carCount, cGarage::kNUM_SLOTS) : 0;
    const long selected = garage ? garage->currentCar : 0;
    const bool japanese = select_io::japanese();
    char text[160];
    // The cars in slot order. A scrapped car leaves its slot free (slots are not moved), so the
    // list index and the slot differ after a scrap; the selected slot is mapped to its row.
    long selectedRow = -1;
    // Example: with cars in slots 0 and 2 and slot 2 current, the rows are 0 and 1 and selectedRow
    // becomes 1. The loop stops once the counted cars are found or the slots run out.
    for (long at = 0, listed = 0; at < cGarage::kNUM_SLOTS && listed < count; ++at) {
        cCarSpec* car = &garage->cars[at];
        if (car->isEmpty())
            continue;
        const cCarData* record = carDB ? carDB->getCar(car->carId) : nullptr;
        std::snprintf(text, sizeof text, " %c %s [%s]", at == selected ? '*' : ' ',
                      record ? record->name.c_str() : "", record ? record->prefix.c_str() : "");
        if (at == selected)
            selectedRow = listed;
        list->addItem(text, car, true);
        ++listed;
    }
    const long cars = list->getSize();
    newEntryPresent = false;
    if (offerNewCar) {
        // Up to two cars leave room for another. With three, the same entry instead leads to
        // scrapping one first, and its text says so.
        room = cars <= 2;
        const char* offer =
            room ? (japanese ? "\x90\x56\x8b\x4b\x82\xc9\x8d\x77\x93\xfc" : "Purchase New Car")
                 : (japanese ? "\x94\x70\x8a\xfc\x82\xb5\x82\xc4\x90\x56\x8b\x4b"
                               "\x82\xc9\x8d\x77\x93\xfc"
                             : "Scrap Car and Purchase New One");
        std::snprintf(text, sizeof text, "   %s", offer);
        list->addItem(text, nullptr, true);
        newEntryPresent = true;
    }
    // If the current slot is empty, its number is used as a row and clamped: slot 2 with two cars
    // left gives row 1. The garage's current car is then set to that row's slot, so it does not
    // keep naming an empty one. With no cars the cursor rests on row 0, the new-car entry.
    const long row = selectedRow >= 0 ? selectedRow : selected;
    const long cursor = cars > 0 ? std::clamp<long>(row, 0, cars - 1) : 0;
    if (garage && cars > 0)
        garage->currentCar = int16_t(list->getItem(cursor)->data - garage->cars);
    list->setCursor(cursor);
    // The cars nearest the cursor load first.
    if (selector)
        for (long i = 0; i < cars; ++i)
            selector->requestLoadResource(uint16_t(i),
                                          static_cast<unsigned long>(std::labs(cursor - i)),
                                          list->getItem(i)->data);
}

// Starts a fresh list round: time, warnings, list and headline. It must run before
// makeVelotraGarageMenu, which reads the list. timeLimit is shortened or lengthened elsewhere by
// whoever sends the player back here.
void seqGarage::initCarSelect(int32_t now)
{
    deadline = now + timeLimit;
    warnings = kWARNINGS;
    warningSeconds = kWARNINGS;
    createCarList();
    headTitle = scrapMode ? 11 : 10;
    if (cVeloPackManager* packs = cVeloPackManager::get())
        if (cVeloEntryPack* entry = packs->getEntryPack())
            entry->setHeadLineName(headTitle, false);
}

void seqGarage::onTick(void*)
{
    step(select_io::trigger(), select_io::now());
}

// With stepWait set it also starts the common delay, which gives the screens time to move before
// the next state acts.
void seqGarage::goTo(int32_t target, int32_t now, bool stepWait)
{
    if (stepWait)
        stepDeadline = now + kSTEP_MS;
    changeState(target);
}

// UP wins when both keys arrive together. True means the cursor really moved, and the callers
// redraw the menu only then.
bool seqGarage::moveCursor(uint32_t keys)
{
    if (!list || list->getSize() < 2)
        return false;
    const long before = list->getCursor();
    if (keys & cUi::KEY_UP)
        list->prev();
    else if (keys & cUi::KEY_DOWN)
        list->next();
    if (list->getCursor() == before)
        return false;
    cues.play("SE:CURSOR_MOVE");
    return true;
}

void seqGarage::countDown(int32_t now)
{
    // Whole seconds are cut off, so 5999 ms shows 5, and a passed deadline shows 0.
    secondsShown = deadline > now ? (deadline - now) / 1000 : 0;
    // Rings once for each second left: with warnings at 3 it rings at 3000 ms or less and drops to
    // 2, so the next ring waits for 2000 ms. After the ring at zero the count is -1 and the cue
    // stays silent until it is set anew.
    if (warnings >= 0 && deadline - now <= warnings * 1000) {
        --warnings;
        cues.play("SE:TIME_ALEAT_LIGHT");
    }
}

// Nothing is charged without a credit handler, in free play, at a zero price, or when the garage
// is empty, so a player with no cars can get one without paying.
bool seqGarage::freePurchase()
{
    cCredit* handler = creditHandler();
    const bool empty = !garage || garage->carCount == 0;
    return !handler || handler->isFreePlay()
           || handler->getCoinCost(false, cCredit::CREDIT_MODE_CAR) == 0 || empty;
}

void seqGarage::step(uint32_t keys, int32_t now)
{
    // Taken once before the switch, so a delay started by goTo in this tick is first tested in the
    // next one.
    const bool waited = now >= stepDeadline;
    switch (state) {
    case kLOAD:
        screens.initialize();
        garageBackgrounds(true);
        if (cVeloEntryPack* entry = garagePack()) {
            showEffect(entry->decoration, false);
            showEffect(entry->background, true);
        }
        if (selector && !garageModel) {
            garageModel = new cModelObject;
            // A room that fails to load is dropped and the sequence goes on without it; the other
            // methods test the pointer.
            if (!garageModel->load(s_szResourceFileName_GarageModel, nullptr, nullptr)) {
                delete garageModel;
                garageModel = nullptr;
            }
        }
        exitCode = -1;
        room = true;
        carToScrap = next = -1;
        changeState(kOPEN);
        break;
    // Also the way back from a refused scrap, a payment that timed out and a cancelled list, so
    // all that a new round needs is set here again.
    case kOPEN:
        screens.setMenuLook(cVeloGarage::LOOK_OPEN);
        screens.setBannerLook(0);
        guide.show(0, 8);
        initCarSelect(now);
        cUi::lightPatternMask[0] = 0x83;
        cUi::restartLightPattern();
        changeState(kMENU);
        break;
    case kMENU:
        makeVelotraGarageMenu();
        goTo(kMENU_WAIT, now, true);
        break;
    case kMENU_WAIT:
    case kSCRAP_WAIT:
    case kSCRAP_LIST_WAIT:
    case kBACK_WAIT:
        if (waited)
            changeState(state == kMENU_WAIT         ? kCAR_SELECT
                        : state == kSCRAP_WAIT      ? kSCRAP
                        : state == kSCRAP_LIST_WAIT ? kSCRAP_SELECT
                                                    : kOPEN);
        break;
    case kCAR_SELECT: {
        const int32_t to = tickCarSelect(keys, now, state);
        if (to != state) {
            cUi::lightPatternMask[0] = cUi::lightPatternMask[1] = 0;
            changeState(to);
        }
        break;
    }
    case kCOIN_START:
    case kSCRAP_COIN_START:
        if (cCredit* handler = creditHandler()) {
            // While this mode is set the cabinet's credit is asked about a car purchase. Both ends
            // of the payment set it back, and onExit does so if the sequence stops in between.
            handler->_nCreditMode = cCredit::CREDIT_MODE_CAR;
            coinsNeeded = handler->getCoinCost(false, cCredit::CREDIT_MODE_CAR);
            coinsSeen = handler->getCoins();
        }
        deadline = now + kCOIN_MS;
        screens.openCoins(coinsNeeded);
        // Each payment is a run of three states, start, wait and close, shared by the plain and
        // the scrap purchase. Adding one moves along the run, so their order in the enum must
        // hold.
        changeState(state + 1);
        break;
    case kCOIN_WAIT:
    case kSCRAP_COIN_WAIT: {
        const int32_t to = tickWaitForCoin(keys, now, state);
        screens.showCoins(coinsNeeded);
        if (to != state) {
            // The decision is kept while the coin window closes, and the close state then goes to
            // it.
            next = to;
            screens.closeCoins(coinsNeeded);
            goTo(state + 1, now, true);
        }
        break;
    }
    case kCOIN_CLOSE:
        if (!waited)
            break;
        screens.hideCoins();
        changeState(next);
        break;
    case kSCRAP_COIN_CLOSE:
        if (!waited)
            break;
        screens.hideCoins();
        if (next == kOPEN) {
            // No purchase: the scrap is called off too, and the player is told so.
            screens.setBannerLook(0);
            // The timeout rebuilt the list and put the cursor on the current car, so the details
            // must be read again.
            fillDetails();
            openDialog(rscDialogMessages::discardreject());
            stepDeadline = now + kREJECT_MS;
            changeState(kREJECT_SHOWN);
        } else {
            changeState(next);
        }
        break;
    case kREJECT_SHOWN:
        if (!waited)
            break;
        closeDialog();
        changeState(kREJECT_CLOSED);
        break;
    case kREJECT_CLOSED:
    case kQUERY_CLOSED:
        // The dialog must be fully closed before moving on, because the next state may open it
        // again with another message, as the scrapped notice does after a yes.
        if (dialogClosed())
            changeState(next);
        break;
    case kCAR_CHOSEN:
        // The slot of the chosen car (the list skips free slots).
        if (garage)
            if (const cCarSpec* car = cursorCar())
                garage->currentCar = int16_t(car - garage->cars);
        exitCode = 0;
        changeState(kCLOSE);
        break;
    case kQUERY_OPEN:
        screens.setMenuLook(cVeloGarage::LOOK_QUERY);
        makeVelotraGarageMenu();
        screens.markScrapRow(int32_t(list ? list->getCursor() : 0));
        delete yesNo;
        yesNo = new DisposeSelecter;
        yesNo->addItem("yes", nullptr, true);
        yesNo->addItem("no", nullptr, true);
        // The answer starts on no, in the list and in the dialog alike, so a hasty press does not
        // give up a car.
        yesNo->setCursor(1);
        openDialog(rscDialogMessages::reject());
        if (cVeloManager* layouts = cVeloManager::get())
            if (layouts->messageDialog)
                layouts->messageDialog->setNo();
        cUi::lightPatternMask[0] = 0xC080;
        cUi::restartLightPattern();
        goTo(kQUERY_WAIT, now, true);
        break;
    case kQUERY_WAIT:
        if (waited) {
            // The answer time starts after the opening wait, so the player gets all of it; keys
            // pressed during the wait are ignored.
            deadline = now + kQUERY_MS;
            warnings = kWARNINGS;
            changeState(kQUERY);
        }
        break;
    case kQUERY: {
        const int32_t to = tickQueryDisposal(keys, now, state);
        if (to != state) {
            cUi::lightPatternMask[0] = cUi::lightPatternMask[1] = 0;
            closeDialog();
            delete yesNo;
            yesNo = nullptr;
            // The answer waits in next until the dialog has closed. The selecter is deleted here
            // and made anew if the question is asked again.
            next = to;
            changeState(kQUERY_CLOSED);
        }
        break;
    }
    // Announces the scrap, though the car is still in the garage. The notice's time was set when
    // yes was chosen, so the opening wait is part of it.
    case kSCRAP_SHOWN:
        screens.setMenuLook(cVeloGarage::LOOK_SCRAPPED);
        screens.setBannerLook(3);
        makeVelotraGarageMenu();
        openDialog(rscDialogMessages::rejected());
        goTo(kSCRAP_WAIT, now, true);
        break;
    case kSCRAP: {
        const int32_t to = tickDisposeCar(now, state);
        if (to != state) {
            closeDialog();
            changeState(to);
        }
        break;
    }
    case kSCRAP_LIST:
        guide.show(1, 9);
        // With scrapMode set and the new-car offer off, this builds a list of cars alone, under
        // the scrap headline.
        initCarSelect(now);
        screens.setMenuLook(cVeloGarage::LOOK_SCRAP_LIST);
        makeVelotraGarageMenu();
        cUi::lightPatternMask[0] = 0x83;
        cUi::restartLightPattern();
        goTo(kSCRAP_LIST_WAIT, now, true);
        break;
    case kSCRAP_SELECT: {
        const int32_t to = tickCarSelectDispose(keys, now, state);
        if (to != state) {
            cUi::lightPatternMask[0] = cUi::lightPatternMask[1] = 0;
            changeState(to);
        }
        break;
    }
    case kBACK:
        screens.setMenuLook(cVeloGarage::LOOK_SCRAP_LIST);
        makeVelotraGarageMenu();
        goTo(kBACK_WAIT, now, true);
        break;
    case kCLOSE:
        guide.show(3, carToScrap >= 0 ? 9 : 8);
        // After a scrap the menu keeps its present look; the normal closing look is for a plain
        // choice or purchase.
        if (carToScrap < 0) {
            screens.setMenuLook(cVeloGarage::LOOK_CLOSE);
            screens.setBannerLook(3);
        }
        makeVelotraGarageMenu();
        goTo(kEND, now, true);
        break;
    case kEND:
        if (!waited)
            break;
        if (exitCode >= 0)
            result = exitCode;
        // The garage changes here and nowhere earlier. It must happen before onExit deletes the
        // list that carToScrap indexes.
        if (carToScrap >= 0 && garage && list) {
            // The list index names the slot of the car it was built from.
            const cCarSpec* car = list->getItem(carToScrap)->data;
            if (car)
                garage->dispose(long(car - garage->cars));
        }
        kill();
        break;
    default:
        break;
    }
}

// Keys move the cursor before the decision is tested, so a move and START in one tick decide the
// new row. Time running out decides the row under the cursor just as a press would.
int32_t seqGarage::tickCarSelect(uint32_t keys, int32_t now, int32_t current)
{
    if (moveCursor(keys))
        makeVelotraGarageMenu();
    fillDetails();
    countDown(now);
    if (!(keys & kGARAGE_DECIDE) && now < deadline)
        return current;
    if (const cCarSpec* car = cursorCar()) {
        seqCarSelect::playCarRevByCarSelection(car->carId, &cues);
        return kCAR_CHOSEN;
    }
    cues.play("SE:KETTEI_NORM");
    if (!room) {
        scrapMode = 1;
        // Nothing after onCreate turns the offer on again, so a player who backs out of scrapping
        // returns to a list of owned cars and has to choose one of them.
        offerNewCar = false;
        return kSCRAP_LIST;
    }
    if (freePurchase()) {
        if (cCredit* handler = creditHandler())
            handler->_nCreditMode = cCredit::CREDIT_MODE_NONE;
        exitCode = 1;
        return kCLOSE;
    }
    // Applies if the payment is not completed: the list then opens with the retry time instead of
    // the first one.
    timeLimit = kRETRY_LIST_MS;
    warningSeconds = 10;
    return kCOIN_START;
}

int32_t seqGarage::tickWaitForCoin(uint32_t keys, int32_t now, int32_t current)
{
    cCredit* handler = creditHandler();
    countDown(now);
    if (now >= deadline) {
        if (handler)
            handler->_nCreditMode = cCredit::CREDIT_MODE_NONE;
        offerNewCar = false;
        scrapMode = 0;
        initCarSelect(now);
        // The list was just rebuilt, so a row noted from the old one must not reach the final
        // disposal.
        carToScrap = -1;
        return kOPEN;
    }
    if (handler && handler->isEnough()) {
        coinsNeeded = 0;
        handler->_nCreditMode = cCredit::CREDIT_MODE_NONE;
        exitCode = 1;
        return kCLOSE;
    }
    const int32_t coins = handler ? handler->getCoins() : 0;
    // A further coin moves the deadline to a set time from now, so a player who is still paying is
    // not cut off. Comparing with the last count makes a coin act once.
    if (coins > coinsSeen)
        deadline = now + kCOIN_MORE_MS;
    coinsSeen = coins;
    coinsNeeded = handler ? handler->getCoinCost(true, cCredit::CREDIT_MODE_CAR) : 0;
    // START or the view button takes time off the wait, letting a player who will not pay give up
    // sooner; the expiry is noticed in the next tick.
    if (keys & (cUi::KEY_START | cUi::KEY_VIEW_CHANGE))
        deadline -= kCOIN_PRESS_MS;
    return current;
}

int32_t seqGarage::tickQueryDisposal(uint32_t keys, int32_t now, int32_t current)
{
    countDown(now);
    // Silence counts as a refusal, not as the answer under the cursor, so a car is never scrapped
    // without a press.
    if (now >= deadline) {
        cues.play("SE:CANCEL");
        offerNewCar = false;
        scrapMode = 0;
        return kBACK;
    }
    const long before = yesNo->getCursor();
    if (keys & cUi::KEY_LEFT_SELECT)
        yesNo->prevStop();
    if (keys & cUi::KEY_RIGHT_SELECT)
        yesNo->nextStop();
    if (yesNo->getCursor() != before) {
        cues.play("SE:CURSOR_MOVE");
        if (cVeloManager* layouts = cVeloManager::get())
            if (cVeloMessageDialog* dialog = layouts->messageDialog) {
                if (yesNo->getCursor() == 0)
                    dialog->setYes();
                else
                    dialog->setNo();
            }
    }
    if (!(keys & kGARAGE_DECIDE))
        return current;
    if (yesNo->getCursor() == 1) {
        cues.play("SE:CANCEL");
        scrapMode = 0;
        return kOPEN;
    }
    // Sets how long the scrapped notice stays; tickDisposeCar watches this same deadline.
    deadline = now + kSCRAP_MS;
    cues.play("SE:KETTEI_NORM");
    return kSCRAP_SHOWN;
}

int32_t seqGarage::tickDisposeCar(int32_t now, int32_t current)
{
    countDown(now);
    if (now < deadline)
        return current;
    // Stores the list row, not the slot, so the list must stay as it is until kEND turns the row
    // into a slot. Where nothing is to be paid the purchase is settled at once, otherwise the
    // coins decide.
    carToScrap = int32_t(list ? list->getCursor() : -1);
    if (freePurchase()) {
        exitCode = 1;
        return kCLOSE;
    }
    return kSCRAP_COIN_START;
}

int32_t seqGarage::tickCarSelectDispose(uint32_t keys, int32_t now, int32_t current)
{
    if (moveCursor(keys))
        makeVelotraGarageMenu();
    countDown(now);
    // Unlike in tickCarSelect, the end of time cancels instead of choosing the row, since the
    // choice here would cost the player a car.
    if (now >= deadline) {
        scrapMode = 0;
        offerNewCar = false;
        cues.play("SE:CANCEL");
        return kBACK;
    }
    if (!(keys & kGARAGE_DECIDE))
        return current;
    cues.play("SE:KETTEI_NORM");
    return kQUERY_OPEN;
}

void seqGarage::onExit(void*)
{
    garageBackgrounds(false);
    releaseSelector();
    closeDialog();
    screens.destroy();
    timeLeft.release();
    guide.release();
    // Resets the credit mode only if it is still the car purchase, so a mode set for something
    // else is left as it is.
    if (cCredit* handler = creditHandler())
        if (handler->_nCreditMode == cCredit::CREDIT_MODE_CAR)
            handler->_nCreditMode = cCredit::CREDIT_MODE_NONE;
    delete list;
    list = nullptr;
    delete yesNo;
    yesNo = nullptr;
}
