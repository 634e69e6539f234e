// Fuzz target: the course database over any settings text from memory. Checked: at most 256
// records, the selectable count within them, bounded checkpoint and gallery counts, every text
// field terminated inside its array, and lookups by name finding records of that name. The
// records then go through the developer tools' condition tables: the course table maker's work
// list (at most its 24 rows, course indices 0 to 5 the database has, the course type's low
// half-byte in bits 16 to 19) and the course show's flight range (inside the centre path).
#include <cstdint>
#include <cstring>

#include "app/base/cSettingFile.h"
#include "devtools/seqCreateCourseTbl.h"
#include "devtools/seqShowCourse.h"
#include "fuzz/FuzzSupport.h"
#include "player/database/cCourseDB.h"

namespace {

using fuzzsupport::check;

template <size_t N>
bool bounded(const char (&field)[N])
{
    return std::memchr(field, '\0', N) != nullptr;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    cSettingFile file;
    file.loadFromMemory(reinterpret_cast<const char*>(data), size);
    cCourseDB_Dynamic db;
    db.prepare(file);
    check(db.count == int32_t(db.records.size()) && db.count <= cCourseDB::kMAX_COURSES);
    check(db.selectableCount >= 0 && db.selectableCount <= db.count);
    for (const cCourseData& c : db.records) {
        check(c.checkpointCount >= 0 && c.checkpointCount <= cCourseData::kMAX_CHECKPOINTS);
        check(c.galleryPaths.size() <= size_t(cCourseData::kMAX_GALLERY_PATHS));
        check(c.courseType == cCourseData::kCOURSE_TYPE_LAPS || c.lapCount == 0);
        check(bounded(c.name) && bounded(c.sectionName) && bounded(c.dirNames[1])
              && bounded(c.centerPath) && bounded(c.cornerSegment));
        for (const cCourseModelSet& set : c.modelSets)
            for (const auto& f : set.files)
                check(bounded(f));
        for (int32_t t : c.rankTimes)
            check(t >= 0);
        const cCourseData* found = db.find(c.sectionName);
        check(found && std::strcmp(found->sectionName, c.sectionName) == 0);
    }
    check(db.get(db.count) == nullptr);

    cCourseDB* const previous = cCourseDB::_pInstance;
    cCourseDB::_pInstance = &db;
    seqCreateCourseTbl maker;
    maker.onCreate(nullptr);
    cCourseDB::_pInstance = previous;
    check(maker.work.size() <= size_t(seqCreateCourseTbl::kROWS));
    for (const seqCreateCourseTbl::sWork& w : maker.work) {
        const int32_t index = int32_t(w.courseCode & 0xFF);
        check(index < 6 && db.get(index) != nullptr);
        check(((w.courseCode >> 16) & 0xF) == (uint32_t(db.get(index)->courseType) & 0xF));
        check((w.courseCode >> 28) == 0 && ((w.courseCode >> 24) & 0xF) <= 1 && ((w.courseCode >> 20) & 0xF) <= 1);
        check(w.label.size() < 64);
    }
    for (const cCourseData& c : db.records) {
        for (const int32_t points : {0, 2, 11, 500}) {
            int32_t start = -1, end = -1;
            seqShowCourse::flightRange(&c, points, &start, &end);
            check(start >= 0 && start <= (points > 0 ? points : 0));
            check(points > 0 ? end == points - seqShowCourse::kEND_MARGIN : end == 1);
        }
    }
    return 0;
}
