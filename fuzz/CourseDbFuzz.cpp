// Fuzz target: the course database over any settings text from memory. Checked: at most 256
// records, the selectable count within them, bounded checkpoint and gallery counts, every text
// field terminated inside its array, and lookups by name finding records of that name.
#include <cstdint>
#include <cstring>

#include "app/base/cSettingFile.h"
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
    return 0;
}
