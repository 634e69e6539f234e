// The game databases' table files as outside input: each reader refuses a pipe (without waiting
// for a writer), a link to an endless device, a folder and a file past its bound, says so in its
// own line naming the file and the reason, and keeps the database empty.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "app/base/cSettingFile.h"
#include "player/database/cCarDB.h"
#include "player/database/cCourseDB.h"
#include "player/database/cGameDB.h"
#include "player/database/cRivalDB.h"
#include "tests/app/base/UnreadableFiles.h"
#include "tests/player/DatabaseTestSupport.h"

namespace db_input_file_test {

struct Reader
{
    const char* name;
    const char* file;   // the table the test makes unreadable
    size_t bound;       // the reader's limit in bytes
    const char* prefix; // the reader's line: prefix, the path, then `before` (reason) `after`
    const char* before;
    const char* after;
    // Reads the tables of the folder; true when the database stayed empty.
    std::function<bool(const dbtest::TempFolder&)> read;
};

const Reader kREADERS[] = {
    {"courses", "COURSE_DATA.ini", cSettingFile::kMAX_FILE_BYTES, "[cCourseDB] ", " not loaded (",
     "); no courses",
     [](const dbtest::TempFolder& folder) {
         cCourseDB_Dynamic db;
         db.dataPath = folder.file("COURSE_DATA.ini");
         db.prepare();
         return db.count == 0 && db.records.empty();
     }},
    {"rivals", "RIVAL_DATA.ini", cSettingFile::kMAX_FILE_BYTES, "[cRivalDB] ", " not loaded (",
     "); no rivals",
     [](const dbtest::TempFolder& folder) {
         cRivalDB_Dynamic db;
         db.dataPath = folder.file("RIVAL_DATA.ini");
         db.specPath = folder.file("RIVALSPEC_DATA.ini");
         db.prepare();
         return db.recordCount == 0 && db.records.empty();
     }},
    {"rivals' cars", "RIVALSPEC_DATA.ini", cSettingFile::kMAX_FILE_BYTES, "[cRivalDB] ",
     " not loaded (", "); rivals keep new cars",
     [](const dbtest::TempFolder& folder) {
         folder.write("RIVAL_DATA.ini", "[ RivalOrder ]\n");
         cRivalDB_Dynamic db;
         db.dataPath = folder.file("RIVAL_DATA.ini");
         db.specPath = folder.file("RIVALSPEC_DATA.ini");
         db.prepare();
         cCarSpec spec;
         return db.recordCount == 0 && !db.setRivalCarSpec(&spec, "SPEC_00");
     }},
    {"game settings", "GAME_SETTING.ini", cSettingFile::kMAX_FILE_BYTES, "[cGameDB] ",
     " not loaded (", "); no game settings",
     [](const dbtest::TempFolder& folder) {
         cGameDB_Dynamic db;
         db.dataPath = folder.file("GAME_SETTING.ini");
         db.prepare();
         return db.setting == nullptr;
     }},
    {"car tables", "parts_maker_info.txt", size_t(8) * cCarDB_External::kTABLE_BYTES, "[cCarDB] ",
     " not read (", ")",
     [](const dbtest::TempFolder& folder) {
         cCarDB_CSV db;
         db.setTableFolder(folder.path.c_str());
         db.prepare();
         return db.partsMakerCount == 0 && db.makerCount == 0;
     }},
};

TEST(DBInputFile, EachReaderRefusesWhatIsNoRegularFileOrTooLargeInItsOwnLine)
{
    for (const Reader& reader : kREADERS) {
        for (const unreadable::Case& c : unreadable::kCASES) {
            SCOPED_TRACE(std::string(reader.name) + ": " + c.name);
            dbtest::TempFolder folder;
            const std::string path = folder.file(reader.file);
            const unreadable::Made made(c.kind, path, reader.bound);
            ASSERT_TRUE(made.ok());
            ::testing::internal::CaptureStdout();
            const bool empty = reader.read(folder);
            const std::string out = ::testing::internal::GetCapturedStdout();
            EXPECT_TRUE(empty);
            const std::string line = reader.prefix + path + reader.before
                                     + cFileUtil::describe(c.result) + reader.after + "\n";
            EXPECT_NE(out.find(line), std::string::npos) << out;
            EXPECT_FALSE(made.waited()) << "the reader waited for the pipe's writer";
        }
    }
}

} // namespace db_input_file_test
