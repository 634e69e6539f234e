// Fuzz target: the card data view and the garage on the generated layouts (layoutgen --game,
// written once) with a player record from the input as a card hands it over: the texts of its
// fixed fields unterminated, home area, class, counts, streaks and the conquered courses, the
// garage's cars and colours, the best-time records, the option bytes, the language and the
// course count, then a key stream through the view's pages and the garage to their ends.
// Checked: every setter reaches a module of its layout (no setter misses), the shown page and
// its look stay within the seven, the pages' texts stay within their fields, every car picture
// is a car of the table or none, and both scenes end within their time limits.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include <unistd.h>

#include "app/base/cTimer.h"
#include "cabinet/cSystem.h"
#include "cabinet/cUi.h"
#include "carmodel/spec/cGarage.h"
#include "fuzz/FuzzSupport.h"
#include "player/cGameConfig.h"
#include "player/cGameSession.h"
#include "player/cPlayer.h"
#include "player/database/cCarDB.h"
#include "player/database/cCourseDB.h"
#include "seq/select/UserCheckPages.h"
#include "seq/select/seqGarage.h"
#include "seq/select/seqUserCheck.h"
#include "tools/layoutgen/LayoutGenGame.h"
#include "ui/layout/cVeloEffect.h"
#include "ui/layout/cVeloEffectManager.h"
#include "ui/layout/cVeloManager.h"
#include "ui/layout/cVeloResident.h"

namespace {

using fuzzsupport::check;

using Reader = fuzzsupport::ByteReader;

// Two makers of three cars, two colours each (the second two-tone).
class FuzzCars : public cCarDB
{
public:
    FuzzCars()
    {
        for (int m = 0; m < 2; ++m) {
            sCarMaker maker;
            for (int c = 0; c < 3; ++c) {
                cCarData car;
                car.name = "car";
                for (int k = 0; k < 2; ++k) {
                    cCarColor colour;
                    colour.name = "colour";
                    colour.flags = k == 1 ? 4 | 2 : 8;
                    car.colors.push_back(colour);
                }
                maker.cars.push_back(std::move(car));
            }
            makers.push_back(std::move(maker));
        }
        makerCount = 2;
    }
    int prepare() override { return 0; }
};

// The layouts' world, made once: the generated layouts in a folder of their own (the working
// folder), a timer pool, the layout manager with its message dialog.
struct Layouts
{
    cTimer pool;

    Layouts()
    {
        const std::string folder = fuzzsupport::scratchFolder("card_data_view_fuzz");
        check(!folder.empty());
        check(layoutgen::writeGameLayouts(folder + "/data") == 0);
        check(chdir(folder.c_str()) == 0);
        cTimer::advanceFrame(500000u);
        cTimer::_pInstance = &pool;
        cVeloManager::setResidentSteps(velo_resident::steps());
        cVeloEffectManager::create();
        cVeloManager::initialize();
        cVeloManager::get()->createMessageDialog();
    }
};

void layouts()
{
    static Layouts* made = [] {
        fuzzsupport::startObjectSystem();
        fuzzsupport::silenceOutput();
        return new Layouts;
    }();
    check(made != nullptr);
}

void readRecord(Reader& in, cPlayerData& r, cGameConfig& config)
{
    in.fill(r.name, sizeof r.name);
    in.fill(r.teamText, sizeof r.teamText);
    in.fill(r.shopName, sizeof r.shopName);
    in.fill(r.teamName, sizeof r.teamName);
    r.homeArea = in.byte();
    r.driverClass.classNo = int8_t(in.byte());
    r.points = int32_t(in.u32());
    r.storyRounds = int32_t(in.u32());
    for (int i = 0; i < 5; ++i)
        r.battleCounters[i] = in.u32();
    r.rivalBattle.conquered = in.u32();
    cGarage& g = r.garage;
    for (int s = 0; s < 3; ++s) {
        cCarSpec& car = g.cars[s];
        car.carId = in.u16();
        car.bodyColor = in.u16();
        car.tuning = in.u16();
        car.vsCount = in.u16();
        car.vsWin = in.u16();
    }
    g.carCount = in.byte();
    g.currentCar = int16_t(int8_t(in.byte()));
    for (cRecordData& t : r.bestTimes) {
        t.carId = in.u16();
        t.time = in.u32();
        t.flags = in.byte();
    }
    for (int i = 0; i < 3; ++i)
        config.bytes[i] = in.byte();
}

// A car picture of the table's six cars, or none (26).
void checkPicture(long picture, const cCarDB& cars)
{
    if (picture == 26)
        return;
    bool known = false;
    for (uint16_t id : {0x000, 0x001, 0x002, 0x100, 0x101, 0x102})
        known = known || picture == cVeloManager::convCarId(id);
    check(known && cars.getCar(0) != nullptr);
}

// The pages worked out from the record, as the view shows them: texts within their fields and
// pictures of known cars.
void checkPages(const cPlayerData& r, const cCarDB& cars, int32_t courses, bool japanese)
{
    const cVeloCardDataView::sProfile p = user_check::profilePage(r, &cars, japanese, 3);
    check(p.name.size() <= sizeof r.name && p.title.size() <= sizeof r.teamText);
    check(p.store.size() <= sizeof r.shopName && p.team.size() <= sizeof r.teamName);
    check(p.classPattern >= 0 && p.classPattern <= 15);
    checkPicture(p.carPattern, cars);
    cVeloCardDataView::sGarageSlot slots[cVeloCardDataView::kGARAGE_SLOTS];
    user_check::garagePage(r, &cars, japanese, slots);
    for (const cVeloCardDataView::sGarageSlot& s : slots)
        checkPicture(s.carPattern, cars);
    const cVeloCardDataView::sBattles b = user_check::battlesPage(r, courses, japanese);
    check(b.courses >= 0 && b.courses <= cVeloCardDataView::kCOURSES);
    for (int32_t i = 0; i < b.courses; ++i)
        check(b.conquered[i] == i || b.conquered[i] == 6);
    cVeloCardDataView::sTimeRow rows[2 * cVeloCardDataView::kCOURSES];
    for (bool wet : {false, true}) {
        const int32_t n = user_check::bestTimesPage(r, &cars, courses, wet, rows);
        check(n >= 0 && n <= 2 * cVeloCardDataView::kCOURSES);
        for (int32_t i = 0; i < n; ++i) {
            check(rows[i].time.size() == 9);
            checkPicture(rows[i].carPattern, cars);
        }
    }
}

void frame(Reader& in, cSequence& seq, cUi& ui, uint32_t& clock)
{
    static const uint32_t kKEYS[7] = {cUi::KEY_START,      cUi::KEY_VIEW_CHANGE,  cUi::KEY_GAS,
                                      cUi::KEY_LEFT_SELECT, cUi::KEY_RIGHT_SELECT, cUi::KEY_UP,
                                      cUi::KEY_DOWN};
    const uint8_t b = in.byte();
    uint32_t keys = 0;
    for (int bit = 0; bit < 7; ++bit)
        if (b & (1u << bit) && (b & 0x80) == 0)
            keys |= kKEYS[bit];
    ui._ulTrigger = keys;
    clock += b & 0x80 ? 1000u : 17u; // a high byte skips a second: time-outs are reached
    cTimer::advanceFrame(clock);
    seq.stubTick(nullptr);
    seq.stubUpdate(nullptr);
    seq.stubDraw(nullptr);
    cVeloManager::update();
    cVeloManager::begin();
    cVeloManager::draw();
    cVeloManager::end();
    ui._ulTrigger = 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    layouts();
    Reader in{data, size};
    static FuzzCars cars;
    cCarDB::_pInstance = &cars;
    static cCourseDB courses;
    cCourseDB::_pInstance = &courses;
    cSystem machine;
    cSystem* const savedMachine = cSystem::_pInstance;
    cSystem::_pInstance = &machine;
    cUi ui;
    cUi::pInstance = &ui;
    cGameSession session;
    session.initialize();
    session.setCardMode(cGameSession::CARD_MODE_IN_PLAY);
    cGameSession::_pInstance = &session;
    cPlayerData& r = session.getPlayer()->data;
    r.garage.init();
    readRecord(in, r, *session.getGameConfig());
    const uint8_t setting = in.byte();
    const bool japanese = (setting & 1) == 0;
    machine._config._nLanguage = japanese ? cSystem::LANGUAGE_JAPANESE : cSystem::LANGUAGE_ENGLISH;
    courses.count = int32_t(setting >> 1) - 8; // below 0 to beyond the twelve stored courses
    checkPages(r, cars, courses.count, japanese);

    cVeloEffect::resetSetterMisses();
    uint32_t clock = uint32_t(cTimer::_nFrameTime);
    // Both scenes' limits are well under 3000 frames of 17 ms.
    constexpr int kFRAMES = 6000;
    {
        seqUserCheck view(nullptr);
        for (int i = 0; view.life != cSequence::LIFE_DEAD; ++i) {
            check(i < kFRAMES);
            frame(in, view, ui, clock);
            check(view.page >= 0 && view.page <= 6);
            check(view.view.page >= -1 && view.view.page <= 6);
        }
        check(r.storyRounds >= 0 && r.storyRounds <= 99);
    }
    {
        seqGarage garage;
        garage.carDB = &cars;
        for (int i = 0; garage.life != cSequence::LIFE_DEAD; ++i) {
            check(i < kFRAMES);
            frame(in, garage, ui, clock);
        }
        check(garage.result == 0 || garage.result == 1);
    }
    check(cVeloEffect::getSetterMissCount() == 0);
    // The dialog the garage may have left closing finishes before the next input.
    for (int i = 0; i < 40; ++i) {
        clock += 17;
        cTimer::advanceFrame(clock);
        cVeloManager::update();
    }

    cGameSession::_pInstance = nullptr;
    cUi::pInstance = nullptr;
    cSystem::_pInstance = savedMachine;
    cCarDB::_pInstance = nullptr;
    cCourseDB::_pInstance = nullptr;
    return 0;
}
