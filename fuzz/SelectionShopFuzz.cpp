// Fuzz target: a card's player record and option bytes, then a key stream through the data
// view, the garage, car selection, mode selection and the tuning shop, each run to its end on a
// stepped clock over a small car table. Checked: every scene ends within its time limits, the
// shop's list window stays over its rows, and the record stays within its bounds (garage count
// and selected slot, colour and tuning levels, terminated parts lists of 32 slots, the 45-part
// stock in its 90 bytes, points 0 to 999999999, the window kind, the clear count).
#include "app/base/cTimer.h"
#include "cabinet/cUi.h"
#include "carmodel/spec/cCarSpec.h"
#include "carmodel/spec/cGarage.h"
#include "carmodel/spec/cPartsStocker.h"
#include "fuzz/FuzzSupport.h"
#include "player/cGameConfig.h"
#include "player/cGameSession.h"
#include "player/cPlayer.h"
#include "player/database/cCarDB.h"
#include "seq/select/seqCarSelect.h"
#include "seq/select/seqGameModeSelect.h"
#include "seq/select/seqGarage.h"
#include "seq/select/seqUserCheck.h"
#include "seq/shop/seqCustomShop.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

using fuzzsupport::check;

using Reader = fuzzsupport::ByteReader;

class FuzzCarDB : public cCarDB
{
public:
    int prepare() override { return 0; }
};

// Two makers of two cars; car 0x101 hidden. Each car sells a muffler pair, a wheel and a decal,
// has three engine steps and three colours.
void fillDatabase(FuzzCarDB& db)
{
    for (int m = 0; m < 2; ++m) {
        sCarMaker maker;
        maker.name = "maker";
        for (int c = 0; c < 2; ++c) {
            cCarData car;
            car.name = "car";
            car.prefix = "CAR";
            car.carFlags = m == 1 && c == 1 ? cCarData::kFLAG_DISABLED : 0;
            car.defaultSpec = std::make_unique<cCarSpec>();
            car.defaultSpec->init();
            car.defaultSpec->carFlag = 0x200;
            const struct
            {
                int32_t id, tab, price;
            } parts[] = {{0x0201, 2, 3000},
                         {0x0202, 2, 8000},
                         {0x0401, 4, 5000},
                         {0x8801, 17, 100},
                         {0x0501, 5, 700}};
            for (const auto& p : parts) {
                cCarParts part;
                part.id = p.id;
                part.value = p.price;
                std::snprintf(part.name, sizeof part.name, "part %x", unsigned(p.id));
                car.parts.push_back(part);
                cCarPartsShop offer;
                offer.partId = p.id;
                offer.shopTab = p.tab;
                car.shopOffers.push_back(offer);
            }
            for (int level = 1; level <= 3; ++level) {
                cCarTuning tuning;
                tuning.level = level;
                tuning.texts[0] = "step";
                tuning.texts[3] = level == 2 ? "%s%n without the name" : "XX fitted";
                tuning.price = 1000 * level;
                tuning.value = level;
                car.tunings[0].push_back(tuning);
            }
            for (int i = 0; i < 3; ++i) {
                cCarColor colour;
                colour.name = "colour";
                colour.flags = i == 2 ? 2 : 0;
                colour.value = 2000;
                car.colors.push_back(colour);
            }
            maker.cars.push_back(std::move(car));
        }
        db.makers.push_back(std::move(maker));
    }
}

void readRecord(Reader& in, cPlayerData& r, cGameConfig& config)
{
    cGarage& g = r.garage;
    for (cCarSpec& car : g.cars) {
        car.carId = in.u16();
        car.bodyColor = in.u16();
        car.tuning = in.u16();
        car.optionFlag = in.u16();
        car.vsCount = in.u16();
        car.vsWin = in.u16();
        for (uint16_t& part : car.parts)
            part = (in.byte() & 1) ? in.u16() : cCarSpec::kLIST_END;
    }
    g.carCount = in.u16();
    g.currentCar = int16_t(in.u16());
    for (uint8_t& b : g.stockWord)
        b = in.byte();
    for (uint16_t& t : g.stockTable)
        t = in.u16();
    r.points = int32_t(in.u32());
    r.storyRounds = int32_t(in.u32());
    r.shopExecMode = in.byte();
    r.raceCounter = in.byte();
    r.flags = in.u32();
    r.serverFlags = in.byte() & 0x3;
    for (int i = 0; i < 3; ++i)
        config.bytes[i] = in.byte();
}

// The garage's cars whose parts list fills all its slots without an end mark (a card may hold
// them; every reader stops at the last slot).
int unendedLists(const cGarage& g)
{
    int count = 0;
    for (const cCarSpec& car : g.cars) {
        bool ended = false;
        for (uint16_t part : car.parts)
            ended = ended || cCarSpec::isListEnd(part);
        count += ended || car.isEmpty() ? 0 : 1;
    }
    return count;
}

// The highest tuning level a car's steps of one index reach.
int topLevel(const cCarData& car, int index)
{
    int top = 0;
    for (const cCarTuning& tuning : car.tunings[index])
        top = tuning.level > top ? tuning.level : top;
    return top;
}

// A stock record as the shop encodes it: the parts packed from slot 0, the rest free, and the
// boundaries ascending within the parts.
void checkStock(const cGarage& g)
{
    int stocked = 0;
    while (stocked < cGarage::kSTOCK_SLOTS && g.stockTable[stocked] != cGarage::kSTOCK_FREE)
        ++stocked;
    for (int i = stocked; i < cGarage::kSTOCK_SLOTS; ++i)
        check(g.stockTable[i] == cGarage::kSTOCK_FREE);
    int previous = 0;
    for (uint8_t boundary : g.stockWord) {
        if (boundary == cGarage::kNO_BOUNDARY)
            continue;
        check(boundary >= previous && boundary <= stocked);
        previous = boundary;
    }
}

// The record after the scenes: within its bounds. The input may hold any value, so a field is
// held to its bound once a scene has changed it: no scene writes a value out of bounds, and no
// scene left a parts list without its end mark that had one (`unendedBefore` came with the
// input).
void checkRecord(const cPlayerData& r, const cGarage& before, const cCarDB& db, int unendedBefore)
{
    const cGarage& g = r.garage;
    check(g.currentCar >= -1 && g.currentCar < cGarage::kNUM_SLOTS);
    // A scrap lowers even a count beyond the slots; only a purchase raises it, to three at most.
    if (g.carCount > before.carCount)
        check(g.carCount <= cGarage::kMAX_CARS);
    for (int s = 0; s < cGarage::kNUM_SLOTS; ++s) {
        const cCarSpec& car = g.cars[s];
        const cCarSpec& was = before.cars[s];
        const cCarData* record = car.isEmpty() ? nullptr : db.getCar(car.carId);
        if (record == nullptr)
            continue;
        const bool other = car.carId != was.carId;
        if (other || car.bodyColor != was.bodyColor)
            check(car.bodyColor < record->colors.size());
        for (int index = 0; index < cCarData::kTUNING_CATEGORIES; ++index) {
            const auto level = cCarSpec::LEVEL(index);
            if (other || car.getLevel(level) != was.getLevel(level))
                check(car.getLevel(level) <= topLevel(*record, index));
        }
    }
    if (std::memcmp(g.stockWord, before.stockWord, sizeof g.stockWord) != 0
        || std::memcmp(g.stockTable, before.stockTable, sizeof g.stockTable) != 0)
        checkStock(g);
    check(r.points >= 0 && r.points <= cPlayerData::kPOINTS_MAX);
    check(r.storyRounds >= 0 && r.storyRounds <= 99);
    check(r.shopExecMode <= 3);
    check(unendedLists(g) <= unendedBefore);
}

// The shop's list window over its rows: the cursor row is the selected row's place in the
// 15 rows shown.
void checkListWindow(const shop::ListWindow& w)
{
    if (w.last < 0)
        return;
    check(w.top >= 0 && w.top <= w.selected && w.selected <= w.bottom && w.bottom <= w.last);
    check(w.bottom - w.top <= 14);
    check(w.cursorRow == w.selected - w.top);
}

// Runs a scene to its end; the keys come from the stream, one byte a frame.
void run(cSequence& seq, Reader& in, cUi& ui, uint32_t& clock, int frameLimit,
         const seqCustomShop* shop = nullptr)
{
    static const uint32_t kKEYS[8] = {cUi::KEY_START,       cUi::KEY_VIEW_CHANGE,  cUi::KEY_GAS,
                                      cUi::KEY_LEFT_SELECT, cUi::KEY_RIGHT_SELECT, cUi::KEY_UP,
                                      cUi::KEY_DOWN,        cUi::KEY_SHIFT_UP};
    int frames = 0;
    while (seq.life != cSequence::LIFE_DEAD) {
        const uint8_t b = in.byte();
        uint32_t keys = 0;
        for (int bit = 0; bit < 8; ++bit)
            if (b & (1u << bit) && (b & 0x80) == 0)
                keys |= kKEYS[bit];
        ui._ulTrigger = keys;
        clock += b & 0x80 ? 1000u : 17u; // a high byte skips a second: time-outs are reached
        cTimer::advanceFrame(clock);
        seq.stubTick(nullptr);
        seq.stubUpdate(nullptr);
        if (shop != nullptr)
            checkListWindow(shop->list);
        check(++frames < frameLimit);
    }
    ui._ulTrigger = 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Reader in{data, size};
    FuzzCarDB db;
    fillDatabase(db);
    db.link();
    cUi ui;
    cUi::pInstance = &ui;
    cGameSession session;
    session.initialize();
    session.setCardMode(cGameSession::CARD_MODE_IN_PLAY);
    cGameSession::_pInstance = &session;
    cPlayerData& r = session.getPlayer()->data;
    r.garage.init();
    readRecord(in, r, *session.getGameConfig());
    const int unended = unendedLists(r.garage);
    const cGarage before = r.garage;
    uint32_t clock = 100000;
    // Each scene's limits are well under 3000 frames of 17 ms (the shop's 46 s is 2706).
    constexpr int kFRAMES = 20000;

    seqUserCheck view(nullptr);
    run(view, in, ui, clock, kFRAMES);
    check(r.storyRounds >= 0 && r.storyRounds <= 99);

    seqGarage garage;
    garage.carDB = &db;
    run(garage, in, ui, clock, kFRAMES);
    check(garage.result == 0 || garage.result == 1);

    seqCarSelect select(in.byte() % 3);
    select.carDB = &db;
    run(select, in, ui, clock, kFRAMES);

    seqGameModeSelect mode(in.byte() % 4);
    run(mode, in, ui, clock, kFRAMES);
    check(mode.result >= 2 && mode.result <= 5);

    r.raceCounter = 3;
    seqCustomShop shop;
    shop.carDB = &db;
    run(shop, in, ui, clock, kFRAMES, &shop);
    check(shop.result == 0);
    checkRecord(r, before, db, unended);

    cGameSession::_pInstance = nullptr;
    cUi::pInstance = nullptr;
    return 0;
}
