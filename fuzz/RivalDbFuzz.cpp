// Fuzz target: the rival database from memory: a course text, the rival text and the car
// set-up text (pieces separated by form feeds), against those courses and the generated
// small car database. Checked: at most 256 rivals, every rival id's low byte its record's
// index, the per-course counters within the rivals, texts terminated, and car set-ups
// whose parts lists stay terminated.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/base/cSettingFile.h"
#include "fuzz/FuzzSupport.h"
#include "player/database/cCarDB.h"
#include "player/database/cCourseDB.h"
#include "player/database/cRivalDB.h"
#include "tools/gamedbgen/GameDbGen.h"

namespace {

using fuzzsupport::check;

template <size_t N>
bool bounded(const char (&field)[N])
{
    return std::memchr(field, '\0', N) != nullptr;
}

class MemoryTables : public cCarDB_External
{
public:
    explicit MemoryTables(std::vector<gamedbgen::Table> tables) : tables_(std::move(tables)) {}
    int readDatabase(CAR_DYN_DB_CMD, const void*, char* buffer, int capacity) override
    {
        if (next_ >= tables_.size())
            return -1;
        const std::string& text = tables_[next_++].bytes;
        return cCarDB_CSV::joinTableText(text.data(), text.size(), buffer, capacity);
    }

private:
    std::vector<gamedbgen::Table> tables_;
    size_t next_ = 0;
};

const cCarDB& cars()
{
    static std::unique_ptr<MemoryTables> db = [] {
        auto made = std::make_unique<MemoryTables>(
            gamedbgen::carTables(gamedbgen::makeModel(gamedbgen::SetSize::Small), false));
        made->prepare();
        return made;
    }();
    return *db;
}

void load(cSettingFile& file, const std::string& text)
{
    file.loadFromMemory(text.data(), text.size());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const cCarDB& carDb = cars();
    std::vector<std::string> pieces = gamedbgen::splitPieces(data, size);
    pieces.resize(3);
    cSettingFile courseFile, rivalFile, specFile;
    load(courseFile, pieces[0]);
    load(rivalFile, pieces[1]);
    load(specFile, pieces[2]);
    cCourseDB_Dynamic courses;
    courses.prepare(courseFile);
    cRivalDB_Dynamic db;
    db.prepare(rivalFile, specFile, &courses, &carDb);
    check(db.recordCount == int32_t(db.records.size()) && db.recordCount <= cRivalDB::kMAX_RIVALS);
    // Refused or without [RivalOrder], nothing is counted.
    check(db.courseCount == (db.recordCount > 0 ? courses.selectableCount : db.courseCount));
    check(db.rivalsPerCourse.size() == size_t(db.courseCount));
    int32_t counted = 0;
    for (int32_t n : db.rivalsPerCourse)
        counted += n;
    check(counted <= db.recordCount);
    for (size_t i = 0; i < db.records.size(); ++i) {
        const cRivalData& r = db.records[i];
        check(bounded(r.sectionName) && bounded(r.name) && bounded(r.team) && bounded(r.scenario));
        for (const auto& line : r.lines)
            check(bounded(line));
        if (r.sectionName[0] != '\0') {
            check((r.rivalId & 0xFFu) == i);
            check(db.getById(r.rivalId) == &r);
        }
        if (r.courseCode != cRivalData::kNO_COURSE)
            check(courses.get(int32_t(r.courseCode & 0xFFu)) != nullptr);
        for (const cCarSpec* spec : {&r.carSpec, &r.secondCarSpec}) {
            check(spec->getPartsCount() <= cCarSpec::kLIST_MAX);
            for (int k = 0; k < spec->getPartsCount(); ++k)
                check(carDb.getPartsByID(spec->carId, spec->parts[k]) != nullptr);
        }
    }
    return 0;
}
