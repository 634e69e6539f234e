// Every setter call of the screens reaches a module of its generated layout: a table of screens,
// each played on the layouts layoutgen writes through its main states in both languages, and
// the layout setters' miss count (a setter no module of its layout can take) must stay 0.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "app/cJobThread.h"
#include "filesystem/ostrel/FileManager.h"
#include "tests/ui/screens/CarSelectTestSupport.h"
#include "tests/ui/screens/ScreenTestSupport.h"
#include "tests/ui/screens/ShownTexts.h"
#include "ui/layout/cVeloData.h"
#include "ui/layout/cVeloEffect.h"
#include "ui/layout/cVeloManager.h"
#include "ui/race/cVeloResult.h"
#include "ui/screens/cVeloCardDataView.h"
#include "ui/screens/cVeloCardEntry.h"
#include "ui/screens/cColorChipEditor.h"
#include "ui/screens/cVeloContinueDialog.h"
#include "ui/screens/cVeloEntryPack.h"
#include "ui/screens/cVeloGameMode.h"
#include "ui/screens/cVeloGarage.h"
#include "ui/screens/cVeloHeadLine.h"
#include "ui/screens/cVeloMessageDialog.h"
#include "ui/screens/cVeloMissionSelect.h"
#include "ui/screens/cVeloOpInst.h"
#include "ui/screens/SelectScreen.h"
#include "ui/screens/cVeloShopPack.h"

namespace {

using screentest::GameLayoutScope;

void frames(int n)
{
    for (int i = 0; i < n; ++i)
        GameLayoutScope::frame();
}

// The shop in each sub-window: menu, the rows of every item kind focused and not, greyed and
// not, every category's icon, every dialog set-up and step, and the ways out.
void playShop()
{
    cVeloShopPack pack;
    pack.initialize();
    sTuningDetail tuning;
    tuning.step = 3;
    tuning.name = "TURBO";
    tuning.help = "MORE BOOST";
    tuning.price = 1200;
    tuning.note = "NOTE";
    tuning.noteIcon = 4;
    sPartsDetail parts;
    parts.kindPicture = 6;
    parts.label = "AERO";
    parts.name = "FRONT LIP";
    parts.price = 800;
    parts.note1 = "FIRST";
    parts.note1Icon = 2;
    sBodyColorDetail colour;
    colour.name = "RED";
    colour.price = 300;
    for (long window = 1; window <= 3; ++window) {
        pack.startBasic(window, 0);
        pack.resetMenuName();
        for (long entry = 0; entry < 7; ++entry)
            pack.setMenuName(entry, "ENGINE", "STEP");
        pack.setMenuCursor(2, false);
        pack.dispPoint(123456789);
        pack.dispExpireTime(30);
        pack.resetSubMenuData_Tuning();
        pack.resetSubMenuData_Parts();
        pack.resetSubMenuData_BodyColor();
        pack.resetSubMenuData_Transmission();
        for (long row = 0; row < 15; ++row) {
            const bool focused = row == 1, grey = row == 2;
            pack.setListCursor(row);
            pack.setSubMenuData_Tuning(row, &tuning, row & 1, grey, focused, false);
            parts.state = int32_t(row % 4);
            parts.note2 = focused ? "SECOND" : nullptr;
            parts.note2Icon = focused ? 3 : -1;
            pack.setSubMenuData_Parts(row, &parts, grey, focused, row == 3);
            pack.setSubMenuData_BodyColor(row, &colour, row == 0, grey, focused, false);
        }
        pack.setSubMenuData_Transmission(0, 500, true, false, true, false);
        pack.setSubMenuData_Transmission(1, 0, false, true, false, false);
        pack.setMenuTitleTextOther();
        pack.setMenuTitleTextBodyColor();
        for (long category = 0; category <= 19; ++category)
            pack.evalTuningIcon(category, true, category & 1);
        frames(2);
        for (long type = 0; type <= 7; ++type) {
            pack.setupDialog(type, type == 4 ? 3 : 1, "RESULT", "PURCHASED");
            for (long step = 0; step <= 6; ++step)
                pack.dispDialog(step, 2);
            frames(1);
        }
        pack.setMenuCursor(2, true);
        pack.arrangeSeqExit(window == 3 ? 4 : 1);
        pack.setLogoBlank();
        frames(2);
    }
    pack.setupDialog(8, 0, " ", " ");
    pack.destroy();
}

// Every kind of the message dialog opened, moved and closed, and its button guide.
void playMessageDialog()
{
    cVeloMessageDialog* dialog = cVeloManager::get()->messageDialog;
    for (long kind = 0; kind < cVeloMessageDialog::kKINDS; ++kind) {
        dialog->set(kind, true, "TITLE", "LINE 1", "LINE 2", "LINE 3");
        dialog->start();
        dialog->startOperationGuide();
        frames(2);
        dialog->setNo();
        dialog->setRight();
        dialog->setYes();
        dialog->setLeft();
        dialog->setTitle("AGAIN");
        dialog->setMessage("A", "B", "C");
        frames(2);
        dialog->endOperationGuide();
        dialog->end();
        frames(40);
    }
    dialog->endGreyout();
}

// The mode choice on each of its bases, its cursor over the four modes and the decision; the
// gearbox choice changed both ways and ended.
void playModeSelect()
{
    selecttest::HeldLayout layout{"S220_mode_m"};
    cVeloGameMode mode;
    mode.initialize(layout.inst());
    mode.start();
    for (int base = 0; base < 3; ++base) {
        if (base == 0)
            mode.baseSingleSelect();
        else if (base == 1)
            mode.baseTwinSelect();
        else
            mode.baseModeChangeSelect();
        for (long cursor = 0; cursor < cGameMode::kMODES; ++cursor) {
            mode.setCursor(cursor);
            frames(20);
        }
    }
    if (mode.panel) {
        mode.panel->messageVS(true);
        mode.panel->messageNet(true);
        mode.panel->cuttingNet(true);
        mode.panel->messageVS(false);
        mode.panel->messageNet(false);
        mode.panel->cuttingNet(false);
    }
    mode.decide();
    frames(10);
    mode.end();
    mode.destroy();

    selecttest::HeldLayout missionLayout("CAR040_mission_menu_m");
    cVeloMissionSelect mission;
    mission.initialize(missionLayout.inst(), 0, 1.0f);
    mission.start();
    mission.change();
    frames(5);
    mission.change();
    mission.end();
    frames(5);
    mission.destroy();
}

// Each continue dialog type opened, both choices, decided, with the credit counter.
void playContinue()
{
    for (int32_t type = 0; type < cVeloContinueDialog::TYPE_COUNT; ++type) {
        cVeloContinueDialog dialog;
        dialog.initialize(type == 3);
        dialog.startDialog(type);
        dialog.setRightItem();
        dialog.setLeftItem();
        dialog.inCredit(false);
        dialog.setCoinLeft(2);
        dialog.inCredit(true);
        frames(2);
        dialog.decideDialog();
        frames(2);
        dialog.endDialog();
        frames(2);
        dialog.destroy();
    }
}

// The card entry: insert, the purchase with its coins, both answers, the explanation.
void playCardEntry()
{
    cVeloCardEntry entry;
    entry.initialize(VELO_GAMEPATH("S000_Dcard_m"));
    entry.startInsert();
    frames(2);
    entry.cardInsert();
    entry.skipInsert();
    for (long coins : {2L, -1L}) {
        entry.startPurchase(coins);
        entry.setCoinPurchase(1);
        entry.coinPurchase();
        entry.buyPurchase();
        entry.execPurchase();
        entry.cancelPurchase();
        entry.execPurchase();
        entry.decidePurchase();
        frames(2);
    }
    entry.startCardExplain();
    entry.setStringCardExplain();
    frames(2);
    entry.endCardExplain();
    entry.destroy();
}

// The head line through its titles, plain and highlighted.
void playHeadLine()
{
    cVeloHeadLine head;
    head.initialize();
    for (long title = 0; title < 24; ++title) {
        head.setHeadName(title, title & 1);
        frames(50);
    }
    head.destroy();
}

// The entry pack: backgrounds and head line, then the car selector loaded in the background and
// stepped through maker, car, colour and gearbox as the car selection does.
void playEntryAndCarSelector()
{
    ostrel::FileManager* files = ostrel::FileManager::create(nullptr, 1, nullptr);
    ASSERT_NE(files, nullptr);
    cJobThread jobs;
    cJobThread::_pInstance = &jobs;
    jobs.initialize(2);
    selecttest::CarDatabase cars;
    cars.car(0x0103).colors.resize(3);
    {
        cVeloEntryPack pack;
        pack.initialize();
        pack.initialised = 1;
        auto frame = [&] {
            files->execute();
            pack.onUpdate();
            GameLayoutScope::frame();
        };
        pack.startEntry();
        frame();
        pack.setFreePlay();
        pack.startRoute();
        pack.startWeather();
        pack.startTime();
        pack.eraseHeadLine();
        frame();
        pack.stopHeadLineName();
        pack.eraseHeadLineName();
        pack.stopBackEffect();
        pack.startBackEffect();
        pack.requestInializeCarSelector();
        for (int i = 0; i < 3000 && !pack.isAvailableCarSelector(); ++i) {
            frame();
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
        EXPECT_TRUE(pack.isAvailableCarSelector()) << "the car selector loads";
        if (pack.isAvailableCarSelector()) {
            pack.setEnableMaker(0);
            pack.setEnableMaker(1);
            pack.startMaker();
            pack.incMaker();
            pack.decMaker();
            frame();
            pack.endMaker();
            pack.startCar();
            pack.incCar();
            pack.incCar();
            pack.setCar(3);
            pack.decCar();
            pack.setDriveSystem("MR");
            pack.setSpeedSystem("5 speed");
            frame();
            pack.decideCar();
            pack.endCar();
            pack.setCarId(0x0103);
            pack.startColor();
            frame();
            pack.incColor();
            pack.decColor();
            frame();
            pack.endColor();
            pack.startMission();
            pack.changeMission();
            pack.endMission();
            for (int i = 0; i < 5; ++i)
                frame();
        }
        pack.destroy();
    }
    cJobThread::_pInstance = nullptr;
    ostrel::FileManager::destroy();
}

// The result screens of the story and the in-shop versus (one variant) and of the online
// battle (the other, with its avatar-point gauge), every text filled and the gauge run.
void playResults()
{
    for (long mode : {2L, 5L, 4L}) {
        cVeloResult result;
        result.initialize(mode);
        GameLayoutScope::frame();
        result.setTimeMode(1);
        result.setResult(0);
        result.setTotalPoint(1234567);
        result.setWinPoint1(10);
        result.setWinPoint2(20);
        result.setAdvantageBonus(30);
        result.setBattlePoint(40);
        result.setTotalTime("2'01\"000");
        for (long i = 0; i < 4; ++i)
            result.setTime(i, "0'30\"250");
        result.setAdvantage(12.5f);
        result.setNowAvatorPoint(3);
        result.setTgtAvatorPoint(6);
        frames(200);
        result.setResult(1);
        result.setTimeMode(0);
        frames(2);
        result.end();
        frames(2);
        result.destroy();
    }
}

// The online race's network layouts, shown and hidden as the race does on trunk 0: both load and
// draw their trunk.
void playNetworkLayouts()
{
    for (const char* stem : {"Z075_networksetup_BG_m_l", "RAC000_networkError_l"}) {
        SCOPED_TRACE(stem);
        cVeloEffect effect(VELO_GAMEPATH(stem));
        effect.initialize(0);
        EXPECT_NE(effect.loaded, 0) << "no generated layout";
        EXPECT_NE(effect.getTrunk(), nullptr);
        select_screen::hide(effect);
        frames(2);
        select_screen::show(effect);
        frames(4);
        select_screen::hide(effect);
        frames(2);
        effect.destroy();
    }
}

// The card data view through its seven looks, every page filled (the top class, a title, the
// three garage slots, twelve courses) and the guide of each kind.
void playCardDataView()
{
    cVeloCardDataView view;
    ASSERT_TRUE(view.initialize());
    cVeloCardDataView::sProfile profile;
    profile.name = "DRIVER";
    profile.classShown = profile.areaTexts = true;
    profile.titleColour = 0;
    profile.title = "TITLE";
    profile.classPattern = 15;
    profile.topClass = 1;
    profile.store = profile.home = profile.team = "PLACE";
    profile.points = "1pts";
    profile.playsLeft = "9";
    cVeloCardDataView::sGarageSlot slots[cVeloCardDataView::kGARAGE_SLOTS];
    slots[0].colour = "RED";
    cVeloCardDataView::sBattles battles;
    battles.courses = cVeloCardDataView::kCOURSES;
    cVeloCardDataView::sTimeRow rows[2 * cVeloCardDataView::kCOURSES];
    const std::string explanation[2] = {"A", "B"};
    std::string lines[cVeloCardDataView::kSETTING_LINES];
    for (std::string& line : lines)
        line = "LINE";
    for (long look = 0; look <= 6; ++look) {
        view.showLook(look);
        view.fillProfile(profile);
        view.fillGarage(slots);
        view.fillBattles(battles);
        view.fillBestTimes(false, rows, 2 * cVeloCardDataView::kCOURSES);
        view.fillBestTimes(true, rows, 2 * cVeloCardDataView::kCOURSES);
        view.fillPass();
        view.fillSettings(look, explanation, lines);
        cVeloCardDataView::sGuide guide;
        guide.momlist = look == 6 ? 3 : look % 2;
        guide.texts[0] = guide.texts[1] = guide.texts[2] = "GUIDE";
        guide.title[0] = guide.title[1] = "TITLE";
        view.setGuide(guide);
        frames(2);
    }
    view.show(false);
    view.destroy();
}

// The garage: the menu with one to five cars, the cursor on each row and on the new-car row,
// with and without room, every look; the details of a car and of none; the banner; the coin
// panel opened, counted and closed.
void playGarage()
{
    cVeloGarage garage;
    ASSERT_TRUE(garage.initialize());
    cVeloGarage::sRow rows[cVeloGarage::kCAR_ROWS];
    for (int i = 0; i < cVeloGarage::kCAR_ROWS; ++i) {
        rows[i].twoTone = i % 2 == 0;
        rows[i].colour = "RED";
    }
    for (long look : {0L, 2L, 4L, 5L, 3L}) {
        garage.setMenuLook(look);
        garage.setBannerLook(look % 4);
        for (int32_t cars = 0; cars <= cVeloGarage::kCAR_ROWS; ++cars)
            for (int32_t cursor = 0; cursor <= cars && cursor < cVeloGarage::kMENU_ROWS; ++cursor)
                garage.drawMenu(rows, cars, cars < cVeloGarage::kCAR_ROWS, cars <= 2, cursor);
        garage.markScrapRow(2);
        frames(2);
    }
    cVeloGarage::sDetails details;
    details.tuning[0] = "STEP-1";
    details.partNames[0] = "PART";
    details.partIcons[0] = 8;
    garage.setDetails(details);
    garage.setDetails(cVeloGarage::sDetails{});
    garage.setBanner(3, "CAR NAME");
    garage.setBanner(cVeloGarage::kNO_CAR_PATTERN, nullptr);
    garage.openCoins(3);
    garage.showCoins(2);
    frames(2);
    garage.closeCoins(0);
    frames(2);
    garage.hideCoins();
    garage.destroy();
}

// The selection steps' button guide as their sequences show it: each step's pool text as the
// description and pool text 30 under it, in the guide's shown and decided looks. Every one of
// those pool texts is the layout's own (not the table's blank filler).
void playSelectionGuides()
{
    cVeloOpInst* panel = createOpInst();
    ASSERT_NE(panel, nullptr);
    // The car selection's maker, car, colour, gearbox and plate area; the garage's car list and
    // scrap list; the mode choice.
    for (int32_t title : {0, 1, 2, 3, 4, 8, 9, 10}) {
        for (unsigned long look : {0ul, 1ul, 3ul}) {
            panel->swapMomlist(1, 0, look, 1);
            const int32_t buttons[cVeloOpInst::kROWS] = {1, 4, 3};
            for (int i = 0; i < cVeloOpInst::kROWS; ++i) {
                panel->buttonKind[i] = buttons[i];
                panel->rowText[i] = i == 0 ? "Select" : i == 1 ? "OK" : " ";
            }
            panel->titleNumber = title;
            panel->titleNumber2 = 30;
            panel->setparam();
            panel->active = panel->visible = 1;
            frames(2);
            const std::vector<shown_texts::Shown> lines = shown_texts::shownOf(panel->getMom(3));
            ASSERT_EQ(lines.size(), 2u) << "pool text " << title;
            for (size_t i = 0; i < lines.size(); ++i) {
                const std::string text = lines[i].text ? lines[i].text : "";
                EXPECT_NE(text.find_first_not_of(' '), std::string::npos)
                    << "pool text " << (i == 0 ? title : 30) << " is the layout's own";
            }
        }
    }
    disposeOpInst(panel);
}

struct Screen
{
    const char* name;
    void (*play)();
};

const Screen kSCREENS[] = {
    {"shop pack", playShop},
    {"message dialog", playMessageDialog},
    {"mode and gearbox select", playModeSelect},
    {"continue dialog", playContinue},
    {"card entry", playCardEntry},
    {"head line", playHeadLine},
    {"entry pack and car selector", playEntryAndCarSelector},
    {"story, versus and online results", playResults},
    {"online race's network layouts", playNetworkLayouts},
    {"card data view", playCardDataView},
    {"garage", playGarage},
    {"selection guides", playSelectionGuides},
};

TEST(SetterReach, EveryScreenReachesItsModulesInBothLanguages)
{
    for (bool japanese : {true, false}) {
        for (const Screen& s : kSCREENS) {
            SCOPED_TRACE(std::string(s.name) + (japanese ? ", Japanese" : ", English"));
            GameLayoutScope scope;
            screentest::Language language(japanese);
            cVeloManager::get()->createMessageDialog();
            cVeloEffect::resetSetterMisses();
            s.play();
            EXPECT_EQ(cVeloEffect::getSetterMissCount(), 0) << "misses (layout, code, setter):" << screentest::setterMisses();
        }
    }
    cVeloEffect::resetSetterMisses();
}

} // namespace
