// Fuzz target: the course database over any settings text from memory. Checked: at most 256
// records, the selectable count within them, bounded checkpoint and gallery counts, every text
// field terminated inside its array, and lookups by name finding records of that name. The
// records then go through the developer's course chooser on trigger words from the input (after
// a NUL byte, two bytes a frame; without one, decide four times): a code handed back names a
// shown record with a model, its type's low bits and cursors within their lists. Then through the
// developer tools' condition tables: the course table maker's work list (at most its 24 rows,
// course indices 0 to 5 the database has, the course type's low half-byte in bits 16 to 19), the
// course show's flight range (inside the centre path) and the all-courses-and-cars loop's
// conditions (those of the records it has, in their order, or its error without any).
#include <cstdint>
#include <cstring>
#include <vector>

#include "app/base/cSettingFile.h"
#include "app/base/cTimer.h"
#include "app/cSequenceManager.h"
#include "cabinet/cUi.h"
#include "devtools/seqCreateCourseTbl.h"
#include "devtools/seqLoopAllCourseAndCar.h"
#include "devtools/seqShowCourse.h"
#include "devtools/seqSimpleCourseSelect.h"
#include "engine/render/sFix.h"
#include "engine/system/sSystem.h"
#include "fuzz/FuzzSupport.h"
#include "player/database/cCourseDB.h"

namespace {

using fuzzsupport::check;

template <size_t N>
bool bounded(const char (&field)[N])
{
    return std::memchr(field, '\0', N) != nullptr;
}

constexpr size_t kMAX_KEY_FRAMES = 512;

// Starts the chooser as its child and keeps the code it hands back.
class ChooserParent : public cSequence
{
public:
    void onCreate(void*) override
    {
        cSequenceManager::_pInstance->regist(new seqSimpleCourseSelect, slot);
    }
    void childTerminationHandler(long, long code) override
    {
        received = uint32_t(code);
        ended = true;
    }
    uint32_t received = 0;
    bool ended = false;
};

void runChooser(cCourseDB& db, const std::vector<uint32_t>& keys)
{
    cTimer timer;
    cSequenceManager manager;
    cUi ui;
    cSequenceManager::_pInstance = &manager;
    cUi::pInstance = &ui;
    cCourseDB::_pInstance = &db;
    _sSystem::ulFlags |= _sSystem::kFLAG_FIX_ACTIVE;
    const auto frame = [&](uint32_t trigger) {
        ui._ulTrigger = trigger;
        _sFix::clear();
        cTimer::advanceFrame(cTimer::readClock());
        manager.routine(false);
        ui._ulTrigger = 0;
    };
    auto* parent = new ChooserParent;
    const long parentSlot = manager.regist(parent, -1);
    frame(0);
    frame(0);
    for (uint32_t key : keys)
        frame(key);
    for (int i = 0; i < 10 && !parent->ended; ++i)
        frame(0);
    if (parent->ended) {
        const uint32_t code = parent->received;
        const cCourseData* record = db.get(int32_t(code & 0xFFu));
        check(record != nullptr);
        check(record->courseType != cCourseData::kCOURSE_TYPE_HIDDEN);
        check(record->modelSets[0].files[0][0] != '\0');
        check((code >> 16 & 0xFu) == (uint32_t(record->courseType) & 0xFu));
        check((code >> 20 & 0xFu) <= 1 && (code >> 24 & 0xFu) <= 1 && (code >> 28) <= 1);
        check((code & 0xFF00u) == 0);
    }
    if (manager.get(parentSlot)) {
        manager.forceTerminate(parentSlot);
        manager.get(parentSlot)->kill();
        for (int i = 0; i < 5 && manager.orderCount > 0; ++i)
            frame(0);
    }
    _sFix::clear();
    _sSystem::ulFlags &= ~uint32_t(_sSystem::kFLAG_FIX_ACTIVE);
    cCourseDB::_pInstance = nullptr;
    cUi::pInstance = nullptr;
    cSequenceManager::_pInstance = nullptr;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto* nul = static_cast<const uint8_t*>(std::memchr(data, 0, size));
    const size_t textSize = nul ? size_t(nul - data) : size;
    std::vector<uint32_t> keys;
    if (nul) {
        for (const uint8_t* k = nul + 1; k + 1 < data + size && keys.size() < kMAX_KEY_FRAMES;
             k += 2)
            keys.push_back(uint32_t(k[0]) | uint32_t(k[1]) << 8);
    } else {
        keys.assign(4, 0x1u);
    }
    cSettingFile file;
    file.loadFromMemory(reinterpret_cast<const char*>(data), textSize);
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
    runChooser(db, keys);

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
    // The loop takes the conditions of the courses there are, cyclically.
    cCourseDB::_pInstance = &db;
    {
        using Loop = seqLoopAllCourseAndCar;
        const int32_t shown = db.count < Loop::kCOURSES ? db.count : Loop::kCOURSES;
        Loop loop;
        loop.onCreate(nullptr);
        for (int32_t i = 0; i < 2 * Loop::kCONDITIONS; ++i) {
            loop.state = Loop::STATE_INIT;
            loop.tick(false);
            if (shown == 0) {
                check(loop.nextState == Loop::STATE_ERROR && loop.errorText == Loop::kNO_COURSE);
                break;
            }
            check(loop.nextState == Loop::STATE_COURSE_LOAD_START);
            check(loop.courseCode == Loop::codeOf(i % (8 * shown)));
        }
        loop.onExit(nullptr);
    }
    cCourseDB::_pInstance = previous;
    return 0;
}
