/*
 * Runs the shop visit as a state machine. The tick decides whether the shop opens, loads, builds
 * the menu and watches the time limit; the update handles keys, draws the rows and moves the
 * dialog on from question to result to closing. Trying a part works on the parts manager's test
 * list, but trying a colour writes to the car itself, so savedColor is kept to undo it. Buying
 * charges the record's points and makes the change permanent. On exit whatever was only tried is
 * dropped before the stock is written back to the record.
 */
#include "seq/shop/seqCustomShop.h"

#include <algorithm>
#include <cstring>

#include "cabinet/cUi.h"
#include "carmodel/spec/cCarSpec.h"
#include "carmodel/spec/cPartsStocker.h"
#include "player/cGameSession.h"
#include "player/cPlayer.h"
#include "player/database/cCarDB.h"
#include "render/cRenderer.h"
#include "render/objects/cResourceStorage.h"
#include "seq/SeqAppHooks.h"
#include "ui/layout/cVeloManager.h"
#include "ui/layout/cVeloPackManager.h"
#include "ui/screens/cVeloShopPack.h"

namespace {

// The shift keys are crossed: KEY_SHIFT_DOWN moves the cursor up and KEY_SHIFT_UP moves it down.
constexpr uint32_t kSHOP_UP = cUi::KEY_UP | cUi::KEY_SHIFT_DOWN;
constexpr uint32_t kSHOP_DOWN = cUi::KEY_DOWN | cUi::KEY_SHIFT_UP;
constexpr uint32_t kSHOP_DECIDE = cUi::KEY_START | cUi::KEY_GAS;

int32_t countListed(const uint16_t* list, int slots)
{
    int32_t n = 0;
    // Looks at every slot and does not stop at the first end mark, so ids after a gap are counted
    // too.
    for (int i = 0; i < slots; ++i)
        n += list[i] < cCarSpec::kLIST_END ? 1 : 0;
    return n;
}

} // namespace

seqCustomShop::seqCustomShop() = default;

seqCustomShop::~seqCustomShop()
{
    // onExit calls this as well, so destroyPreview has to stand a second call.
    destroyPreview();
}

void seqCustomShop::makeName()
{
    setName("CustomShop");
}

cVeloShopPack* seqCustomShop::pack() const
{
    // Null while there is no pack manager. Callers ask again each time and skip the drawing, so
    // the shop's logic runs on without a screen.
    cVeloPackManager* packs = cVeloPackManager::get();
    return packs ? packs->getShopScreenPack() : nullptr;
}

int32_t seqCustomShop::points() const
{
    // Without a record there are no points, so nothing with a price can be bought.
    return record ? record->points : 0;
}

void seqCustomShop::setPoints(int32_t value)
{
    if (record)
        record->points = std::clamp(value, 0, shop::kPOINTS_MAX);
}

void seqCustomShop::onCreate(void*)
{
    // A database that was set beforehand is kept.
    if (!carDB)
        carDB = cCarDB::_pInstance;
    seqAppSetPhaseMode(kPHASE_MODE);
    heading = kSTART_HEADING;
    countDown = shop::PointCountDown{};
    menuCursor = 0;
    soundRequest = SOUND_NONE;
    dialogState = DIALOG_NONE;
    // Stays false until the shop is known to open; onExit does nothing while it is false.
    shopRunning = false;
    menu.clear();
    partsRows.clear();
    tuningRows.clear();
    colorRows.clear();
    list.clear();
    changeState(STATE_ENTRY);
}

bool seqCustomShop::tickEvalSequenceExec()
{
    cGameSession* session = cGameSession::_pInstance;
    cPlayer* player = session ? session->getPlayer() : nullptr;
    record = player ? &player->data : nullptr;
    // The counter is left alone when the shop does not open, so the count towards the next visit
    // is kept.
    if (!record || !shop::shopRuns(record->raceCounter, noShop)) {
        shopRunning = false;
        return false;
    }
    record->raceCounter = 0;
    record->limitPoints();
    shopRunning = true;
    // Needs the record, so it comes after the null check above.
    increaseShopExecMode();
    return shopRunning;
}

void seqCustomShop::increaseShopExecMode()
{
    cGarage& garage = record->garage;
    const cCarSpec* selected = garage.getCar(garage.currentCar);
    // With no current car the car counts as not tuned, and no window kind is skipped.
    const bool tuned = selected && shop::fullyTuned(*selected);
    execMode = shop::nextExecMode(record->shopExecMode, tuned);
    // Saved when the shop opens and not when it closes, so the next visit moves on to another
    // window even if nothing is bought.
    record->shopExecMode = uint8_t(execMode);
}

void seqCustomShop::onTick(void*)
{
    tick(select_io::now());
}

void seqCustomShop::tick(int32_t now)
{
    switch (state) {
    case STATE_ENTRY:
        // A shop that is not due goes straight to its end, before any loading screen or music is
        // started.
        if (!tickEvalSequenceExec()) {
            changeState(STATE_END);
            break;
        }
        if (cVeloManager* layouts = cVeloManager::get())
            layouts->startLoadingScreen(true);
        cues.music("SONG:RESULT01");
        changeState(STATE_SETUP);
        break;
    case STATE_SETUP:
        tickInitialize();
        // The load state normally stops the loading screen. When setup leaves shopRunning false
        // that state is skipped, so the screen is stopped here.
        if (!shopRunning)
            if (cVeloManager* layouts = cVeloManager::get())
                layouts->stopLoadingScreen();
        changeState(shopRunning ? STATE_LOAD : STATE_END);
        break;
    case STATE_LOAD:
        // Loads a slice of at most the budget per tick and comes back, so that frames keep
        // running.
        if (storage && !storage->isCompletedLoad()) {
            storage->updateLoadingState(kLOAD_BUDGET_MS);
            break;
        }
        // Asked only once everything is loaded, and again on each tick until it succeeds.
        if (storage && !storage->completeDependency())
            break;
        if (cVeloManager* layouts = cVeloManager::get())
            layouts->stopLoadingScreen();
        reloadCar(true);
        if (cVeloShopPack* p = pack())
            p->initialize();
        changeState(STATE_OPEN);
        break;
    case STATE_OPEN: {
        // Must come before createMenu and the rows, which read the offers from this record. car is
        // used without a check, so setup has to have found one.
        carRecord = carDB ? carDB->getCar(car->carId) : nullptr;
        window = shop::windowOf(execMode);
        menu = shop::createMenu(window, carRecord, *car, stockMode, select_io::japanese());
        if (cVeloShopPack* p = pack())
            p->startBasic(window, 0);
        // The menu has at least its exit entry, so front is valid. A heading of -1 means a slow
        // spin and is no angle to start from, so the start heading takes its place.
        heading = shop::categoryInfo(menu.front().category).heading;
        if (heading < 0.0f)
            heading = kSTART_HEADING;
        if (cVeloShopPack* p = pack()) {
            p->setMenuCursor(0, menu.front().mode == shop::MODE_EXIT);
            p->evalTuningIcon(menu.front().category, false, false);
        }
        // Fills the first entry's rows and previews the first of them.
        reloadSubMenuData(true);
        // The time limit starts here, so loading does not use any of it up.
        shopDeadline = now + kSHOP_MS;
        warnings = kWARNINGS;
        setLamps(kLAMPS_BROWSE);
        changeState(window == SUBMENU_TUNING ? STATE_TUNING : STATE_PARTS);
        break;
    }
    case STATE_PARTS:
    case STATE_BODY_COLOR:
    case STATE_TRANSMISSION: {
        // These three states only mirror the selected entry and are matched to it on each tick.
        // The tuning window has no case here and keeps its one state.
        const shop::sMenuComposite* entry = selectedEntry();
        const int32_t mode = entry ? entry->mode : shop::MODE_EXIT;
        if (mode == shop::MODE_PARTS || mode == shop::MODE_EXIT)
            changeState(STATE_PARTS);
        else if (mode == shop::MODE_BODY_COLOR)
            changeState(STATE_BODY_COLOR);
        else if (mode == shop::MODE_TRANSMISSION)
            changeState(STATE_TRANSMISSION);
        break;
    }
    case STATE_END:
        kill();
        return;
    default:
        break;
    }
    // The clock below runs only once the shop is open for browsing.
    if (state <= STATE_OPEN || !shopRunning)
        return;
    if (now >= shopDeadline) {
        // Time up interrupts browsing or an open question, which is then not bought. A purchase
        // already made shows its result first; if that leads back to browsing, the next tick lands
        // here.
        if (dialogState == DIALOG_NONE || dialogState == DIALOG_QUESTION) {
            setLamps(0);
            const shop::sMenuComposite* entry = selectedEntry();
            if (cVeloShopPack* p = pack())
                p->setupDialog(SETUP_EXIT, entry ? entry->mode : shop::MODE_EXIT, nullptr, nullptr);
            dialogState = DIALOG_TIME_UP;
            dialogDeadline = now + kCLOSING_MS;
            // A colour that was only being tried is taken off the car again.
            restoreColor();
            if (cRenderer* renderer = cRenderer::_pInstance)
                renderer->setEnableDrawPartsWindow(false);
        }
        secondsShown = 0;
    } else {
        // Whole seconds, cut off: 1999 ms left shows 1.
        secondsShown = (shopDeadline - now) / 1000;
    }
    if (cVeloShopPack* p = pack())
        p->dispExpireTime(secondsShown);
    // One cue per second near the end: with warnings at 5 it sounds once 5000 ms or less are left,
    // then waits for 4000. The last one falls at 0.
    if (warnings >= 0 && shopDeadline - now <= warnings * 1000) {
        --warnings;
        cues.play("SE:TIME_ALEAT_LIGHT");
    }
}

const shop::sMenuComposite* seqCustomShop::selectedEntry() const
{
    // The result points into menu and is invalid once the menu is rebuilt or cleared.
    if (menuCursor < 0 || size_t(menuCursor) >= menu.size())
        return nullptr;
    return &menu[size_t(menuCursor)];
}

void seqCustomShop::request(int32_t sound)
{
    // The first request in an update wins: moving and deciding together plays the move cue.
    if (soundRequest == SOUND_NONE)
        soundRequest = sound;
}

void seqCustomShop::playRequest()
{
    // Indexed by the sound number, so the order must match the SOUND values; the null first entry
    // stands for no sound.
    static const char* const kCUES[] = {nullptr, "SE:CURSOR_MOVE", "SE:CANCEL", "SE:KETTEI_NORM",
                                        "SE:PARTS_EQUIPPING"};
    if (soundRequest > SOUND_NONE && soundRequest <= SOUND_EQUIP)
        cues.play(kCUES[soundRequest]);
    soundRequest = SOUND_NONE;
}

void seqCustomShop::setLamps(uint32_t mask)
{
    cUi::lightPatternMask[0] = mask;
    cUi::lightPatternMask[1] = 0;
}

void seqCustomShop::restoreColor()
{
    if (car && car->bodyColor != savedColor) {
        // The repaint is only marked here, and only if the colour really differs, so calling this
        // repeatedly costs nothing.
        car->bodyColor = savedColor;
        colorLoad = COLOR_PAINT;
    }
}

void seqCustomShop::storeEquipped()
{
    if (!car)
        return;
    // Drops the part being tried first; otherwise the copy below would put it on the car without
    // payment.
    parts.resetTestPartsList();
    std::memcpy(car->parts, parts.dispList, sizeof car->parts);
    // The last slot is forced to the end mark, so a full list still ends.
    car->parts[cCarSpec::kLIST_SLOTS - 1] = cCarSpec::kLIST_END;
}

void seqCustomShop::reloadSubMenuData(bool reset)
{
    // Called with reset when an entry is opened: the cursor returns to the top and the first row
    // is previewed. After a purchase it is called without reset, which renews the rows but leaves
    // the cursor and window in place.
    const shop::sMenuComposite* entry = selectedEntry();
    if (!entry || !car)
        return;
    if (reset)
        list.clear();
    int32_t count = 0;
    switch (entry->mode) {
    case shop::MODE_PARTS:
        partsRows = shop::partsRows(carRecord, *car, entry->category);
        count = int32_t(partsRows.size());
        break;
    case shop::MODE_TUNING:
        tuningRows = shop::tuningRows(carRecord, entry->category);
        count = int32_t(tuningRows.size());
        break;
    case shop::MODE_BODY_COLOR:
        colorRows = shop::colorRows(carRecord);
        count = int32_t(colorRows.size());
        // Takes a tried part off again before the rebuild, so colours are judged on the car as
        // equipped.
        parts.resetTestPartsList();
        reloadCar(false);
        break;
    case shop::MODE_TRANSMISSION:
        // Automatic and manual are two fixed rows with no row list behind them, which is why the
        // preview is skipped for them below.
        count = 2;
        resetTmpCarModel();
        break;
    default:
        resetTmpCarModel();
        break;
    }
    if (reset) {
        list.reset(count);
        if (entry->mode == shop::MODE_TRANSMISSION) {
            list.bottom = list.last = 1;
            list.cursorRow = list.selected = 0;
        }
        if (count > 0 && entry->mode != shop::MODE_TRANSMISSION)
            previewRow();
    }
}

void seqCustomShop::previewRow()
{
    const shop::sMenuComposite* entry = selectedEntry();
    // The size checks below are still needed, as an empty list also leaves selected at 0.
    if (!entry || list.selected < 0)
        return;
    const size_t row = size_t(list.selected);
    switch (entry->mode) {
    case shop::MODE_PARTS:
        if (row < partsRows.size()) {
            // False only tries the part; buy passes true to fit it.
            parts.changeEquipParts(partsRows[row].partId, false, stockMode);
            reloadCar(false);
        }
        break;
    case shop::MODE_TUNING:
        if (row < tuningRows.size()) {
            const sTuningDetail& t = tuningRows[row];
            reloadTuningModel(t);
            // A step without a part shows the car as equipped, not the last part tried.
            if (t.partId == 0xFFFF)
                parts.resetTestPartsList();
            else
                parts.changeEquipParts(t.partId, false, stockMode);
            reloadCar(false);
        }
        break;
    case shop::MODE_BODY_COLOR:
        if (row < colorRows.size() && car) {
            // Written straight to the car, so each way out that does not buy must go through
            // restoreColor.
            car->bodyColor = colorRows[row].colorIndex;
            colorLoad = COLOR_PAINT;
        }
        break;
    default:
        break;
    }
}

void seqCustomShop::onUpdate(void*)
{
    // Relies on the browsing states lying side by side in the enum, from STATE_PARTS to
    // STATE_TRANSMISSION.
    if (state < STATE_PARTS || state > STATE_TRANSMISSION)
        return;
    update(select_io::trigger(), select_io::now());
}

void seqCustomShop::update(uint32_t keys, int32_t now)
{
    // With a menu present and the cursor kept inside it, the entry fetched below is not null, and
    // the code after it does not check.
    if (!car || menu.empty())
        return;
    // Rows can be changed only while no dialog is open. Left and right are passed on regardless,
    // because they also choose the answer to a question.
    if (dialogState == DIALOG_NONE) {
        if (keys & kSHOP_UP)
            onKeyUpDown(false);
        if (keys & kSHOP_DOWN)
            onKeyUpDown(true);
    }
    if (keys & cUi::KEY_LEFT_SELECT)
        onKeyLeftRight(false);
    if (keys & cUi::KEY_RIGHT_SELECT)
        onKeyLeftRight(true);
    // Handled after the movement keys, so a decision in the same update applies to the row or
    // entry just reached.
    if (keys & kSHOP_DECIDE)
        onKeyDecide(now);
    // Fetched after the keys, which may have moved to another entry.
    const shop::sMenuComposite* entry = selectedEntry();
    // The car turns and its rebuild and repaint go on in every window, so that no preview is
    // left half done when the entry changes.
    updateCarModel();
    delayCarColorLoad();
    delayModelLoad();
    if (entry->mode == shop::MODE_TUNING)
        updateTuningModel();
    if (cVeloShopPack* p = pack()) {
        if (entry->mode == shop::MODE_BODY_COLOR)
            p->setMenuTitleTextBodyColor();
        else if (entry->mode != shop::MODE_EXIT)
            p->setMenuTitleTextOther();
        const bool shown = dialogState == DIALOG_RESULT;
        const int32_t have = points();
        switch (entry->mode) {
        case shop::MODE_PARTS:
            p->resetSubMenuData_Parts();
            // The window's rows from its top; the pack has kROWS of them.
            for (long j = 0; j < cVeloShopPack::kROWS && size_t(list.top + j) < partsRows.size();
                 ++j) {
                const sPartsDetail& row = partsRows[size_t(list.top + j)];
                p->setSubMenuData_Parts(j, &row, have < row.price, j == list.cursorRow, shown);
            }
            break;
        case shop::MODE_TUNING:
            p->resetSubMenuData_Tuning();
            for (long j = 0; j < cVeloShopPack::kROWS && size_t(list.top + j) < tuningRows.size();
                 ++j) {
                const sTuningDetail& row = tuningRows[size_t(list.top + j)];
                // At level 2, steps 1 and 2 are owned, step 3 is open if the points cover it, and
                // step 4 is marked as not available.
                const bool owned = shop::tuningLevel(*car, row.index) >= row.step;
                p->setSubMenuData_Tuning(j, &row, owned,
                                         !owned && !shop::tuningAllowed(*car, row, have),
                                         j == list.cursorRow, shown);
            }
            break;
        case shop::MODE_BODY_COLOR:
            p->resetSubMenuData_BodyColor();
            for (size_t j = 0; j < colorRows.size() && j < 16; ++j)
                p->setSubMenuData_BodyColor(long(j), &colorRows[j], j == savedColor,
                                            have < colorRows[j].price, long(j) == list.cursorRow,
                                            shown);
            break;
        case shop::MODE_TRANSMISSION:
            p->resetSubMenuData_Transmission();
            for (long j = 0; j < 2; ++j)
                p->setSubMenuData_Transmission(
                    j, shop::kTRANSMISSION_PRICE, (j == 1) == car->isManual(),
                    have < shop::kTRANSMISSION_PRICE, j == list.cursorRow, shown);
            break;
        default:
            break;
        }
        p->resetMenuName();
        // Leaves out the last entry, EXIT, which the pack is told about through setMenuCursor.
        for (size_t i = 0; i + 1 < menu.size(); ++i)
            p->setMenuName(long(i), menu[i].name, menu[i].second);
        p->setListCursor(list.cursorRow);
        // Shows the running count and not the record's points, which drop to the new value at the
        // moment of purchase.
        p->dispPoint(countDown.shown(have, now));
    }
    // Asked for on each update during the second in which the points run down.
    if (countDown.running(now))
        cues.play("SE:TIME_EXTEND_COUNTER");
    tickDialog(now);
    // Comes last, so a request made by any key handler is heard in the same update.
    playRequest();
}

void seqCustomShop::onKeyUpDown(bool down)
{
    const shop::sMenuComposite* entry = selectedEntry();
    // EXIT and empty lists have no rows to move through, so the key stays silent.
    if (!entry || entry->mode == shop::MODE_EXIT || list.last < 0)
        return;
    down ? list.down() : list.up();
    previewRow();
    request(SOUND_MOVE);
}

void seqCustomShop::onKeyLeftRight(bool right)
{
    const shop::sMenuComposite* entry = selectedEntry();
    if (entry && entry->mode == shop::MODE_BODY_COLOR)
        restoreColor();
    if (dialogState == DIALOG_QUESTION) {
        const bool before = yesSelected;
        // Left is yes and right is no. Pressing towards the answer already chosen makes no sound.
        yesSelected = !right;
        if (cVeloShopPack* p = pack())
            p->dispDialog(right ? DISP_NO : DISP_YES, 0);
        if (yesSelected != before)
            request(SOUND_MOVE);
        return;
    }
    // While a result or closing message is up, the entry cannot change.
    if (dialogState != DIALOG_NONE)
        return;
    const int32_t count = int32_t(menu.size());
    // Taken before the cursor moves, as the icon call below needs the category being left.
    const int32_t leftCategory = entry ? entry->category : 0;
    // Wraps both ways; with 4 entries, left from 0 gives (0 + 4 - 1) % 4 = 3, the exit entry.
    menuCursor = right ? (menuCursor + 1) % count : (menuCursor + count - 1) % count;
    const shop::sMenuComposite* now = selectedEntry();
    const bool exit = now->mode == shop::MODE_EXIT;
    setLamps(exit ? kLAMPS_EXIT : kLAMPS_BROWSE);
    cUi::restartLightPattern();
    if (cVeloShopPack* p = pack()) {
        p->setMenuCursor(menuCursor, exit);
        p->evalTuningIcon(now->category,
                          leftCategory == 15 || leftCategory == 16 || leftCategory == 18,
                          leftCategory == 15 || leftCategory == 16);
    }
    reloadSubMenuData(true);
    request(SOUND_MOVE);
}

void seqCustomShop::onKeyDecide(int32_t now)
{
    // Ignored in the other dialog states, so a further press while the result is shown cannot buy
    // twice.
    if (dialogState == DIALOG_NONE)
        decideBrowsing(now);
    else if (dialogState == DIALOG_QUESTION)
        decideQuestion(now);
}

void seqCustomShop::decideBrowsing(int32_t now)
{
    const shop::sMenuComposite* entry = selectedEntry();
    if (!entry)
        return;
    // Leaving needs no question; the closing message starts at once.
    if (entry->mode == shop::MODE_EXIT) {
        request(SOUND_DECIDE);
        setLamps(0);
        if (cVeloShopPack* p = pack())
            p->setupDialog(SETUP_EXIT_WIDE, entry->mode, nullptr, nullptr);
        openClosing(now);
        return;
    }
    const size_t row = size_t(std::max(list.selected, 0));
    const int32_t have = points();
    const bool userSticker = record && record->teamSticker.hasLayout();
    bool allowed = false;
    question = 0;
    switch (entry->mode) {
    case shop::MODE_PARTS:
        allowed = row < partsRows.size() && shop::partAllowed(have, partsRows[row], userSticker);
        if (allowed && stockMode) {
            // A trial run, made to learn which parts the purchase would displace into the stock.
            // The list is emptied after counting, so the trial's parts do not remain for buy to
            // add.
            parts.changeEquipParts(partsRows[row].partId, false, true);
            const int32_t displaced =
                countListed(parts.stockList, cCarPartsChangeManager::kSTOCK_SLOTS);
            // With 44 parts in stock and 2 displaced, 46 is over the limit of 45 and the overflow
            // question is asked.
            question = shop::questionKind(true, stocker ? stocker->count : 0, displaced);
            std::fill(std::begin(parts.stockList), std::end(parts.stockList), cCarSpec::kLIST_END);
        }
        break;
    case shop::MODE_TUNING:
        allowed = row < tuningRows.size() && shop::tuningAllowed(*car, tuningRows[row], have);
        break;
    case shop::MODE_BODY_COLOR:
        allowed = row < colorRows.size() && shop::colorAllowed(savedColor, colorRows[row], have);
        break;
    case shop::MODE_TRANSMISSION:
        allowed = shop::transmissionAllowed(*car, int32_t(row), have);
        break;
    default:
        break;
    }
    // A refused row only sounds the cancel cue; no dialog opens and the preview stays.
    if (!allowed) {
        request(SOUND_CANCEL);
        return;
    }
    dialogState = DIALOG_QUESTION;
    // Yes is chosen beforehand, so a second press of the decide key buys.
    yesSelected = true;
    request(SOUND_DECIDE);
    setLamps(kLAMPS_EXIT);
    if (cVeloShopPack* p = pack())
        p->setupDialog(question, entry->mode, nullptr, nullptr);
}

void seqCustomShop::decideQuestion(int32_t now)
{
    if (cVeloShopPack* p = pack())
        p->dispDialog(DISP_CLOSE, 0);
    const shop::sMenuComposite* entry = selectedEntry();
    // No returns to the same row with its preview still shown.
    if (!yesSelected) {
        request(SOUND_CANCEL);
        dialogState = DIALOG_NONE;
        setLamps(entry && entry->mode == shop::MODE_EXIT ? kLAMPS_EXIT : kLAMPS_BROWSE);
        return;
    }
    setLamps(0);
    buy(now);
    request(SOUND_EQUIP);
    // The same update goes on to tickDialog, which opens the result dialog with the text buy has
    // just set.
    dialogState = DIALOG_BOUGHT;
}

void seqCustomShop::buy(int32_t now)
{
    const shop::sMenuComposite* entry = selectedEntry();
    const size_t row = size_t(std::max(list.selected, 0));
    const bool japanese = select_io::japanese();
    // Read once before anything is charged; the lambda takes the price off this value.
    const int32_t have = points();
    // One price: the row's price is the one checked and the one charged; what the points do not
    // cover is not fitted.
    const auto charge = [&](int32_t price) {
        setPoints(shop::takePoints(have, price));
        countDown.start(price, now);
    };
    switch (entry->mode) {
    case shop::MODE_PARTS: {
        if (row >= partsRows.size() || have < partsRows[row].price)
            break;
        const sPartsDetail& item = partsRows[row];
        // Fits the part for good. In stock mode the parts it displaces are collected in
        // parts.stockList.
        parts.changeEquipParts(item.partId, true, stockMode);
        charge(item.price);
        storeEquipped();
        reloadCar(false);
        // Cleared first, so that a note from an earlier purchase does not show up with this one.
        lastStockResult = 0;
        if (stockMode && stocker) {
            // Holds the displaced parts and not the new one. One slot is kept free for the end
            // mark that closes the list.
            uint16_t bought[cCarSpec::kLIST_SLOTS];
            int n = 0;
            for (uint16_t id : parts.stockList)
                if (id < cCarSpec::kLIST_END && n < cCarSpec::kLIST_SLOTS - 1)
                    bought[n++] = id;
            bought[n] = cCarSpec::kLIST_END;
            lastStockResult = stocker->addParts(car->carId, bought);
        }
        // Emptied once handed over, so the next purchase does not add the same parts again.
        std::fill(std::begin(parts.stockList), std::end(parts.stockList), cCarSpec::kLIST_END);
        resultText = shop::partsResult(item.name, japanese);
        break;
    }
    case shop::MODE_TUNING: {
        if (row >= tuningRows.size() || have < tuningRows[row].price)
            break;
        // 0xFFFF below marks a step without a part: it raises the level but leaves the equipment
        // alone.
        const sTuningDetail item = tuningRows[row];
        reloadTuningModel(item);
        charge(item.price);
        if (item.partId != 0xFFFF) {
            parts.changeEquipParts(item.partId, true, stockMode);
            storeEquipped();
            reloadCar(false);
        }
        // Raises the level, which makes this row count as owned and opens the next step.
        shop::applyTuning(*car, item);
        resultText = shop::replaceName(item.message, item.name);
        break;
    }
    case shop::MODE_BODY_COLOR: {
        if (row >= colorRows.size() || have < colorRows[row].price)
            break;
        const sBodyColorDetail& item = colorRows[row];
        // From here on restoreColor returns to the new colour, so leaving the entry does not undo
        // the purchase.
        savedColor = item.colorIndex;
        car->bodyColor = item.colorIndex;
        charge(item.price);
        reloadCar(false);
        resultText = shop::colorResult(item.name, japanese);
        break;
    }
    case shop::MODE_TRANSMISSION:
        if (have < shop::kTRANSMISSION_PRICE)
            break;
        charge(shop::kTRANSMISSION_PRICE);
        // Bit 15 holds the transmission type and the low 15 bits the five tuning levels, which
        // stay: 0x0028 becomes 0x8028 for manual.
        car->tuning = uint16_t((car->tuning & 0x7FFF) | (row == 1 ? 0x8000 : 0));
        resultText = shop::transmissionResult(int32_t(row), japanese);
        break;
    default:
        break;
    }
    // Must be last: it rebuilds the row lists that the item references above point into.
    reloadSubMenuData(false);
}

void seqCustomShop::openClosing(int32_t now)
{
    dialogState = DIALOG_CLOSING;
    dialogDeadline = now + kCLOSING_MS;
    // Below zero, so the time warnings stay silent while the shop closes.
    warnings = -100;
}

void seqCustomShop::tickDialog(int32_t now)
{
    cVeloShopPack* p = pack();
    const shop::sMenuComposite* entry = selectedEntry();
    switch (dialogState) {
    case DIALOG_QUESTION:
        if (p)
            p->dispDialog(DISP_ANSWER, 0);
        break;
    case DIALOG_BOUGHT:
        setLamps(0);
        if (p) {
            // Only a parts purchase renews lastStockResult, so the entry's mode is checked along
            // with it.
            const long kind = entry->mode == shop::MODE_PARTS && lastStockResult == 1
                                  ? SETUP_RESULT_NOTE
                                  : SETUP_RESULT;
            p->setupDialog(kind, entry->mode, entry->name, resultText.c_str());
            p->dispDialog(DISP_LIST_CURSOR, list.cursorRow);
        }
        dialogDeadline = now + kRESULT_MS;
        dialogState = DIALOG_RESULT;
        break;
    case DIALOG_RESULT:
        if (p)
            p->dispDialog(DISP_LIST_CURSOR, list.cursorRow);
        // Leaves on a timer; no key shortens the result message.
        if (now >= dialogDeadline)
            dialogState = DIALOG_RESULT_CLOSE;
        break;
    case DIALOG_RESULT_CLOSE:
        if (p) {
            p->dispDialog(DISP_LIST_CURSOR, list.cursorRow);
            p->setupDialog(lastStockResult == 1 ? SETUP_RESULT_NOTE_CLOSE : SETUP_RESULT_CLOSE,
                           entry->mode, nullptr, nullptr);
        }
        // Stock mode goes back to browsing, so several things can be bought in one visit.
        // Otherwise the first purchase ends the visit.
        if (stockMode) {
            setLamps(kLAMPS_BROWSE);
            dialogState = DIALOG_NONE;
        } else {
            if (p)
                p->setupDialog(SETUP_EXIT_WIDE, entry->mode, nullptr, nullptr);
            openClosing(now);
        }
        break;
    case DIALOG_CLOSING:
    case DIALOG_TIME_UP:
        if (p)
            p->dispDialog(dialogState == DIALOG_CLOSING ? DISP_FINISHED : DISP_SHOP_CLOSED, 0);
        if (now >= dialogDeadline) {
            if (p)
                p->setupDialog(SETUP_CLOSE_ALL, entry->mode, nullptr, nullptr);
            // After time up, the closed screen stays for a further kCLOSED_MS. After a normal
            // closing the deadline has already passed, so the next update can end the shop.
            if (dialogState == DIALOG_TIME_UP)
                dialogDeadline = now + kCLOSED_MS;
            dialogState = DIALOG_CLOSED;
        }
        break;
    case DIALOG_CLOSED:
        // Also waits for a rebuild of the preview car to finish, so the sequence does not end in
        // the middle of one.
        if (now >= dialogDeadline && rebuild.state == shop::RebuildDelay::IDLE)
            changeState(STATE_END);
        break;
    default:
        break;
    }
}

void seqCustomShop::onExit(void*)
{
    // A shop that did not open has changed nothing, so there is nothing to put back.
    if (!shopRunning)
        return;
    setLamps(0);
    menu.clear();
    partsRows.clear();
    tuningRows.clear();
    colorRows.clear();
    // Only what was bought stays: no previewed part, no previewed colour.
    storeEquipped();
    restoreColor();
    if (stocker && record) {
        // encode prepares the stock before store writes it into the garage's word and table; the
        // stocker is released only after that.
        stocker->encode();
        stocker->store(record->garage.stockWord, record->garage.stockTable);
        stocker.reset();
    }
    // Comes after the car's parts and colour have been settled above.
    destroyPreview();
    if (cVeloPackManager* packs = cVeloPackManager::get()) {
        packs->destroyCurrent();
        packs->resetCurrent();
    }
}
