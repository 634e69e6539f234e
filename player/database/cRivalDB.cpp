/*
 * Builds the table of rivals from two settings files and answers look-ups by section name or rival
 * id. The RivalOrder list decides which record each rival gets: prepare walks it, and readRival
 * fills one record from its section, with readCourse supplying the course codes and
 * setRivalCarSpec the two car set-ups. The course index and the ordinal go into the rival id, so
 * the course is read before the id is put together. Course and car names are resolved during
 * prepare, so those two databases have to be filled first.
 */
#include "player/database/cRivalDB.h"

#include <cstring>

#include "app/TextHelpers.h"
#include "app/base/cSettingFile.h"
#include "core/nuvoset/Platform.h"
#include "player/database/DatabaseText.h"
#include "player/database/cCarDB.h"
#include "player/database/cCourseDB.h"

namespace {

// The position of a key is the index of its text in cRivalData::lines, so a change of order here
// moves the texts to other lines.
const char* const kLINE_KEYS[cRivalData::kLINES] = {"MlgStart",     "MlgLeader", "MlgBehind",
                                                    "MlgStride",    "MlgTaken",  "MlgPassLeader",
                                                    "MlgPassBehind"};

int32_t intValue(const cSettingFile& file, const char* section, const char* key, int32_t missing)
{
    // The substitute covers only an absent key; a key that is present goes through toInt whatever
    // its text is.
    const char* value = file.getValue(section, key);
    return value ? dbtext::toInt(value, true) : missing;
}

float realValue(const cSettingFile& file, const char* section, const char* key, float missing)
{
    const char* value = file.getValue(section, key);
    return value ? dbtext::toReal(value) : missing;
}

using dbtext::copyValue;

// The course code of a course index with the battle's conditions (each field 4 bits).
uint32_t courseCodeOf(uint32_t course, int32_t courseType, int32_t time, int32_t weather,
                      int32_t direction)
{
    // Course 5 with type 1, time 2, weather 3 and direction 1 gives 0x13210005. Each condition is
    // cut to its 4 bits, so 17 goes in as 1 and cannot spill into its neighbour; the course index
    // itself is not masked.
    return course | (uint32_t(courseType) & 0xFu) << 16 | (uint32_t(time) & 0xFu) << 20
           | (uint32_t(weather) & 0xFu) << 24 | (uint32_t(direction) & 0xFu) << 28;
}

struct Context
{
    // References only, valid while prepare runs. perCourse is the database's own counter list, so
    // readCourse counts straight into it.
    const cSettingFile& rivals;
    const cSettingFile& specs;
    const cCourseDB* courses;
    const cCarDB* cars;
    std::vector<int32_t>& perCourse;
};

// Course codes and the rival's ordinal on its course.
uint32_t readCourse(const Context& c, const char* section, cRivalData& rival)
{
    const char* courseName = c.rivals.getValue(section, "Course");
    // Without a known course both codes keep kNO_COURSE, whose low byte 0xFF then lands in the
    // course byte of the rival id: record 7 gets 0xFF00FF07.
    if (!courseName || !c.courses)
        return 0;
    int32_t index = -1;
    for (size_t i = 0; i < c.courses->records.size() && index < 0; ++i) {
        if (std::strcmp(c.courses->records[i].sectionName, courseName) == 0)
            index = int32_t(i);
    }
    if (index < 0)
        return 0;
    uint32_t ordinal = 0;
    // The counters cover the selectable courses alone. The first rival on such a course gets
    // ordinal 0, the next 1; a rival on a course beyond them gets 0 and is not counted.
    if (index < int32_t(c.perCourse.size()))
        ordinal = uint32_t(c.perCourse[size_t(index)]++);
    const int32_t type = c.courses->records[size_t(index)].courseType;
    const int32_t time = intValue(c.rivals, section, "Time", 0);
    const int32_t dir = intValue(c.rivals, section, "Dir", 0);
    // The two codes differ in their weather alone; course, type, time and direction are shared.
    rival.courseCode =
        courseCodeOf(uint32_t(index), type, time, intValue(c.rivals, section, "Weather", 0), dir);
    rival.secondCourseCode =
        courseCodeOf(uint32_t(index), type, time, intValue(c.rivals, section, "Weather2", 0), dir);
    return ordinal;
}

void readRival(const Context& c, const char* section, uint32_t index, cRivalData& rival)
{
    const cSettingFile& f = c.rivals;
    dbtext::copyCut(rival.sectionName, section);
    const bool japanese = isLanguageJapanese();
    copyValue(rival.name, f, section, japanese ? "Name" : "NameEng");
    copyValue(rival.team, f, section, japanese ? "Team" : "TeamEng");
    rival.flags = int32_t(dbtext::toBits(f.getValue(section, "Flags")));
    const uint32_t ordinal = readCourse(c, section, rival);
    rival.winBonus = intValue(f, section, "WinBonus", 0);
    // Without a Car key the id stays at the record's initial 0xFFFF; a key that cannot be looked
    // up for want of a car database gives kNO_CAR.
    if (const char* car = f.getValue(section, "Car"))
        rival.carId = c.cars ? c.cars->find(car) : cCarDB::kNO_CAR;
    const char* spec = f.getValue(section, "CarSpec");
    // CarSpec alone fills both set-ups, and CarSpec2 replaces it for the second. With CarSpec2
    // alone the first set-up stays as the constructor left it.
    if (spec) {
        cRivalDB_Dynamic::setRivalCarSpec(c.specs, &rival.carSpec, spec);
        const char* second = f.getValue(section, "CarSpec2");
        cRivalDB_Dynamic::setRivalCarSpec(c.specs, &rival.secondCarSpec, second ? second : spec);
    } else if (const char* second = f.getValue(section, "CarSpec2")) {
        cRivalDB_Dynamic::setRivalCarSpec(c.specs, &rival.secondCarSpec, second);
    }
    rival.raceBgmIndex = intValue(f, section, "RaceBGMIndex", 0);
    copyValue(rival.scenario, f, section, "Scenario");
    for (int i = 0; i < cRivalData::kLINES; ++i)
        copyValue(rival.lines[i], f, section, kLINE_KEYS[i]);
    rival.lineRangeMid = realValue(f, section, "MlgRangeMid", 40.0f);
    rival.lineRangeFar = realValue(f, section, "MlgRangeFar", 100.0f);
    rival.versusNameIndex = intValue(f, section, "VersusNameIndex", 0);
    // Needs readCourse to have run. Ordinal 2 on course index 5 for record 17 gives 0xFF020511.
    // The index is not masked, so the limit of 256 rivals is what keeps it out of the course byte.
    rival.rivalId = 0xFF000000u | (ordinal & 0xFFu) << 16 | (rival.courseCode & 0xFFu) << 8 | index;
    dbtext::toIntList(f.getValue(section, "TimeTable"), rival.timeTable, 4);
    rival.weather2AddTime = intValue(f, section, "Weather2AddTime", 0);
    rival.advBonusRate = realValue(f, section, "AdvBonusRate", 0.0f);
    dbtext::toRealList(f.getValue(section, "KeepUpLength"), rival.keepUpLength, 2);
    rival.racePace = realValue(f, section, "RacePace", 0.0f);
    rival.stars = intValue(f, section, "Stars", 0);
    rival.veloIndex = intValue(f, section, "VeloIndex", 0);
}

} // namespace

cRivalData::cRivalData()
{
    carSpec.init();
    secondCarSpec.init();
}

const cRivalData* cRivalDB::get(const char* name) const
{
    if (!name)
        return nullptr;
    for (const cRivalData& rival : records) {
        if (std::strcmp(rival.sectionName, name) == 0)
            return &rival;
    }
    return nullptr;
}

const cRivalData* cRivalDB::getById(uint32_t rivalId) const
{
    // The upper bytes are ignored, so ids that differ just in course or ordinal find the same
    // record. The initial id 0xFFFFFFFF asks for record 255 and gives null in a smaller table.
    const size_t index = rivalId & 0xFFu;
    return index < records.size() ? &records[index] : nullptr;
}

void cRivalDB_Dynamic::prepare()
{
    cSettingFile rivals;
    cFileUtil::ReadResult result = cFileUtil::READ_OK;
    if (!rivals.load(dataPath.c_str(), &result)) {
        nuvo::Platform::printf("[cRivalDB] %s not loaded (%s); no rivals\n", dataPath.c_str(),
                               cFileUtil::describe(result));
        return;
    }
    cSettingFile specs;
    // A missing spec file is not fatal: with no sections to find, setRivalCarSpec leaves the
    // set-ups alone and the rest of each rival is still read.
    if (!specs.load(specPath.c_str(), &result))
        nuvo::Platform::printf("[cRivalDB] %s not loaded (%s); rivals keep new cars\n",
                               specPath.c_str(), cFileUtil::describe(result));
    prepare(rivals, specs, cCourseDB::_pInstance, cCarDB::_pInstance);
}

void cRivalDB_Dynamic::prepare(cSettingFile& rivals, const cSettingFile& specs,
                               const cCourseDB* courses, const cCarDB* cars)
{
    // Emptied before the list is looked at, so a missing or refused list leaves an empty database
    // and not the previous one.
    records.clear();
    recordCount = 0;
    courseCount = 0;
    rivalsPerCourse.clear();
    SETTING_ENTRY* order = rivals.openList("RivalOrder");
    if (!order)
        return;
    // The list belongs to this function from openList on, so this early return has to delete it
    // just as the normal end does.
    if (order->count > kMAX_RIVALS) {
        nuvo::Platform::printf("[cRivalDB] %d rivals refused; at most %d\n", order->count,
                               kMAX_RIVALS);
        delete order;
        return;
    }
    // Creates all the records with their default values at once, so the rivals skipped below still
    // have a valid record.
    records.resize(size_t(order->count));
    recordCount = order->count;
    courseCount = courses ? courses->selectableCount : 0;
    rivalsPerCourse.assign(size_t(courseCount), 0);
    const Context context{rivals, specs, courses, cars, rivalsPerCourse};
    for (uint32_t index = 0; index < uint32_t(recordCount); ++index) {
        // The position in the list, not the number written beside the name, decides the record. A
        // differing number is reported and the rival is still read.
        const settingKeyData& entry = *order->current++;
        const int32_t number = dbtext::toInt(entry.key, false);
        // Other code takes a rival id's low byte as the index of its record.
        if (number != int32_t(index))
            nuvo::Platform::printf("[cRivalDB] rival %s has the number %d at index %u\n",
                                   entry.value, number, index);
        // The record is left at its defaults and not removed, so the rivals after it keep their
        // indices.
        if (!rivals.searchCategory(entry.value))
            continue;
        readRival(context, entry.value, index, records[index]);
    }
    delete order;
}

bool cRivalDB_Dynamic::setRivalCarSpec(cCarSpec* spec, const char* sectionName) const
{
    // The file is read again on each call; callers with several sections to apply can load it once
    // and use the static overload.
    cSettingFile specs;
    if (!specs.load(specPath.c_str()))
        return false;
    return setRivalCarSpec(specs, spec, sectionName);
}

bool cRivalDB_Dynamic::setRivalCarSpec(const cSettingFile& specs, cCarSpec* spec,
                                       const char* section)
{
    if (!spec || !section || !specs.searchCategory(section))
        return false;
    // Writes to out just when the key exists. The shared v may therefore still hold an earlier
    // key's value, which is why each use of it depends on the returned bool.
    auto present = [&](const char* key, int32_t* out) {
        const char* value = specs.getValue(section, key);
        if (value)
            *out = dbtext::toInt(value, true);
        return value != nullptr;
    };
    int32_t v = 0;
    if (present("CarID", &v))
        spec->carId = uint16_t(v);
    if (present("BodyColor", &v))
        spec->bodyColor = uint16_t(v);
    static const struct
    {
        const char* key;
        cCarSpec::LEVEL level;
    } kLevels[] = {{"EngineLevel", cCarSpec::ENGINE},
                   {"BodyLevel", cCarSpec::BODY},
                   {"FootworkLevel", cCarSpec::FOOTWORK},
                   {"ExhaustLevel", cCarSpec::EXHAUST},
                   {"ElectricalLevel", cCarSpec::ELECTRICAL}};
    for (const auto& level : kLevels) {
        // A level is kept to three bits, so 9 is applied as 1.
        if (present(level.key, &v))
            spec->setLevel(level.level, v & 7);
    }
    // Bit 15 of the tuning word takes the lowest bit of the value and the other 15 bits stay:
    // tuning 0x0123 with MissionType 1 becomes 0x8123.
    if (present("MissionType", &v))
        spec->tuning = uint16_t((spec->tuning & 0x7FFFu) | ((uint32_t(v) & 1u) << 15));
    if (const char* value = specs.getValue(section, "OptionFlag"))
        spec->optionFlag = uint16_t(dbtext::toBits(value));
    if (const char* value = specs.getValue(section, "CarFlag"))
        spec->carFlag = dbtext::toBits(value);
    // The plate is set on every successful call, unlike the fields above: a missing number goes in
    // as 0, a missing area or kana as null.
    int32_t small = 0;
    int32_t large = 0;
    present("nump_small", &small);
    present("nump_large", &large);
    spec->plate.set(specs.getValue(section, "nump_area"), small,
                    specs.getValue(section, "nump_kana"), large);
    // Without a parts set the list stays as it is.
    if (present("partsset_id", &v)) {
        const uint16_t list[2] = {uint16_t(v), cCarSpec::kLIST_END};
        spec->setPartsList(list);
    }
    return true;
}
