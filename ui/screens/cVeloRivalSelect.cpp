/*
 * Finds the pictures of a course, shows up to six rivals as faces and fills in the one at the
 * cursor, while a second effect marks the rivals already beaten. A course reaches its pictures by
 * section name: findRow looks the name up in the course database, and enumResourceList and start
 * build their paths from the row it gives. start only raises the refresh flag, and the next tick
 * draws through changeCursor. Battle results from the current player choose the car picture, the
 * race conditions and the marks.
 */
#include "ui/screens/cVeloRivalSelect.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "app/TextHelpers.h"
#include "player/cGameSession.h"
#include "player/cPlayer.h"
#include "player/database/cCourseDB.h"
#include "player/database/cRivalDB.h"
#include "render/objects/cResourceStorage.h"
#include "ui/layout/cVeloData.h"
#include "ui/layout/cVeloManager.h"
#include "ui/screens/SelectScreen.h"

namespace {

// By course: the rival pictures. The English table differs only in its name files ("E_").
const sRivalCourseRow kROWS_JP[6] = {
    {"KIRIMI", "K020_rival_portrait_borun_lake_m.efo", "K020_rival_name_L_borun_lake_tervo_m.efo",
     "K020_rival_car_borun_lake_m.efo", "K020_rival_car_borun_lake_m.efo", 0},
    {"SORAGATA", "K020_rival_portrait_tervo_m.efo", "K020_rival_name_L_borun_lake_tervo_m.efo",
     "K020_rival_car_tervo_m.efo", "K020_rival_car_tervo_m.efo", 3},
    {"TSUKIHARA", "K020_rival_portrait_ondra_m.efo", "K020_rival_name_L_ondra_wenro_m.efo",
     "K020_rival_car_ondra_m.efo", "K020_rival_car_ondra_m.efo", 0},
    {"HOSHIKAWA", "K020_rival_portrait_borun_m.efo", "K020_rival_name_L_borun_m.efo",
     "K020_rival_car_borun_m.efo", "K020_rival_car_borun_2nd_m.efo", 0},
    {"MINEOKA", "K020_rival_portrait_wenro_m.efo", "K020_rival_name_L_ondra_wenro_m.efo",
     "K020_rival_car_wenro_m.efo", "K020_rival_car_wenro_m.efo", 4},
    {"YUKISAWA", "K020_rival_portrait_karvelo_m.efo", "K020_rival_name_L_karvelo_m.efo",
     "K020_rival_car_karvelo_m.efo", "K020_rival_car_karvelo_m.efo", 0},
};
// Row order and section names must match kROWS_JP, because designatedRivalBeaten takes its course
// name from the Japanese table in either language.
const sRivalCourseRow kROWS_EN[6] = {
    {"KIRIMI", "K020_rival_portrait_borun_lake_m.efo", "E_K020_rival_name_L_borun_lake_tervo_m.efo",
     "K020_rival_car_borun_lake_m.efo", "K020_rival_car_borun_lake_m.efo", 0},
    {"SORAGATA", "K020_rival_portrait_tervo_m.efo", "E_K020_rival_name_L_borun_lake_tervo_m.efo",
     "K020_rival_car_tervo_m.efo", "K020_rival_car_tervo_m.efo", 3},
    {"TSUKIHARA", "K020_rival_portrait_ondra_m.efo", "E_K020_rival_name_L_ondra_wenro_m.efo",
     "K020_rival_car_ondra_m.efo", "K020_rival_car_ondra_m.efo", 0},
    {"HOSHIKAWA", "K020_rival_portrait_borun_m.efo", "E_K020_rival_name_L_borun_m.efo",
     "K020_rival_car_borun_m.efo", "K020_rival_car_borun_2nd_m.efo", 0},
    {"MINEOKA", "K020_rival_portrait_wenro_m.efo", "E_K020_rival_name_L_ondra_wenro_m.efo",
     "K020_rival_car_wenro_m.efo", "K020_rival_car_wenro_m.efo", 4},
    {"YUKISAWA", "K020_rival_portrait_karvelo_m.efo", "E_K020_rival_name_L_karvelo_m.efo",
     "K020_rival_car_karvelo_m.efo", "K020_rival_car_karvelo_m.efo", 0},
};
// Row 3 is the one row whose carBefore and carAfter differ, so the win changes the car picture for
// that course alone.
constexpr int kDESIGNATED_ROW = 3;

// The position of the first course of that section name, or -1.
long firstCourseNamed(const char* section)
{
    const cCourseDB* db = cCourseDB::_pInstance;
    if (!db)
        return -1;
    for (size_t i = 0; i < db->records.size(); ++i) {
        // The compare stops at the size of the field, so a name that fills it without a terminator
        // is still read within bounds. Repeated names give the lowest position.
        if (std::strncmp(db->records[i].sectionName, section, sizeof db->records[i].sectionName) == 0)
            return long(i);
    }
    return -1;
}

std::string rivalResourcePath(const char* file)
{
    return std::string(cVeloRivalSelect::kRESOURCE_FOLDER) + file;
}

bool isBeatenResult(long result) { return result == 2 || result == 3; }

} // namespace

// Tables
// ------------------------------------------------------------------------------------------------

const sRivalCourseRow* cVeloRivalSelect::findRow(long course)
{
    const sRivalCourseRow* rows = isLanguageJapanese() ? kROWS_JP : kROWS_EN;
    const cCourseDB* db = cCourseDB::_pInstance;
    // Without course records each name lookup gives -1. Course -1 then gets the first row here,
    // and any other course ends at null.
    if (course == -1 && (!db || db->records.empty()))
        return &rows[0];
    // Rows are matched by name, not by position: if SORAGATA is record 4 of the course database,
    // course 4 gives row 1.
    for (int r = 0; r < 6; ++r) {
        const long first = firstCourseNamed(rows[r].course);
        if (first == course)
            return &rows[r];
    }
    return nullptr;
}

long cVeloRivalSelect::resultOf(const cRivalData* rival)
{
    const cGameSession* session = cGameSession::_pInstance;
    const cPlayer* player = session ? session->getPlayer() : nullptr;
    // A missing rival or player gives -1, which isBeatenResult counts as not beaten.
    if (!rival || !player)
        return -1;
    return player->data.rivalBattle.getResult(rival->sectionName);
}

bool cVeloRivalSelect::designatedRivalBeaten()
{
    const cRivalDB* db = cRivalDB::_pInstance;
    const long course = firstCourseNamed(kROWS_JP[kDESIGNATED_ROW].course);
    if (!db || course < 0)
        return false;
    for (const cRivalData& rival : db->records) {
        // The first record of the course settles the answer; later rivals on it are not looked at.
        // The low byte of courseCode is the course position, as in conditionTexts.
        if (long(rival.courseCode & 0xFFu) == course)
            return isBeatenResult(resultOf(&rival));
    }
    return false;
}

void cVeloRivalSelect::conditionTexts(uint32_t code, char route[kROUTE_SIZE], const char** weather,
                                      const char** time)
{
    const bool japanese = isLanguageJapanese();
    const cCourseDB* db = cCourseDB::_pInstance;
    const cCourseData* course = db ? db->get(int32_t(code & 0xFFu)) : nullptr;
    // The code holds the course in bits 0 to 7, night in bits 20 to 23, rain in bits 24 to 27 and
    // the direction in bits 28 to 31. 0x11000002 is course 2, direction 1, rain, day.
    const uint32_t direction = code >> 28;
    // A route outside the course table shows " ".
    const char* name = course && direction < 2 ? course->dirNames[direction] : " ";
    // The prefix takes 6 bytes and the word 16, so together they use 22 of the 32.
    const bool counter = !japanese && std::strncmp(name, "Counterclockwise", 16) == 0;
    // Cut to the 32-byte text.
    if (std::snprintf(route, kROUTE_SIZE, "%s%.*s", counter ? "$x[14]" : "",
                      int(sizeof course->dirNames[0]), name) < 0)
        route[0] = '\0';
    const bool rain = ((code >> 24) & 0xFu) != 0;
    const bool night = ((code >> 20) & 0xFu) != 0;
    if (japanese) {
        *weather = select_screen::sjis(rain ? "雨" : "晴れ");
        *time = select_screen::sjis(night ? "夜" : "昼");
    } else {
        *weather = rain ? "$x[18]Rain" : "$x[18]Clear";
        *time = night ? "$x[18]Night" : "$x[18]Day";
    }
}

// Defeat marks
// ------------------------------------------------------------------------------------------------

cVeloRivalDefeatMark::cVeloRivalDefeatMark() : cVeloEffect(VELO_GAMEPATH("K020_rival_defeat_mark_m"))
{}

void cVeloRivalDefeatMark::start()
{
    // List 0 is also what changeCursor gives a rival that is not beaten.
    for (unsigned long i = 0; i < kMARKS; ++i)
        pushMomlistSwap(1, i, 0);
}

void cVeloRivalDefeatMark::changeCursor(long c)
{
    cursor = int32_t(c);
    const long n = long(rivals.size());
    // Moving the cursor changes the list of a beaten rival, so all marks are set again: results 2
    // and 3 give lists 1 and 2 at the cursor, 3 and 4 elsewhere.
    for (long i = 0; i < n; ++i) {
        const long r = cVeloRivalSelect::resultOf(rivals[size_t(i)]);
        uint32_t v = 0;
        if (i == c)
            v = r == 2 ? 1 : r == 3 ? 2 : 0;
        else
            v = r == 2 ? 3 : r == 3 ? 4 : 0;
        // Marks run backwards like the face slots: with 4 rivals, rival 0 uses mark 3 and rival 3
        // uses mark 0.
        select_screen::listSwitch(*this, 1, uint32_t(n - 1 - i), v);
    }
}

// Rival choice
// ------------------------------------------------------------------------------------------------

cVeloRivalSelect::cVeloRivalSelect() : marks(new cVeloRivalDefeatMark)
{
    marks->initialize(0);
    marks->start();
}

cVeloRivalSelect::~cVeloRivalSelect()
{
    if (marks) {
        marks->destroy();
        delete marks;
    }
}

void cVeloRivalSelect::destroy()
{
    // The marks are shut down here but stay allocated until the destructor deletes them.
    if (marks)
        marks->destroy();
    cRawVeloEffect::destroy();
}

void cVeloRivalSelect::enumResourceList(unsigned long c, cResourceList& list)
{
    const sRivalCourseRow* row = findRow(long(c));
    if (!row)
        return;
    // These paths must stay equal to those in start, which looks the scenes up by the same
    // strings.
    list.appendFile(rivalResourcePath(row->portrait).c_str(), cResourceList::kTYPE_SCENE_DATA_BASE);
    list.appendFile(rivalResourcePath(row->name).c_str(), cResourceList::kTYPE_SCENE_DATA_BASE);
    list.appendFile(rivalResourcePath(designatedRivalBeaten() ? row->carAfter : row->carBefore).c_str(),
                    cResourceList::kTYPE_SCENE_DATA_BASE);
}

void cVeloRivalSelect::setRivals(const std::vector<const cRivalData*>& list)
{
    rivals = list;
    // The marks get their own copy of the pointers, which changeCursor can trim to six without
    // shortening this list.
    if (marks)
        marks->rivals = list;
}

void cVeloRivalSelect::start(unsigned long c, cResourceStorage* storage)
{
    course = int32_t(c);
    // Until the next tick changeCursor only stores the position, so the rivals and the cursor may
    // be set in either order. The flag is raised before the row lookup, so a course without a row
    // is still drawn, with faceOffset as it was.
    refresh = true;
    const sRivalCourseRow* row = findRow(long(c));
    if (!row)
        return;
    faceOffset = row->faceOffset;
    auto scene = [&](const char* file) {
        return storage ? storage->getSceneDatabase(rivalResourcePath(file).c_str()) : nullptr;
    };
    // Six keys share one portrait scene. With a null storage they are given null.
    for (long key = 1; key <= 6; ++key)
        replaceResource(key, scene(row->portrait));
    replaceResource(10, scene(row->name));
    replaceResource(11, scene(designatedRivalBeaten() ? row->carAfter : row->carBefore));
    select_screen::listSwitch(*this, 0, 0, 9);
}

void cVeloRivalSelect::tick(float)
{
    if (!refresh)
        return;
    // Cleared first, because changeCursor returns early while the flag is set.
    refresh = false;
    changeCursor(cursor);
}

void cVeloRivalSelect::changeCursor(long c)
{
    cursor = int32_t(c);
    if (refresh)
        return;
    // More than six rivals: the first six are shown.
    const long n = long(rivals.size() < 6 ? rivals.size() : 6);
    // The list number equals the face slot of the rival: with 4 rivals, cursor 0 gives 13 and
    // cursor 3 gives 10. A cursor out of range keeps the current list, and the loop then draws
    // faces without detail.
    if (c >= 0 && c < n)
        select_screen::listSwitch(*this, 0, 0, uint32_t(n - c + 9));
    for (long i = 0; i < n; ++i) {
        const cRivalData* rival = rivals[size_t(i)];
        const long face = rival ? rival->veloIndex : 0;
        if (i == c && rival) {
            // The offset of the row applies to the portrait only: with offset 3, face 2 shows
            // portrait pattern 5 but name pattern 2.
            setPatternList(1, 0, face + faceOffset, true);
            setPatternList(2, 0, face, true);
            setCopyDrawCount(5, rival->stars);
            setPatternList(6, 0, cVeloManager::convCarId(rival->carId), true);
            // Once a rival is beaten, the race shown is the one in its second course code.
            const uint32_t code = isBeatenResult(resultOf(rival)) ? rival->secondCourseCode : rival->courseCode;
            setPatternList(3, 0, course, true);
            char route[kROUTE_SIZE];
            const char* weather = "";
            const char* time = "";
            conditionTexts(code, route, &weather, &time);
            setOlfTextArrayEx(4, 0, route, true);
            setOlfTextArrayEx(4, 1, weather, true);
            setOlfTextArrayEx(4, 2, time, true);
            // The table's fields need not end within their 32 bytes.
            const std::string rivalName(rival->name, strnlen(rival->name, sizeof rival->name));
            const std::string rivalTeam(rival->team, strnlen(rival->team, sizeof rival->team));
            setOlfTextEx(kCODE_NAME, rivalName.empty() ? " " : rivalName.c_str(), true);
            setOlfTextEx(kCODE_TEAM, rivalTeam.empty() ? " " : rivalTeam.c_str(), true);
        }
        // Value 0 is kept for empty slots, so faces count from 1 here.
        setUvControl(n - i + 9, face + 1, true);
    }
    // Clears slots left from a longer list: 14 and 15 with 4 rivals, none with 6.
    for (long s = n + 10; s <= kFACE_SLOTS_END; ++s)
        setUvControl(s, 0, true);
    if (marks) {
        // Trimmed before the call, since the marks derive their positions from the length of their
        // own list.
        marks->rivals.resize(size_t(n));
        marks->changeCursor(c);
    }
}

void cVeloRivalSelect::decide()
{
    const long n = long(rivals.size() < 6 ? rivals.size() : 6);
    if (cursor >= 0 && cursor < n)
        select_screen::listSwitch(*this, 0, 0, uint32_t(n - cursor + 9));
}

void cVeloRivalSelect::end()
{
    select_screen::listSwitch(*this, 0, 0, 8);
    select_screen::listSwitch(*this, 0, 0, 10);
}

long cVeloRivalSelect::getRivalID(long rival) const
{
    // The answer is a face slot, not an index: with 4 rivals, rival 1 gives 12.
    const long n = long(rivals.size() < 6 ? rivals.size() : 6);
    return n - rival + 9;
}

void cVeloRivalSelect::setRivalStar(long stars)
{
    setCopyDrawCount(5, stars);
}

void cVeloRivalSelect::setRivalCarType(long car)
{
    // Takes a finished pattern number, whereas changeCursor first converts carId with convCarId.
    setPatternList(6, 0, car, true);
}
