// The car database over its text tables: the generated small set in both language folders, the
// table dialect (joined lines, comments, counts), the fields of every table, the lookups, the
// link the car set-up code reaches it through, and the bounds on outside input.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/cWebRankPasswd.h"
#include "carmodel/spec/cCarDBLink.h"
#include "carmodel/spec/cCarSpec.h"
#include "player/database/cCarDB.h"
#include "tests/player/DatabaseTestSupport.h"

namespace car_db_test {

using gamedbgen::SetSize;

// A database over table files written by the test into a folder of its own.
class Tables
{
public:
    // folder is declared before db, so it already exists when its path is handed over, and it
    // outlives the database.
    Tables() { db.setTableFolder(folder.path.c_str()); }

    // Files are read by db.prepare(), so a test writes its tables first.
    void put(const std::string& file, const std::string& text) { folder.write(file, text); }
    // One maker "M" with one car "C" whose tables are given (empty: the file is missing).
    void oneCar(const std::string& carRow = "0,Car,C,0;")
    {
        // Each of these tables opens with its record count and a semicolon. The maker's prefix M
        // names the file of its cars, and the car's prefix C names the car's own tables, such as
        // C_car_parts_info.txt.
        put("parts_maker_info.txt", "0;");
        put("car_maker_info.txt", "1;Maker,M;");
        put("M_car_info.txt", "1;" + carRow);
    }
    // A car id holds the maker's position in the high byte and the car's position in the low byte,
    // so 0x0000 is the first car of the first maker. The pointer reaches into the database and is
    // of use after prepare().
    const cCarData* car() const { return db.getCar(0x0000); }

    dbtest::TempFolder folder;
    cCarDB_CSV db;
};

std::string repeat(const std::string& s, size_t n)
{
    std::string out;
    for (size_t i = 0; i < n; ++i)
        out += s;
    return out;
}

// Compares the loaded database with the model the files were generated from, once per language
// folder. The names differ between the folders; the ids, flags, parts and set-ups are expected to
// be the same.
TEST(CarDB, SmallSetLoadsAsGeneratedInBothLanguageFolders)
{
    dbtest::DataFolder data(SetSize::Small);
    ASSERT_TRUE(data.ok) << data.error;
    for (const bool japanese : {true, false}) {
        SCOPED_TRACE(japanese ? "info_csv" : "eng_info_csv");
        cCarDB_CSV db;
        db.setTableFolder(data.path(japanese ? "CAR/info_csv" : "CAR/eng_info_csv").c_str());
        EXPECT_EQ(db.prepare(), 0);
        const gamedbgen::Model& m = data.model;
        ASSERT_EQ(db.partsMakerCount, int32_t(m.partsMakers.size()));
        EXPECT_EQ(db.partsMakers[1].name, m.partsMakers[1]);
        EXPECT_EQ(db.partsMakers[1].id, 11);
        ASSERT_EQ(db.makerCount, int32_t(m.makers.size()));
        EXPECT_EQ(db.carTotal, m.carCount());
        // Counts on across makers and is not reset for each one, because carIndex is the position
        // in the flat list of all cars.
        int32_t index = 0;
        for (size_t k = 0; k < m.makers.size(); ++k) {
            const gamedbgen::MakerModel& maker = m.makers[k];
            // The Japanese tables hold their names in Shift-JIS, so the model's name is converted
            // before it is compared byte for byte.
            EXPECT_EQ(db.makers[k].name, japanese ? gamedbgen::sjis(maker.name) : maker.nameEng);
            EXPECT_EQ(db.makers[k].prefix, maker.prefix);
            ASSERT_EQ(db.makers[k].cars.size(), maker.cars.size());
            for (size_t i = 0; i < maker.cars.size(); ++i, ++index) {
                const gamedbgen::CarModel& want = maker.cars[i];
                const cCarData& car = db.makers[k].cars[i];
                SCOPED_TRACE(want.prefix);
                EXPECT_EQ(car.prefix, want.prefix);
                EXPECT_EQ(car.name, japanese ? gamedbgen::sjis(want.name) : want.nameEng);
                EXPECT_EQ(car.carFlags, want.flags);
                EXPECT_EQ(car.carIndex, index);
                ASSERT_NE(car.defaultSpec, nullptr);
                EXPECT_EQ(car.defaultSpec->carId, want.id);
                EXPECT_EQ(db.find(want.prefix.c_str()), want.id);
                // Bit 0 of the flags marks a disabled car. find() still returns such a car's id on
                // the line before; only the validity check turns it down.
                EXPECT_EQ(db.isValidCarID(want.id), (want.flags & 1) == 0);
                EXPECT_EQ(car.colors.size(), size_t(want.colors));
                EXPECT_EQ(car.parts.size(), size_t(want.parts));
                EXPECT_EQ(car.partsSets.size(), 2u);
                for (const std::vector<cCarTuning>& category : car.tunings)
                    EXPECT_EQ(category.size(), size_t(want.tuningSteps));
                // The engine's and the body's steps name the shop's posed part models, every
                // other car the rotary engine's; the other categories keep their plain stems.
                static const char* const kENGINE[2][3] = {
                    {"PORT_POLISH", "BOA_UP", "RACE_ENGINE"},
                    {"PORT_POLISH_ROTARY", "SIDE_PORT_TUNING", "SUPER_CHARGER"}};
                static const char* const kBODY[3] = {"LIGHTWEIGHT_LV1", "SPOT", "LIGHTWEIGHT_LV2"};
                // Bounded by the three names in the tables above and by the steps the car really
                // has, so a car with fewer steps does not read past its list.
                for (size_t step = 0; step < 3 && step < car.tunings[4].size(); ++step) {
                    // The shop puts the step's name where the message's "XX" stands.
                    for (const std::vector<cCarTuning>& category : car.tunings)
                        EXPECT_EQ(category[step].texts[3], "XX h" + std::to_string(step));
                    // Category 0 is the engine and 1 the body. Cars with an even index use the
                    // first row of engine names, those with an odd index the second.
                    EXPECT_EQ(car.tunings[0][step].shopModel, kENGINE[index % 2][step]);
                    EXPECT_EQ(car.tunings[1][step].shopModel, kBODY[step]);
                    for (int category = 2; category < 5; ++category)
                        EXPECT_EQ(car.tunings[category][step].shopModel,
                                  "TUNE_" + std::to_string(category) + "_" + std::to_string(step));
                }
                // The plain offers, then the car's parts the shop's windows list, each under
                // its category's tab.
                const std::vector<uint16_t> offered = gamedbgen::windowOffers(want);
                // The plain offers come first and the window offers behind them, so offer j of the
                // window list sits at want.shopOffers + j.
                ASSERT_EQ(car.shopOffers.size(), size_t(want.shopOffers) + offered.size());
                for (size_t j = 0; j < offered.size(); ++j) {
                    const cCarPartsShop& offer = car.shopOffers[size_t(want.shopOffers) + j];
                    EXPECT_EQ(offer.partId, offered[j]);
                    // The high byte of a part id is its category, which is also the tab: part
                    // 0x0201 goes under tab 2.
                    EXPECT_EQ(offer.shopTab, offered[j] >> 8);
                    EXPECT_TRUE(std::any_of(car.parts.begin(), car.parts.end(),
                                            [&](const cCarParts& p) { return p.id == offered[j]; }))
                        << "offered part " << offered[j] << " is one of the car's";
                }
                // The default set-up as made, with the parameter table's flag word.
                const cCarSpec& spec = *car.defaultSpec;
                EXPECT_EQ(spec.bodyColor, 0);
                EXPECT_EQ(spec.tuning, 0);
                EXPECT_EQ(spec.plate.area, 25);
                EXPECT_EQ(spec.plate.kana, 4);
                EXPECT_EQ(spec.plate.classNumber, 55);
                EXPECT_EQ(spec.plate.serial, 13954);
                // 0xFF00 is the mark for no part, so a new default set-up has every slot empty.
                for (uint16_t slot : spec.parts)
                    EXPECT_EQ(slot, 0xFF00);
                // The generated flag word is 0xC000 for cars 0, 3, 6 and so on, and 0 for the
                // others.
                EXPECT_EQ(spec.carFlag, index % 3 == 0 ? 0xC000u : 0u);
                // The fourteenth value is the last one taken as a parameter. The fifteenth column
                // is the flag word, which goes to the default set-up, so parameters[14] stays 0.
                EXPECT_NE(car.parameters[13], 0.0f) << "the record split over two lines is whole";
                EXPECT_EQ(car.parameters[14], 0.0f);
            }
        }
        EXPECT_EQ(db.find("NOSUCH"), 0xFFFF);
    }
}

// The joined text: line ends dropped without a replacement, "//" lines skipped whole, "\r\n"
// and a terminator behind the last line.
TEST(CarDB, TableTextJoinsLinesAndSkipsComments)
{
    // The expected texts all end in one "\r\n", even for an empty file. It comes from the join
    // itself; line ends in the input are removed wherever they stand.
    const struct
    {
        const char* name;
        std::string file;
        std::string joined;
    } cases[] = {
        {"lines join directly", "2;1,\n2\r\n,3;", "2;1,2,3;\r\n"},
        {"comment line inside a record", "1;4,Name,\n// a comment, with fields;\nAB,7;\n",
         "1;4,Name,AB,7;\r\n"},
        {"comment at the very start", "//x\n0;", "0;\r\n"},
        {"a lone slash is data", "/x\n", "/x\r\n"},
        {"empty file", "", "\r\n"},
        {"carriage returns dropped everywhere", "a\rb\r\n", "ab\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        char buffer[64];
        const int length =
            cCarDB_CSV::joinTableText(c.file.data(), c.file.size(), buffer, sizeof(buffer));
        // The length counts the added line end but not the terminator, which is checked separately
        // behind it.
        ASSERT_EQ(length, int(c.joined.size()));
        EXPECT_EQ(std::string(buffer, size_t(length)), c.joined);
        EXPECT_EQ(buffer[length], '\0');
    }
    char small[8];
    EXPECT_EQ(cCarDB_CSV::joinTableText("123456", 6, small, sizeof(small)), -1)
        << "the text, its line end and the terminator need 9 bytes";
    // The largest text that fits: 5 characters, 2 for the line end and 1 for the terminator fill
    // the 8 bytes, and 7 is returned.
    EXPECT_EQ(cCarDB_CSV::joinTableText("12345", 5, small, sizeof(small)), 7);
}

TEST(CarDB, TwoLinesJoinIntoOneNumber)
{
    Tables t;
    t.oneCar();
    // The line break falls inside the id. Since nothing replaces it, 12 and 3 are read as 123, and
    // the fields after it keep their columns.
    t.put("C_car_parts_info.txt", "1;12\n3,Name,stem,4,5,6;");
    t.db.prepare();
    ASSERT_NE(t.car(), nullptr);
    ASSERT_EQ(t.car()->parts.size(), 1u);
    EXPECT_EQ(t.car()->parts[0].id, 123);
}

TEST(CarDB, PartsCarryTheirColumnsAndTheHighIdMark)
{
    Tables t;
    t.oneCar();
    // Both texts are longer than a part can hold. The name is cut to 127 characters and the stem
    // to 63, while the columns behind them must still land in their own fields.
    const std::string longName(200, 'n');
    const std::string longStem(100, 's');
    // 63488 is 0xF800 and 63487 is 0xF7FF, the two sides of the border at which the extra
    // attribute bit starts.
    t.put("C_car_parts_info.txt", "3;\n256," + longName + "," + longStem + ",4,-2,6;\n"
                                      + "63488,High,hs,1,2,3;\n63487,Below,bs,1,2,3;\n");
    t.db.prepare();
    ASSERT_EQ(t.car()->parts.size(), 3u);
    const cCarParts& part = t.car()->parts[0];
    EXPECT_EQ(part.id, 256);
    EXPECT_EQ(std::string(part.name), longName.substr(0, 127));
    EXPECT_EQ(std::string(part.stem), longStem.substr(0, 63));
    EXPECT_EQ(part.value, 4);
    EXPECT_EQ(part.value16, -2);
    EXPECT_EQ(part.attribute, 6);
    // Parts and sets share one record type; count belongs to the id list of a set and stays 0 for
    // a part.
    EXPECT_EQ(part.count, 0);
    EXPECT_EQ(t.car()->parts[1].attribute, 3 | 0x10000000) << "0xF800: bits 11 to 15 set";
    EXPECT_EQ(t.car()->parts[2].attribute, 3) << "0xF7FF is below the marked range";
}

TEST(CarDB, PartsSetListsStopAt31AndAtAnEndMark)
{
    // Writes n consecutive ids, each with a comma in front, so the text can follow the count
    // column directly: ids(3, 1) gives ",1,2,3".
    auto ids = [](int n, int first) {
        std::string s;
        for (int i = 0; i < n; ++i)
            s += "," + std::to_string(first + i);
        return s;
    };
    // A row is the set's id, its name, the number of ids, the ids and two more columns. The number
    // in the row says how many ids to read past, not how many are kept.
    const struct
    {
        const char* name;
        std::string row;
        std::vector<uint16_t> list;
    } cases[] = {
        {"31 ids stored whole", "65024,S,31" + ids(31, 1) + ",70,8;",
         [] {
             std::vector<uint16_t> v;
             for (int i = 1; i <= 31; ++i)
                 v.push_back(uint16_t(i));
             return v;
         }()},
        {"40 ids keep 31", "65024,S,40" + ids(40, 1) + ",70,8;",
         [] {
             std::vector<uint16_t> v;
             for (int i = 1; i <= 31; ++i)
                 v.push_back(uint16_t(i));
             return v;
         }()},
        {"0xFF00 ends the list", "65024,S,4,5,6,65280,7,70,8;", {5, 6}},
        {"empty list", "65024,S,0,70,8;", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Tables t;
        t.oneCar();
        t.put("C_car_partsset_info.txt", "1;" + c.row);
        t.db.prepare();
        ASSERT_EQ(t.car()->partsSets.size(), 1u);
        const cCarParts& set = t.car()->partsSets[0];
        ASSERT_EQ(set.count, c.list.size());
        for (size_t i = 0; i < c.list.size(); ++i)
            EXPECT_EQ(set.list[i], c.list[i]) << i;
        // The list always carries its end mark behind the last id. With 31 ids the mark sits at
        // index 31, so the array needs 32 places; storing one more id would leave no room for it.
        EXPECT_EQ(set.list[c.list.size()], 0xFF00);
        // In the 40-id case nine ids are read and dropped. If reading stopped after 31, the value
        // would come out as 32 instead of 70.
        EXPECT_EQ(set.value, 70) << "the columns after the whole id list";
        EXPECT_EQ(set.value16, 8);
        EXPECT_EQ(set.attribute, 0);
    }
}

TEST(CarDB, ColoursTuningsAndShopOffersFillTheirFields)
{
    Tables t;
    t.oneCar();
    // The last eleven columns are the colour chips. Their low bytes are scaled by 255, so 51
    // becomes 0.2.
    t.put("C_car_color_info.txt", "1;Red,red_mat,6,t4,t5,t6,t7,9,0,255,256,-1,51,1,2,3,4,5,6;");
    // Five blocks in one file, one per category, each with a count of its own. Here categories 0
    // and 4 have one step and the three between are empty, so a block skipped or miscounted would
    // move the last step to another category.
    t.put("C_car_tuning_info.txt", "1;2,3,4,a,b,c,d,1500,99,64768,SHOPM,e,13,14;0;0;0;"
                                   "1;1,0,0,x,x,x,x,10,0,65535,M,y,-1,0;");
    t.put("C_shop_parts_info.txt", "1;257,2,3,four,5,six,7;");
    // One record without a count in front: fourteen parameters, then the flag word 49152, which is
    // 0xC000.
    t.put("C_car_parameter_info.txt", "1,2,3,4,5,6,7,8,9,10,11,12,13,14.5,49152;");
    t.db.prepare();
    const cCarData& car = *t.car();
    ASSERT_EQ(car.colors.size(), 1u);
    const cCarColor& color = car.colors[0];
    EXPECT_EQ(color.name, "Red");
    EXPECT_EQ(color.materialStem, "red_mat");
    EXPECT_EQ(color.flags, 6);
    EXPECT_EQ(color.texts[3], "t7");
    EXPECT_EQ(color.value, 9);
    EXPECT_FLOAT_EQ(color.chip[0], 0.0f);
    EXPECT_FLOAT_EQ(color.chip[1], 1.0f);
    EXPECT_FLOAT_EQ(color.chip[2], 0.0f) << "256: only the low byte counts";
    EXPECT_FLOAT_EQ(color.chip[3], 1.0f) << "-1: low byte 255";
    EXPECT_FLOAT_EQ(color.chip[4], 0.2f);
    ASSERT_EQ(car.tunings[0].size(), 1u);
    const cCarTuning& tuning = car.tunings[0][0];
    EXPECT_EQ(tuning.level, 2);
    EXPECT_EQ(tuning.step, 3);
    EXPECT_EQ(tuning.value, 4);
    EXPECT_EQ(tuning.texts[0], "a");
    EXPECT_EQ(tuning.price, 1500);
    // 64768 in the table; ids from 0xFD00 up do not fit a signed 16-bit field, so the field must
    // be read as unsigned.
    EXPECT_EQ(tuning.partId, 0xFD00);
    EXPECT_EQ(tuning.shopModel, "SHOPM");
    EXPECT_EQ(tuning.text12, "e");
    EXPECT_EQ(tuning.value13, 13);
    EXPECT_EQ(tuning.value14, 14);
    EXPECT_TRUE(car.tunings[1].empty());
    ASSERT_EQ(car.tunings[4].size(), 1u);
    EXPECT_EQ(car.tunings[4][0].partId, 0xFFFF);
    ASSERT_EQ(car.shopOffers.size(), 1u);
    EXPECT_EQ(car.shopOffers[0].partId, 257);
    EXPECT_EQ(car.shopOffers[0].shopTab, 2);
    EXPECT_EQ(car.shopOffers[0].text6, "six");
    EXPECT_EQ(car.shopOffers[0].value7, 7);
    EXPECT_FLOAT_EQ(car.parameters[13], 14.5f);
    EXPECT_EQ(car.defaultSpec->carFlag, 49152u);
}

// The range of the id decides which list is searched. Ids below 0xFC00 look among the parts and
// ids from 0xFE00 up among the sets; between them nothing is found, whatever the tables list.
TEST(CarDB, PartLookupsByIdRange)
{
    Tables t;
    t.oneCar();
    // A part listed with a set's id is never found as a set, and the reverse.
    t.put("C_car_parts_info.txt", "3;256,P,p,0,0,0;64640,Q,q,0,0,0;65024,R,r,0,0,0;");
    t.put("C_car_partsset_info.txt", "2;65024,S,1,256,0,0;256,T,0,0,0;");
    t.db.prepare();
    const cCarData& car = *t.car();
    // Compares addresses, not contents: the lookup returns the record inside the car, not a copy,
    // so the pointer depends on the database staying as it is.
    EXPECT_EQ(t.db.getPartsByID(0, 256), &car.parts[0]);
    EXPECT_EQ(t.db.getPartsByID(0, 0xFC80), nullptr) << "0xFC00-0xFDFF have no record";
    EXPECT_EQ(t.db.getPartsByID(0, 0xFD10), nullptr);
    EXPECT_EQ(t.db.getPartsByID(0, 0xFE00), &car.partsSets[0]) << "sets only";
    EXPECT_EQ(t.db.getPartsByID(0, 0xFE01), nullptr);
    EXPECT_EQ(t.db.getPartsByID(0, 257), nullptr);
    // Id 1 is maker 0 with car 1, and 0x0100 below is maker 1 with car 0. Both bytes are checked
    // against the lists before anything is read.
    EXPECT_EQ(t.db.getPartsByID(1, 256), nullptr) << "no such car";
    EXPECT_EQ(t.db.getPartsByID(0x0100, 256), nullptr) << "no such maker";
}

// Flag 1 disables the car. It keeps its place and its id, so find() and getCar() still reach it,
// while the validity check and the part lookup treat it as absent.
TEST(CarDB, DisabledCarIsFoundButNotValid)
{
    Tables t;
    t.oneCar("0,Car,C,1;");
    t.put("C_car_parts_info.txt", "1;256,P,p,0,0,0;");
    t.db.prepare();
    EXPECT_EQ(t.db.find("C"), 0x0000);
    EXPECT_FALSE(t.db.isValidCarID(0x0000));
    EXPECT_EQ(t.db.getPartsByID(0x0000, 256), nullptr);
    EXPECT_NE(t.db.getCar(0x0000), nullptr);
    EXPECT_EQ(t.db.find("c"), 0xFFFF) << "case-sensitive";
}

TEST(CarDB, MissingTablesAndFieldsKeepWhatCompleted)
{
    Tables t;
    t.oneCar();
    // The count promises three records; the second ends inside its fields.
    t.put("C_car_parts_info.txt", "3;256,P,p,0,0,0;257,Q,q");
    t.put("C_shop_parts_info.txt", "");
    // Three values of the fifteen needed. Not even these three are kept, and the parameters stay
    // at 0.
    t.put("C_car_parameter_info.txt", "1,2,3;");
    t.db.prepare();
    const cCarData& car = *t.car();
    EXPECT_EQ(car.parts.size(), 1u);
    EXPECT_TRUE(car.shopOffers.empty());
    EXPECT_TRUE(car.colors.empty()) << "no colour file";
    EXPECT_FLOAT_EQ(car.parameters[0], 0.0f) << "an incomplete parameter record is not taken";
    for (const auto& category : car.tunings)
        EXPECT_TRUE(category.empty());

    cCarDB_CSV empty;
    empty.setTableFolder(t.folder.file("absent").c_str());
    // A folder without tables is no error to prepare(): it returns 0 and leaves an empty database,
    // whose lookups must then answer not found.
    EXPECT_EQ(empty.prepare(), 0);
    EXPECT_EQ(empty.makerCount, 0);
    EXPECT_EQ(empty.find("C"), 0xFFFF);
    EXPECT_FALSE(empty.isValidCarID(0));
}

// Counts from the tables size nothing beyond the records present; makers and cars fit a byte.
TEST(CarDB, CountsAreBoundedByTheRecordsAndByTheIdBytes)
{
    {
        Tables t;
        // The largest count a signed 32-bit number can hold, with two records behind it. Reading
        // ends with the text, so two makers are listed and no room is set aside for the rest.
        t.put("parts_maker_info.txt", "2147483647;1,A,a,0;2,B,b,0;");
        t.put("car_maker_info.txt", "-5;M,M;");
        t.db.prepare();
        EXPECT_EQ(t.db.partsMakerCount, 2);
        EXPECT_EQ(t.db.makerCount, 0) << "a negative count lists nothing";
    }
    {
        Tables t;
        std::string makers = "300;";
        for (int i = 0; i < 300; ++i)
            makers += "Maker" + std::to_string(i) + ",P" + std::to_string(i) + ";";
        t.put("parts_maker_info.txt", "0;");
        t.put("car_maker_info.txt", makers);
        // Also 300 cars for one maker. The low byte of an id has room for 256, so positions 0 to
        // 255 are kept.
        std::string cars = "300;";
        for (int i = 0; i < 300; ++i)
            cars += std::to_string(0xFE00 + i) + ",Car,K" + std::to_string(i) + ",0;";
        // P254 is the last maker that fits, at position 254. Its cars get the highest ids there
        // are, which puts both limits to the test at once.
        t.put("P254_car_info.txt", cars);
        t.db.prepare();
        EXPECT_EQ(t.db.makerCount, cCarDB::kMAX_MAKERS);
        // 255 and not 256 makers: with maker 0xFF left out no car can get the id 0xFFFF, which
        // stands for no car.
        ASSERT_EQ(t.db.makers.size(), 255u);
        EXPECT_EQ(t.db.makers[254].cars.size(), 256u);
        // Maker 254 is 0xFE and car 255 is 0xFF, together 0xFEFF, the highest id the database
        // gives out.
        EXPECT_EQ(t.db.find("K255"), 0xFEFF) << "the id is the position's, not the column's";
        EXPECT_EQ(t.db.find("K256"), 0xFFFF) << "the 257th car is not kept";
        for (const sCarMaker& maker : t.db.makers)
            for (const cCarData& car : maker.cars)
                EXPECT_NE(car.defaultSpec->carId, 0xFFFF);
    }
}

// Each kind of table has its own text buffer. A text too long for it leaves that list empty, not
// cut at the limit, and the car's other tables still load.
TEST(CarDB, TableTextOverItsBufferFailsThatTableOnly)
{
    // The leading "1," is cut off below, which leaves 44 characters a row once the line end is
    // dropped. 2000 rows make 88000 and fit into 131072; 3000 rows make 132000 and do not.
    const std::string row = "1,Red,red,0,a,b,c,d,0,1,2,3,4,5,6,7,8,9,10,11;";
    // 46 characters without the line end, so 1000 rows take 46000 of the 65536 bytes, while 2000
    // rows would need 92000.
    const std::string partRow = "256,PartNameLongEnough,stem_of_the_part,1,2,3;";
    const struct
    {
        const char* name;
        size_t colorRows;
        size_t partRows;
        bool colorsKept;
        bool partsKept;
    } cases[] = {
        {"both within their buffers", 2000, 1000, true, true},
        {"parts over 64 KiB", 10, 2000, true, false},
        {"colours over 128 KiB", 3000, 10, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Tables t;
        t.oneCar();
        t.put("C_car_color_info.txt",
              std::to_string(c.colorRows) + ";" + repeat(row.substr(2) + "\n", c.colorRows));
        t.put("C_car_parts_info.txt",
              std::to_string(c.partRows) + ";" + repeat(partRow + "\r\n", c.partRows));
        t.db.prepare();
        EXPECT_EQ(t.car()->colors.size(), c.colorsKept ? c.colorRows : 0u);
        EXPECT_EQ(t.car()->parts.size(), c.partsKept ? c.partRows : 0u);
    }
}

// Checks the two folder constants and the paths made from them. The few fields a path needs are
// filled in by hand, so no table is read.
TEST(CarDB, NonJapaneseCabinetReadsTheEnglishFolder)
{
    EXPECT_STREQ(cCarDB_CSV::kFOLDER_JAPANESE, "./data/CAR/info_csv");
    EXPECT_STREQ(cCarDB_CSV::kFOLDER_OTHER, "./data/CAR/eng_info_csv");
    cCarDB_CSV db;
    db.setTableFolder(cCarDB_CSV::kFOLDER_OTHER);
    cCarData car;
    car.prefix = "D15";
    // The second argument of tablePath points to something different for each table: the maker's
    // index for the car list, the car record for a car's own tables, and nothing for the parts
    // makers.
    const int32_t maker = 0;
    db.makers.resize(1);
    db.makers[0].prefix = "ARK";
    EXPECT_EQ(db.tablePath(CAR_DYN_DB_PARTS_MAKER, nullptr),
              "./data/CAR/eng_info_csv/parts_maker_info.txt");
    EXPECT_EQ(db.tablePath(CAR_DYN_DB_CAR, &maker), "./data/CAR/eng_info_csv/ARK_car_info.txt");
    EXPECT_EQ(db.tablePath(CAR_DYN_DB_TUNING, &car),
              "./data/CAR/eng_info_csv/D15_car_tuning_info.txt");
    EXPECT_EQ(db.tablePath(CAR_DYN_DB_PARTS_SHOP, &car),
              "./data/CAR/eng_info_csv/D15_shop_parts_info.txt");
    EXPECT_EQ(db.tablePath(CAR_DYN_DB_COLOR, nullptr), "") << "a car table needs its car";
    const std::string longFolder(100, 'f');
    db.setTableFolder(longFolder.c_str());
    // The folder name is kept in a fixed buffer and cut to 63 characters; a longer one is
    // shortened without an error.
    EXPECT_EQ(std::string(db.tableFolder), longFolder.substr(0, 63));
}

// The car set-up code below reaches the prepared database through cCarDBLink, until the
// database is destroyed.
TEST(CarDB, PrepareLinksTheCarSetUpCode)
{
    dbtest::DataFolder data(SetSize::Small);
    ASSERT_TRUE(data.ok) << data.error;
    {
        // The inner block ends the database's life before the last checks, which look at the link
        // after its destruction.
        cCarDB_CSV db;
        db.setTableFolder(data.path("CAR/eng_info_csv").c_str());
        db.prepare();
        const uint16_t d15 = db.find("D15");
        const uint16_t disabled = db.find("BEN01");
        uint32_t flags = 0;
        bool enabled = false;
        // The disabled car exists, and its flags and state come back through the two pointers.
        // carExists can also be called without them, as for 0x0203 below.
        EXPECT_TRUE(cCarDBLink::carExists(disabled, &flags, &enabled));
        EXPECT_FALSE(enabled);
        EXPECT_EQ(flags, 1u);
        EXPECT_TRUE(cCarDBLink::isValidCar(d15));
        // Maker 2 with car 3, a car its maker does not have.
        EXPECT_FALSE(cCarDBLink::carExists(0x0203));
        EXPECT_TRUE(cCarDBLink::knowsPart(d15, 0x0100));
        EXPECT_FALSE(cCarDBLink::knowsPart(d15, 0x0177));
        // Yields the members of the car's first set as a list closed by 0xFF00. A caller reads up
        // to that mark, as no length is returned.
        const uint16_t* defaults = cCarDBLink::setMembers(d15, cCarDBLink::kFIRST_SET);
        ASSERT_NE(defaults, nullptr);
        EXPECT_EQ(defaults[0], 0x0100);
        EXPECT_EQ(defaults[1], 0x0201);
        EXPECT_EQ(defaults[2], 0x0302);
        EXPECT_EQ(defaults[3], 0xFF00);
        EXPECT_EQ(cCarDBLink::setMembers(d15, 0x0100), nullptr) << "a part is no set";

        cCarSpec spec;
        spec.init();
        // Set after init() and before the parts list, because the ids in the list are checked
        // against the car named here.
        spec.carId = d15;
        // One part the car has, one it lacks, one set id and the end mark. The unknown 0x0177 is
        // left out and the set moves up into its place, so 2 entries are stored with the mark
        // behind them.
        const uint16_t list[] = {0x0100, 0x0177, 0xFE01, 0xFF00};
        EXPECT_EQ(spec.setPartsList(list), 2);
        EXPECT_EQ(spec.parts[0], 0x0100);
        EXPECT_EQ(spec.parts[1], 0xFE01);
        EXPECT_EQ(spec.parts[2], 0xFF00);
    }
    // Destroying the database clears the finders. Were they left in place, the car set-up code
    // would go on to read a database that no longer exists.
    EXPECT_EQ(cCarDBLink::findCar, nullptr);
    EXPECT_EQ(cCarDBLink::findPart, nullptr);
    // Without a database the link answers no to every car, even to id 0, which would be the first
    // car of a loaded one.
    EXPECT_FALSE(cCarDBLink::isValidCar(0));
}

} // namespace car_db_test

namespace car_db_test {

// A car's index counts every car of the makers before its own, then its model number; the web
// ranking code writes it without anyone installing the finder.
TEST(CarDB, CarIndexIsThePositionInTheFlatList)
{
    cCarDB_CSV db;
    // Makers with 3, 0 and 2 cars, filled in by hand without prepare(). Car 0x0201 then has the
    // index 3 + 0 + 1 = 4.
    db.makers.resize(3);
    db.makers[0].cars.resize(3);
    db.makers[1].cars.resize(0);
    db.makers[2].cars.resize(2);
    db.makers[2].cars[1].carFlags = 1; // a disabled car still has its index
    struct Case
    {
        const char* name;
        uint16_t carId;
        int index;
    };
    const Case cases[] = {
        {"first car", 0x0000, 0},
        {"last car of the first maker", 0x0002, 2},
        {"model beyond its maker's cars", 0x0003, 0xFFFF},
        {"a maker without cars", 0x0100, 0xFFFF},
        {"after an empty maker", 0x0200, 3},
        {"disabled car", 0x0201, 4},
        {"maker beyond the list", 0x0300, 0xFFFF},
        {"no car", 0xFFFF, 0xFFFF},
    };
    EXPECT_EQ(getCarIdx_from_CarID(0x0000), 0xFFFF) << "no database";
    // getCarIdx_from_CarID takes no database and goes through this pointer. It must be cleared
    // again at the end, since db is a local object.
    cCarDB::_pInstance = &db;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(db.flatIndexOf(c.carId), c.index);
        EXPECT_EQ(getCarIdx_from_CarID(c.carId), c.index);
    }

    // The test never sets the finder itself, so finding it here shows that it is in place before
    // any test runs.
    ASSERT_EQ(cWebRankPasswd::carIndexFinder, &getCarIdx_from_CarID) << "installed at start";
    const struct
    {
        uint16_t carId;
        // A car that is not found has the index 0xFFFF, and the code gives back 63, which is that
        // value's low six bits. Index 4 comes through unchanged.
        uint16_t decoded;
    } codes[] = {{0x0201, 4}, {0x0003, 63}};
    for (const auto& c : codes) {
        sWebRankCode entry{};
        entry.place = 70000;
        entry.dayNumber = 5000;
        entry.name = "ABC";
        entry.car = c.carId;
        const char* code = cWebRankPasswd::getPassword(entry);
        ASSERT_NE(code, nullptr);
        std::string symbols;
        // The code is written with spaces in it, which are taken out before decoding.
        for (const char* p = code; *p; ++p)
            if (*p != ' ')
                symbols += *p;
        sWebRankCode out{};
        // Name and day are not read out of the code but handed in again. They must be the ones the
        // entry was made with, here ABC and 5000.
        EXPECT_EQ(cWebRankPasswd::decodePassword(out, symbols.c_str(),
                                                 reinterpret_cast<const unsigned char*>("ABC"),
                                                 5000),
                  1);
        EXPECT_EQ(out.car, c.decoded) << std::hex << c.carId;
    }
    // The pointer is static and later tests share it, so it must not keep the address of db.
    cCarDB::_pInstance = nullptr;
}

} // namespace car_db_test
