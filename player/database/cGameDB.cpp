#include "player/database/cGameDB.h"

#include <cstdio>

#include "app/base/cSettingFile.h"
#include "core/nuvoset/Platform.h"
#include "player/database/DatabaseText.h"
#include "player/database/cCourseDB.h"

namespace {

const char* const kCONDITION_SECTIONS[sGameSetting::kCONDITIONS] = {
    "Dry_Forward", "Dry_Backward", "Rain_Forward", "Rain_Backward"};
// Rows of the class tables.
const char kCLASS_LETTERS[sGameSetting::kCLASSES] = {'D', 'C', 'B', 'A', 'S'};

struct IntKey
{
    const char* key;
    int32_t sGameSetting::*field;
};
struct RealKey
{
    const char* key;
    float sGameSetting::*field;
};

const IntKey kPOINT_INTS[] = {
    {"StoryBattlePoint", &sGameSetting::storyBattlePoint},
    {"Story2ndWinBonus", &sGameSetting::story2ndWinBonus},
    {"RaceBonus", &sGameSetting::raceBonus},
    {"TAFinishBonus", &sGameSetting::taFinishBonus},
    {"TARecordBonus", &sGameSetting::taRecordBonus},
    {"VSWinnerBonus", &sGameSetting::vsWinnerBonus},
    {"VSStrWinBonusBase", &sGameSetting::vsStrWinBonusBase},
    {"VSStrWinBonusMax", &sGameSetting::vsStrWinBonusMax},
    {"NetWinnerBonus", &sGameSetting::netWinnerBonus},
    {"NetStrWinBonusBase", &sGameSetting::netStrWinBonusBase},
    {"NetStrWinBonusMax", &sGameSetting::netStrWinBonusMax},
    {"NetStrWinLimitBonus", &sGameSetting::netStrWinLimitBonus},
};
const RealKey kPOINT_REALS[] = {
    {"Story3rdBonusRate", &sGameSetting::story3rdBonusRate},
    {"VSAdvantageBonusRate", &sGameSetting::vsAdvantageBonusRate},
    {"VSAdvantageBonusMax", &sGameSetting::vsAdvantageBonusMax},
    {"StoryAdvantageBonusMax", &sGameSetting::storyAdvantageBonusMax},
};
const IntKey kAVATAR_INTS[] = {
    {"AvatarPointWin", &sGameSetting::avatarPointWin},
    {"AvatarPointLose", &sGameSetting::avatarPointLose},
    {"AvatarPointRetire", &sGameSetting::avatarPointRetire},
    {"AvatarPointStrWin", &sGameSetting::avatarPointStrWin},
};
const IntKey kCLASS_INTS[] = {
    {"Pride_StartPoint", &sGameSetting::prideStartPoint},
    {"Pride_WinnerAddition", &sGameSetting::prideWinnerAddition},
    {"Pride_Loseraddition", &sGameSetting::prideLoserAddition},
    {"Pride_NoContestAddition", &sGameSetting::prideNoContestAddition},
    {"WinsToPromote", &sGameSetting::winsToPromote},
    {"LosesToDroppedDown", &sGameSetting::losesToDroppedDown},
    {"PromotionSuccessPointBegin", &sGameSetting::promotionSuccessPointBegin},
    {"PromotionFailedPointBegin", &sGameSetting::promotionFailedPointBegin},
    {"DroppedDownPointBegin", &sGameSetting::droppedDownPointBegin},
};

template <size_t N>
void readInts(const cSettingFile& file, const char* section, const IntKey (&keys)[N],
              sGameSetting& setting)
{
    for (const IntKey& k : keys) {
        if (const char* value = file.getValue(section, k.key))
            setting.*k.field = dbtext::toInt(value, true);
    }
}

// The row of key "Class%c_<table>" with the class letter.
void readClassRow(const cSettingFile& file, const char* table, char letter,
                  int32_t (&row)[sGameSetting::kCLASS_COLUMNS])
{
    char key[64];
    std::snprintf(key, sizeof(key), "Class%c_%s", letter, table);
    dbtext::toIntList(file.getValue("DrvClassPointTable", key), row, sGameSetting::kCLASS_COLUMNS);
}

void readCourseTimes(const cSettingFile& file, const cCourseDB* courses, sGameSetting& setting)
{
    const int32_t n = courses ? courses->selectableCount : 0;
    setting.courseTimes.assign(size_t(n) * sGameSetting::kCONDITIONS, sCourseTimeSetting());
    char section[2 * settingKeyData::kFIELD_SIZE];
    for (int32_t c = 0; c < n; ++c) {
        for (int condition = 0; condition < sGameSetting::kCONDITIONS; ++condition) {
            std::snprintf(section, sizeof(section), "%s_%s",
                          courses->records[size_t(c)].sectionName, kCONDITION_SECTIONS[condition]);
            if (!file.searchCategory(section))
                continue;
            sCourseTimeSetting& entry =
                setting.courseTimes[size_t(c) * sGameSetting::kCONDITIONS + size_t(condition)];
            dbtext::toIntList(file.getValue(section, "TimeTable"), entry.timeTable, 4);
            dbtext::toIntList(file.getValue(section, "DiffAdjust"), entry.diffAdjust, 4);
            if (const char* boost = file.getValue(section, "SlowCarBoost"))
                entry.slowCarBoost = dbtext::toReal(boost);
        }
    }
}

void readPenalties(const cSettingFile& file, sGameSetting& setting)
{
    char section[32];
    for (int level = 1; level < sGameSetting::kPENALTY_LEVELS; ++level) {
        std::snprintf(section, sizeof(section), "CheatPenaltyTable%d", level);
        sCheatPenalty& entry = setting.cheatPenalty[level];
        struct
        {
            const char* key;
            int32_t* field;
        } const keys[] = {
            {"PridePenaltyThreshold", &entry.pridePenaltyThreshold},
            {"PridePenaltyTargetPoint", &entry.pridePenaltyTargetPoint},
            {"ClassDrainRange", &entry.classDrainRange},
            {"BattleCountAddition", &entry.battleCountAddition},
        };
        for (const auto& k : keys) {
            if (const char* value = file.getValue(section, k.key))
                *k.field = dbtext::toInt(value, true);
        }
    }
    // The recovery keys are read in order up to the first missing one; it and the keys after it
    // keep their defaults.
    int32_t* const recover[] = {&setting.recoverPerPlayCount, &setting.powerOffCounterRecover,
                                &setting.wanDisconnectCounterRecover};
    const char* const recoverKeys[] = {"RecoverPerPlayCount", "PowerOffCounterRecover",
                                       "WanDisconnectCounterRecover"};
    for (int i = 0; i < 3; ++i) {
        const char* value = file.getValue("CheatPenaltyRecover", recoverKeys[i]);
        if (!value)
            break;
        *recover[i] = dbtext::toInt(value, true);
    }
}

} // namespace

int32_t sCourseTimeSetting::difficultyAdjustment(int32_t difficulty) const
{
    switch (difficulty) {
    case 0:
        return diffAdjust[0];
    case 1:
        return diffAdjust[1];
    case 3:
        return diffAdjust[2];
    case 4:
        return diffAdjust[3];
    default:
        return 0;
    }
}

const sCourseTimeSetting* cGameDB::getCourseTimeSetting(uint32_t courseCode) const
{
    if (!setting)
        return nullptr;
    const size_t course = courseCode & 0xFFu;
    const size_t wet = (courseCode >> 24) & 0xFu ? 1 : 0;
    const size_t reverse = (courseCode >> 28) & 0xFu ? 1 : 0;
    const size_t index = course * sGameSetting::kCONDITIONS + 2 * wet + reverse;
    if (index >= setting->courseTimes.size())
        return nullptr;
    return &setting->courseTimes[index];
}

void cGameDB_Dynamic::prepare()
{
    cSettingFile file;
    cFileUtil::ReadResult result = cFileUtil::READ_OK;
    if (!file.load(dataPath.c_str(), &result)) {
        nuvo::Platform::printf("[cGameDB] %s not loaded (%s); no game settings\n", dataPath.c_str(),
                               cFileUtil::describe(result));
        return;
    }
    prepare(file, cCourseDB::_pInstance);
}

void cGameDB_Dynamic::prepare(const cSettingFile& file, const cCourseDB* courses)
{
    auto made = std::make_unique<sGameSetting>();
    sGameSetting& s = *made;
    readInts(file, "PointAssignment", kPOINT_INTS, s);
    for (const RealKey& k : kPOINT_REALS) {
        if (const char* value = file.getValue("PointAssignment", k.key))
            s.*k.field = dbtext::toReal(value);
    }
    readInts(file, "AvatarPoint", kAVATAR_INTS, s);
    readCourseTimes(file, courses, s);
    for (int row = 0; row < sGameSetting::kCLASSES; ++row) {
        readClassRow(file, "WinnerAddition", kCLASS_LETTERS[row], s.classWinnerAddition[row]);
        readClassRow(file, "LoserAddition", kCLASS_LETTERS[row], s.classLoserAddition[row]);
        readClassRow(file, "ComWinAddition", kCLASS_LETTERS[row], s.classComWinAddition[row]);
    }
    readInts(file, "DrvClassPointTable", kCLASS_INTS, s);
    readPenalties(file, s);
    setting = std::move(made);
}
