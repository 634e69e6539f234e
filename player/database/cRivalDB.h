#pragma once
// The rival database: the computer rivals of the story mode, each with its names and team, the
// course and conditions of its battle, its car and two car set-ups, its time table and
// bonuses, its spoken lines and the tuning of its driving. Filled once at start-up from
// "./data/GAME/RIVAL_DATA.ini", the cars from "./data/GAME/RIVALSPEC_DATA.ini", after the course
// and car databases; read without locks afterwards.
//
// A rival id is 0xFF000000 | ordinal on its course << 16 | course index << 8 | rival number, and
// its low byte is the index of the rival's record, so at most 256 rivals are kept.
#include <cstdint>
#include <string>
#include <vector>

#include "app/base/tSingletonSupport.h"
#include "carmodel/spec/cCarSpec.h"

class cSettingFile;
class cCourseDB;
class cCarDB;

class cRivalData
{
public:
    static constexpr uint32_t kNO_COURSE = 0xFFFF00FFu;
    static constexpr int kLINES = 7; // start, leader, behind, stride, taken, pass leader, behind
    // The id word: byte 0 the table index, byte 1 the course index, bits 16-18 the position on
    // the course.
    static constexpr uint32_t courseOf(uint32_t id) { return (id >> 8) & 0xFFu; }
    static constexpr uint32_t positionOf(uint32_t id) { return (id >> 16) & 7u; }

    char sectionName[32] = {};
    char name[32] = {};
    char team[32] = {};
    uint32_t rivalId = 0xFFFFFFFFu;
    int32_t flags = 0;
    uint32_t courseCode = kNO_COURSE;
    uint32_t secondCourseCode = kNO_COURSE;
    uint16_t carId = 0xFFFF;
    cCarSpec carSpec;
    cCarSpec secondCarSpec;
    int32_t winBonus = 0;
    int32_t timeTable[4] = {90, 90, 90, 90}; // seconds: the starting limit, three extensions
    int32_t weather2AddTime = 0;
    float advBonusRate = 0.0f;
    int32_t raceBgmIndex = 0;
    char scenario[32] = {};
    char lines[kLINES][64] = {};
    float lineRangeMid = 40.0f;
    float lineRangeFar = 100.0f;
    int32_t versusNameIndex = 0;
    float keepUpLength[2] = {0.0f, 0.0f};
    float racePace = 0.0f;
    int32_t stars = 0;
    int32_t veloIndex = 0;

    // The values of a rival whose section is missing; both set-ups as created.
    cRivalData();
};

class cRivalDB : public tSingletonSupport<cRivalDB>
{
public:
    static constexpr int32_t kMAX_RIVALS = 256;

    std::vector<cRivalData> records;
    int32_t courseCount = 0;              // selectable courses at load time
    std::vector<int32_t> rivalsPerCourse; // courseCount counters
    int32_t recordCount = 0;

    cRivalDB() = default;
    cRivalDB(const cRivalDB&) = delete;
    cRivalDB& operator=(const cRivalDB&) = delete;
    virtual ~cRivalDB() = default;
    virtual void prepare() = 0;

    // The first record whose section name equals name (exact), or null.
    const cRivalData* get(const char* name) const;
    // The record a rival id's low byte indexes, or null.
    const cRivalData* getById(uint32_t rivalId) const;
    // The database keeps no rival flags.
    uint32_t getRivalFlags() const { return 0; }
};

class cRivalDB_Dynamic : public cRivalDB
{
public:
    static constexpr const char* kDATA_PATH = "./data/GAME/RIVAL_DATA.ini";
    static constexpr const char* kSPEC_PATH = "./data/GAME/RIVALSPEC_DATA.ini";
    std::string dataPath = kDATA_PATH;
    std::string specPath = kSPEC_PATH;

    // Loads both files; the database stays empty when the rival file does not load.
    void prepare() override;
    // The same from loaded files, against the given course and car databases (either may be
    // null: no course is found, no car name is known). More than 256 rivals are refused whole.
    void prepare(cSettingFile& rivals, const cSettingFile& specs, const cCourseDB* courses,
                 const cCarDB* cars);

    // Loads specPath and applies its section to spec; false, spec untouched, when the file or
    // the section is missing.
    bool setRivalCarSpec(cCarSpec* spec, const char* sectionName) const;
    // The same from a loaded file.
    static bool setRivalCarSpec(const cSettingFile& specs, cCarSpec* spec, const char* sectionName);
};
