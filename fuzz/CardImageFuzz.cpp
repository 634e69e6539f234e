// Fuzz target: a card image as a card hands it over (the input, cut or padded to 1808 bytes),
// with the card state and the course count taken from the input's tail. The image is checked,
// classified, converted, unpacked into a fresh record and packed again. Checked: every count
// the record took from the image is within its bounds, its avatar's part ids name items of the
// type's list (or none) and its portrait is built from the generated avatar files (tools/gamedbgen)
// and shown by the record, and the repacked image still classifies.
//
// The unpacked record and a second one changed by the input's tail (home area, class, counters,
// story count, garage slot, best-time slots and car ids) then go through the pre-race screens
// on the generated layouts (layoutgen --game, written once): the driver profile's four pages,
// the course record board with rankers from the image, the course wait panel, the course panel
// with rival records, portraits and course codes from the input, and the story's rival choice
// of a course from the input with those rivals, the record's battle results as the current
// player's and direction names straight from the input (unterminated). Bounded there: makers and
// cars (emblems 0 to 26), home area, class, counts, best-time slots, face and portrait numbers,
// course, route and direction indexes, rows, the rival choice's and defeat marks' lists, cursors
// and text lengths.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include <unistd.h>

#include <string>
#include <vector>

#include "app/base/cTimer.h"
#include "cabinet/cRanker.h"
#include "carmodel/spec/cCarDBLink.h"
#include "fuzz/FuzzSupport.h"
#include "player/cCardIF.h"
#include "player/cGameSession.h"
#include "player/cPlayer.h"
#include "player/cGameConfig.h"
#include "player/cPlayerDataManager.h"
#include "player/card/AvatarBuilder.h"
#include "player/database/cCarDB.h"
#include "player/database/cCourseDB.h"
#include "player/database/cRivalDB.h"
#include "tools/gamedbgen/GameDbGen.h"
#include "tools/layoutgen/LayoutGenGame.h"
#include "ui/layout/cVeloData.h"
#include "ui/layout/cVeloEffectManager.h"
#include "ui/layout/cVeloManager.h"
#include "ui/layout/cVeloResident.h"
#include "ui/screens/TimeText.h"
#include "ui/screens/cVeloBattleInfo.h"
#include "ui/screens/cVeloCourseImage.h"
#include "ui/screens/cVeloCourseRecord.h"
#include "ui/screens/cVeloRivalSelect.h"

namespace {

using fuzzsupport::check;

// Cars of makers 0 to 3 with a low byte below 16 exist; every part is known.
bool findCar(uint16_t carId, uint32_t* flags, bool* enabled)
{
    if ((carId >> 8) >= 4 || (carId & 0xFF) >= 16)
        return false;
    if (flags != nullptr)
        *flags = 0;
    if (enabled != nullptr)
        *enabled = true;
    return true;
}

bool findPart(uint16_t, uint16_t, const uint16_t** members)
{
    if (members != nullptr)
        *members = nullptr;
    return true;
}

class FuzzCard : public cCardIF
{
public:
    int left = 0;
    int getLeftCount() override { return left; }
    int getCardID() override { return 0x1234; }
};

// Makers 0 to 3 with 16 cars each, named by the record board's model codes in turn, so that
// every emblem and the codes outside the table are reached.
class FuzzCars : public cCarDB
{
public:
    FuzzCars()
    {
        for (int m = 0; m < 4; ++m) {
            sCarMaker maker;
            for (int c = 0; c < 16; ++c) {
                cCarData car;
                const int n = m * 16 + c;
                car.name =
                    n < cVeloCourseRecord::kCAR_NAMES ? cVeloCourseRecord::carName[n] : "OTHER";
                maker.cars.push_back(std::move(car));
            }
            makers.push_back(std::move(maker));
        }
        makerCount = 4;
    }
    int prepare() override { return 0; }
};

class FuzzRivals : public cRivalDB
{
public:
    void prepare() override {}
};

// The screens' world, made once: the object system, the generated layouts in a folder of their
// own (the working folder), a timer pool and the layout manager.
struct Screens
{
    cTimer pool;
    cVeloBattleInfo profile;
    cVeloWaitCrsSelection wait;
    cVeloCourseRecord board;
    cVeloCourseImage image;
    cVeloRivalSelect* rival = nullptr; // its defeat marks start on the layout manager
    cGameSession session;              // the current player of the rival choice's results
    cCourseDB rivalCourses;            // the courses of the rival course table, by section name
    cVeloData* boardData = nullptr;
    cVeloData* imageData = nullptr;
    cVeloData* boostData = nullptr;

    Screens()
    {
        const std::string scratch = fuzzsupport::scratchFolder("card_image_fuzz");
        const char* made = scratch.empty() ? nullptr : scratch.c_str();
        check(made != nullptr);
        const std::string folder = made;
        check(layoutgen::writeGameLayouts(folder + "/data") == 0);
        check(chdir(folder.c_str()) == 0);
        cTimer::advanceFrame(500000u);
        cTimer::_pInstance = &pool;
        cVeloManager::setResidentSteps(velo_resident::steps());
        cVeloEffectManager::create();
        cVeloManager::initialize();
        cVeloDatabase* db = cVeloManager::get()->database;
        boardData = db->find(VELO_GAMEPATH("T020_course_record_m"));
        imageData = db->find(VELO_GAMEPATH("TOU000_course_base_m"));
        boostData = db->find(VELO_GAMEPATH("TOU050_boost_selected_m"));
        profile.initialize(0);
        wait.initialize(0);
        check(profile.loaded && wait.loaded);
        check(board.initialize(boardData->getDataInst(), 0, 1.0f) == 1);
        check(image.initialize(imageData->getDataInst(), 0, 1.0f) == 1);
        check(image.initializeBoostEffect(boostData->getDataInst(), 1.0f));
        rival = new cVeloRivalSelect;
        cVeloData* rivalData = db->find(VELO_GAMEPATH("K020_rival_menu_m"));
        check(rivalData != nullptr && rival->initialize(rivalData->getDataInst(), 0, 1.0f) == 1);
        session.initialize();
        for (const char* section :
             {"KIRIMI", "SORAGATA", "TSUKIHARA", "HOSHIKAWA", "MINEOKA", "YUKISAWA"}) {
            cCourseData c;
            std::snprintf(c.sectionName, sizeof c.sectionName, "%s", section);
            rivalCourses.records.push_back(c);
        }
        rivalCourses.count = int32_t(rivalCourses.records.size());
    }
};

Screens& screens()
{
    static Screens* made = [] {
        fuzzsupport::startObjectSystem();
        fuzzsupport::silenceOutput();
        return new Screens;
    }();
    return *made;
}

// The generated avatar files in a folder of their own, written once.
void writeAvatarFiles()
{
    static const bool written = [] {
        const std::string folder = fuzzsupport::scratchFolder("card_image_avatars");
        check(!folder.empty());
        for (const gamedbgen::File& f : gamedbgen::avatarFiles()) {
            const std::filesystem::path path = std::filesystem::path(folder) / f.path;
            std::filesystem::create_directories(path.parent_path());
            FILE* out = std::fopen(path.c_str(), "wb");
            check(out != nullptr);
            check(std::fwrite(f.bytes.data(), 1, f.bytes.size(), out) == f.bytes.size());
            std::fclose(out);
        }
        avatar::setFolder((folder + "/AVATAR").c_str());
        return true;
    }();
    check(written);
}

// The avatar as the card gave it: bounded ids, and the record shows its own portrait.
void checkAvatar(const cPlayerData& record)
{
    check(record.avatar.type == 0 || record.avatar.type == 1);
    for (int i = 0; i < cAvatarData::kNUM_PARTS; ++i)
        check(cAvatarData::isPartID(record.avatar.type, record.avatar.partsId[i]));
    check(record.avatarPrintImage != nullptr);
    check(record.avatarPrintImage == record.avatar.getPrintImage());
    check(record.avatarTexture == record.avatar.getTexture());
}

uint32_t word(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// The second record: the first changed by the tail's bytes.
void changeRecord(cPlayerData& second, const uint8_t* t)
{
    second.homeArea = t[0];
    second.driverClass.classNo = int8_t(t[1]);
    second.storyRounds = int32_t(word(t + 2));
    second.battleCounters[0] = word(t + 6);
    second.battleCounters[1] = word(t + 10);
    second.battleCounters[3] = t[14];
    second.battleCounters[4] = t[15];
    second.garage.currentCar = int16_t(int8_t(t[16]));
    second.rivalBattle.conquered = word(t + 17);
    for (int i = 0; i < cPlayerData::kNUM_BEST_TIMES; ++i) {
        cRecordData& r = second.bestTimes[i];
        r.carId = uint16_t(t[21 + (i % 8)] << 8 | t[29 + (i % 8)]);
        r.time = word(t + 37 + 4 * (i % 4));
        r.flags = t[53 + (i % 4)];
    }
    second.teamText[0] = char(t[57] & 0x7F);
}

// The rival choice as the course selection sub-pack drives it: up to eight of the rivals on a
// course from the input (more than six show as six), the cursor from the input and at and past
// both ends of the list.
void runRivalChoice(Screens& s, const cPlayerData& first, const uint8_t* t, const cRivalDB& rivals)
{
    for (cCourseData& c : s.rivalCourses.records) {
        std::memcpy(c.dirNames[0], t + 100, sizeof c.dirNames[0]);
        std::memcpy(c.dirNames[1], t + 108, sizeof c.dirNames[1]);
    }
    cCourseDB* const tableCourses = cCourseDB::_pInstance;
    cCourseDB::_pInstance = &s.rivalCourses;
    cGameSession::_pInstance = &s.session;
    s.session.getPlayer()->data.rivalBattle = first.rivalBattle;

    cVeloRivalSelect& choice = *s.rival;
    std::vector<const cRivalData*> offered;
    for (size_t i = 0; i < size_t(t[140] % 9) && i < rivals.records.size(); ++i)
        offered.push_back(&rivals.records[(i + t[141]) % rivals.records.size()]);
    const long course = long(int8_t(t[142]));
    const bool hasRow = cVeloRivalSelect::findRow(course) != nullptr;
    choice.setRivals(offered);
    choice.start((unsigned long)course, nullptr);
    choice.tick(0.0f);
    const long shown = offered.size() < 6 ? long(offered.size()) : 6;
    for (long c : {long(int8_t(t[143])), 0L, shown - 1, shown, 6L, -1L}) {
        choice.changeCursor(c);
        check(choice.marks->currentMomlistId() <= 4);
        if (hasRow && c >= 0 && c < shown)
            check(choice.currentMomlistId() == uint32_t(shown - c + 9));
        if (hasRow)
            check(choice.currentMomlistId() >= 9 && choice.currentMomlistId() <= 15);
    }
    choice.decide();
    choice.end();
    if (hasRow)
        check(choice.currentMomlistId() == 10);
    char route[cVeloRivalSelect::kROUTE_SIZE];
    const char* weather = nullptr;
    const char* time = nullptr;
    cVeloRivalSelect::conditionTexts(word(t + 144), route, &weather, &time);
    check(std::strlen(route) < sizeof route && weather != nullptr && time != nullptr);

    choice.setRivals({});
    s.session.getPlayer()->data.rivalBattle = cRivalBattleStatus();
    cGameSession::_pInstance = nullptr;
    cCourseDB::_pInstance = tableCourses;
}

void runScreens(cPlayerData& first, const uint8_t* t, const uint8_t* image)
{
    Screens& s = screens();
    cPlayerData second = first;
    changeRecord(second, t);
    const int32_t storyBefore = second.storyRounds;

    s.profile.start();
    for (int32_t tab = 0; tab < 4; ++tab) {
        s.profile.update({tab, &first, &second});
        s.profile.update({tab, nullptr, &second});
    }
    check(second.storyRounds == storyBefore); // the opponent's record is only read
    check(cVeloCourseRecord::convCarID(first.garage.cars[0].carId) <= 26);

    const uint32_t code = word(t + 58);
    s.wait.update(code);
    s.wait.update(~code);

    // Rankers straight from the image's bytes: any name, car, time.
    cRanker rankers[2];
    std::memcpy(rankers, image + 16, sizeof rankers);
    rankers[0].name[cRanker::kNAME_SIZE - 1] = '\0';
    rankers[1].name[cRanker::kNAME_SIZE - 1] = '\0';
    s.board.setRecord(time_t(int32_t(word(t + 62))), &rankers[0], &rankers[1],
                      &second.bestTimes[t[66] % cPlayerData::kNUM_BEST_TIMES],
                      &first.bestTimes[t[67] % cPlayerData::kNUM_BEST_TIMES]);
    for (const cVeloCourseRecord::Row& r : s.board.rows) {
        check(r.car >= 0 && r.car <= 26);
        check(r.time.size() <= 8);
    }
    s.board.setRecord(0, nullptr, nullptr, nullptr, nullptr);

    // Rival records from the tail: course codes, portrait numbers, keys; up to eight per course.
    static FuzzRivals rivals;
    rivals.records.clear();
    for (int i = 0; i < 8; ++i) {
        cRivalData r;
        r.courseCode = word(t + 68 + 4 * (i % 4)) ^ uint32_t(i);
        r.veloIndex = int8_t(t[84 + i]);
        r.rivalId = word(t + 92) + uint32_t(i) * 0x100u;
        std::snprintf(r.sectionName, sizeof r.sectionName, "R%d", i);
        rivals.records.push_back(r);
    }
    cRivalDB::_pInstance = &rivals;
    s.image.rivalsByCourse.clear();
    for (const cRivalData& r : rivals.records)
        s.image.rivalsByCourse[int32_t(r.courseCode & 0xFFu)].push_back(&r);
    s.image.startTA();
    s.image.setCourse(long(int8_t(t[96])));
    s.image.routePattern = int8_t(t[97]);
    s.image.tick(0.0f);
    s.image.startVIRA();
    s.image.setCourse(long(rivals.records[0].courseCode & 0xFFu));
    s.image.tick(0.0f);
    s.image.startBoost(code, first.name, second.name);
    s.image.updateBoost(t[98] & 1, t[98] & 2, t[98] & 4);
    s.image.startDecidedEffect(t[98] & 8);
    s.image.rivalsByCourse.clear();
    runRivalChoice(s, first, t, rivals);
    cRivalDB::_pInstance = nullptr;
    check(makeTimeString(long(int32_t(word(t + 37)))).size() <= 8);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    cCarDBLink::findCar = &findCar;
    cCarDBLink::findPart = &findPart;
    static cCourseDB courses;
    static FuzzCard card;
    cCourseDB::_pInstance = &courses;
    cCardIF::pInstance = &card;

    // The card's tail, then the screens' bytes (absent ones 0).
    uint8_t tail[3 + 148] = {};
    for (size_t i = 0; i < sizeof tail && cCardIF::kIMAGE_SIZE + i < size; ++i)
        tail[i] = data[cCardIF::kIMAGE_SIZE + i];
    card.cardState = tail[0] & 7;
    card.left = tail[1] & 1;
    courses.count = int32_t(tail[2]) - 8; // below 0 to far beyond the twelve stored courses

    cPlayerData record;
    cGameConfig config;
    config.init();
    cPlayerDataManager manager(&record);
    manager.gameConfig = &config;
    manager.initialize();
    std::memset(manager.image, 0, sizeof manager.image);
    if (size != 0) // an empty input may come with a null pointer
        std::memcpy(manager.image, data, size < sizeof manager.image ? size : sizeof manager.image);

    const uint32_t bad = manager.checkCRC();
    check((bad & ~0x3Eu) == 0);
    const size_t words = size / 2 < 904 ? size / 2 : 904;
    cCardIF::CalcCRC(manager.image, manager.image + 2 * words);
    const int32_t kind = manager.checkCardData();
    check(kind >= 0 && kind <= 12);
    manager.checkIssuedCard();
    manager.checkInterimCard();
    manager.updateCardVersion();
    writeAvatarFiles();
    if (manager.applyCardData()) {
        checkAvatar(record);
        check(manager.applyCardDataEx());
        check(record.homeArea < cPlayerData::kNUM_HOME_AREAS);
        check(record.garage.carCount <= cGarage::kMAX_CARS);
        check(record.garage.carCount == 0
              || (record.garage.currentCar >= 0
                  && record.garage.currentCar < record.garage.carCount));
        check(std::strlen(record.name) <= size_t(cPlayerDataManager::kNAME_BYTES));
        check(record.storyRounds >= 0 && record.storyRounds <= cPlayerData::kSTORY_ROUNDS_MAX);
        check(record.points >= 0 && record.points <= cPlayerData::kPOINTS_MAX);
        check(record.driverClass.classNo >= 0 && record.driverClass.classNo <= 16);
        static FuzzCars cars;
        cCarDB::_pInstance = &cars;
        runScreens(record, tail + 3, manager.image);
        cCarDB::_pInstance = nullptr;
    }
    manager.syncCardData(tail[1] & 2 ? 0x3E : 0);
    checkAvatar(record);
    check(manager.image[86] <= cPlayerDataManager::kMAX_STORED_CARS);
    cCardIF::CalcAllCRC(manager.image);
    check(manager.checkCRC() == 0);
    manager.checkCardData();
    manager.mergePlayerData(cPlayerDataManager::MERGE_MODE(tail[1] >> 7), true, false);

    cCardIF::pInstance = nullptr;
    cCourseDB::_pInstance = nullptr;
    cCarDBLink::findCar = nullptr;
    cCarDBLink::findPart = nullptr;
    return 0;
}
