// Fuzz target: the game settings database from memory: a course text and the settings text
// (pieces separated by form feeds). Checked: the per-course table holds four entries per
// selectable course, and every course code finds an entry of the table or none.
#include <cstdint>
#include <string>
#include <vector>

#include "app/base/cSettingFile.h"
#include "fuzz/FuzzSupport.h"
#include "player/database/cCourseDB.h"
#include "player/database/cGameDB.h"
#include "tools/gamedbgen/GameDbGen.h"

namespace {

using fuzzsupport::check;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<std::string> pieces = gamedbgen::splitPieces(data, size);
    pieces.resize(2);
    cSettingFile courseFile, gameFile;
    courseFile.loadFromMemory(pieces[0].data(), pieces[0].size());
    gameFile.loadFromMemory(pieces[1].data(), pieces[1].size());
    cCourseDB_Dynamic courses;
    courses.prepare(courseFile);
    cGameDB_Dynamic db;
    db.prepare(gameFile, &courses);
    check(db.setting != nullptr);
    const std::vector<sCourseTimeSetting>& table = db.setting->courseTimes;
    check(table.size() == size_t(courses.selectableCount) * 4);
    const uint32_t codes[] = {0u, 0x11000000u, 0xFFFFFFFFu, 0x000000FFu, 0x10120004u};
    for (uint32_t base : codes) {
        for (uint32_t course = 0; course < 260; course += 7) {
            const uint32_t code = (base & 0xFFFFFF00u) | (course & 0xFFu);
            const sCourseTimeSetting* entry = db.getCourseTimeSetting(code);
            if (entry)
                check(entry >= table.data() && entry < table.data() + table.size());
            else
                check((course & 0xFFu) * 4 + 3 >= table.size());
        }
    }
    for (int32_t difficulty = -1; difficulty < 6; ++difficulty)
        for (const sCourseTimeSetting& e : table)
            check(difficulty == 2 ? e.difficultyAdjustment(difficulty) == 0 : true);
    return 0;
}
