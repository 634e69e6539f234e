/*
 * Checks the number plate tables, the storing and printing of a plate, and the creation of one
 * from a car's data. Names are compared as Shift-JIS bytes, and the table limits of 106 areas and
 * 71 kana decide what can be looked up, printed or shown. Created plates are checked against a
 * separate CRC-24 written here: the remainder by 99999 gives the serial, and the quotient is split
 * into the kana and a small number. That number gets a base chosen by the car's flags, so those
 * tests need the fake car database installed.
 */
#include "carmodel/spec/cNumberPlate.h"

#include "tests/carmodel/spec/FakeCarDB.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

namespace {

// Shift-JIS bytes of the texts the cases use.
const std::string kSAPPORO = "\x8E\x44\x96\x79";
const std::string kSHINAGAWA = "\x95\x69\x90\xEC";
const std::string kOKINAWA = "\x89\xAB\x93\xEA";
const std::string kSA = "\x82\xB3";
const std::string kRO = "\x82\xEB";
const std::string kA = "\x82\xA0";
const std::string kN = "\x82\xF1";
const std::string kGA = "\x82\xAA";
const std::string kPO = "\x82\xDB";

TEST(NumberPlateData, TablesAreShiftJis)
{
    // The expected side is a std::string, so the text is compared and not the pointer. The checks
    // against nullptr cover the first index past each end.
    EXPECT_EQ(cNumberPlateData::getAreaName(0), kSAPPORO);
    EXPECT_EQ(cNumberPlateData::getAreaName(38), kSHINAGAWA);
    EXPECT_EQ(cNumberPlateData::getAreaName(105), kOKINAWA);
    EXPECT_EQ(cNumberPlateData::getAreaName(106), nullptr);
    EXPECT_EQ(cNumberPlateData::getAreaName(-1), nullptr);
    EXPECT_EQ(cNumberPlateData::getKana(0), kA);
    EXPECT_EQ(cNumberPlateData::getKana(45), kN);
    EXPECT_EQ(cNumberPlateData::getKana(46), kGA);
    EXPECT_EQ(cNumberPlateData::getKana(70), kPO);
    EXPECT_EQ(cNumberPlateData::getKana(71), nullptr);
    // Every entry must be non-null here, since a std::string cannot be built from a null pointer.
    // A kana is exactly one double-byte character.
    for (int i = 0; i < cNumberPlateData::AREA_NAME_MAX; ++i) {
        EXPECT_GT(std::string(cNumberPlateData::getAreaName(i)).size(), 1u) << "area " << i;
    }
    for (int i = 0; i < cNumberPlateData::KANA_LETTER_MAX; ++i) {
        EXPECT_EQ(std::string(cNumberPlateData::getKana(i)).size(), 2u) << "kana " << i;
    }
}

TEST(NumberPlateData, PrivateKanaRunFromSaToRo)
{
    EXPECT_EQ(cNumberPlateData::firstPlayerKana(), 10);
    // 33 letters from index 10 on make 42 the last one. Created plates depend on this range.
    EXPECT_EQ(cNumberPlateData::numPlayerKana(), 33);
    EXPECT_EQ(cNumberPlateData::getKana(10), kSA);
    EXPECT_EQ(cNumberPlateData::getKana(42), kRO);
}

TEST(NumberPlateData, PrefecturesCoverEveryAreaOnce)
{
    // Holds the area at which the next prefecture must begin. Prefecture 0 has 7 areas, so
    // prefecture 1 has to start at 7; a gap or an overlap fails at once, and the final sum must
    // equal the number of areas.
    int next = 0;
    for (int p = 0; p < cNumberPlateData::kNUM_PREF; ++p) {
        const auto& info = cNumberPlateData::getPrefInfo(p);
        EXPECT_EQ(info.pref, p);
        EXPECT_EQ(info.firstArea, next) << "prefecture " << p;
        EXPECT_GE(info.numAreas, 1);
        next += info.numAreas;
    }
    EXPECT_EQ(next, cNumberPlateData::AREA_NAME_MAX);
    EXPECT_EQ(cNumberPlateData::getPrefInfo(0).numAreas, 7);
    EXPECT_EQ(cNumberPlateData::getPrefInfo(46).firstArea, 105);
    // Out of range indexes are held at the ends.
    EXPECT_EQ(cNumberPlateData::getPrefInfo(99).pref, 46);
    EXPECT_EQ(cNumberPlateData::getPrefInfo(-3).pref, 0);
}

struct SetCase
{
    // The name becomes part of the generated test name, so it must be unique and hold only
    // letters, digits or underscores.
    const char* name;
    std::string area;
    long classNumber;
    std::string kana;
    long serial;
    bool result;
    int wantArea;
    int wantKana;
    int wantClass;
    int wantSerial;
};

class PlateSet : public ::testing::TestWithParam<SetCase>
{};

TEST_P(PlateSet, StoresNumbersAndLooksNamesUp)
{
    const SetCase& c = GetParam();
    // Starts from area 7 and kana 20, so a value that was kept can be told from one that was
    // cleared to 0.
    cNumberPlate plate{7, 20, 0, 0};
    EXPECT_EQ(plate.set(c.area.c_str(), c.classNumber, c.kana.c_str(), c.serial), c.result);
    EXPECT_EQ(plate.area, c.wantArea);
    EXPECT_EQ(plate.kana, c.wantKana);
    EXPECT_EQ(plate.classNumber, c.wantClass);
    EXPECT_EQ(plate.serial, c.wantSerial);
}

// The class keeps its last three digits (1234 gives 234) and the serial its last five (123456
// gives 23456), and both are stored even when a name is not found. An unknown kana leaves the old
// 20 in place beside the new area 38. An unknown area sets area and kana to 0, although the kana
// given is a known one.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlateSet,
    ::testing::Values(
        SetCase{"BothFound", kSAPPORO, 1234, kSA, 123456, true, 0, 10, 234, 23456},
        SetCase{"LastArea", kOKINAWA, 55, kPO, 99999, true, 105, 70, 55, 99999},
        SetCase{"UnknownKanaKeepsKana", kSHINAGAWA, 330, "x", 1, false, 38, 20, 330, 1},
        SetCase{"UnknownAreaClearsBoth", "Nowhere", 500, kSA, 7, false, 0, 0, 500, 7},
        // A UTF-8 name is not the Shift-JIS name.
        SetCase{"Utf8NameNotFound", "\xE6\x9C\xAD\xE5\xB9\x8C", 33, kSA, 0, false, 0, 0, 33, 0}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(NumberPlate, SetWithNullNamesFindsNothing)
{
    // Null names act like an unknown area: both indexes go from 3 and 12 to 0.
    cNumberPlate plate{3, 12, 0, 0};
    EXPECT_FALSE(plate.set(nullptr, 1, nullptr, 2));
    EXPECT_EQ(plate.area, 0);
    EXPECT_EQ(plate.kana, 0);
}

TEST(NumberPlateData, PlateAsText)
{
    cNumberPlate plate{38, 10, 330, 12345};
    // The serial is printed as five digits with leading zeros and a dash after the second, so
    // 12345 becomes 12-345 and 7 becomes 00-007.
    EXPECT_EQ(cNumberPlateData::getNumberPlateString(&plate),
              kSHINAGAWA + " 330 " + kSA + " 12-345");
    cNumberPlate small{0, 10, 55, 7};
    EXPECT_EQ(cNumberPlateData::getNumberPlateString(&small), kSAPPORO + " 55 " + kSA + " 00-007");
    // A kana or area index beyond its table prints nothing for it.
    cNumberPlate odd{200, 71, 5, 1000};
    // The separating spaces stay when a name is missing, hence the leading space and the two
    // spaces after the class.
    EXPECT_EQ(cNumberPlateData::getNumberPlateString(&odd), std::string(" 5  01-000"));
}

TEST(NumberPlate, ShownIsThePlateInsideTheTablesAndTheNewCarsPlateOutside)
{
    struct Case
    {
        const char* name;
        uint8_t area;
        uint8_t kana;
        bool inTables;
    } cases[] = {
        // clang-format off
        {"first area and kana",       0,   0,   true},
        {"last area and kana",        105, 70,  true},
        {"first area past the table", 106, 0,   false},
        {"first kana past the table", 0,   71,  false},
        {"both bytes at their top",   255, 255, false},
        // clang-format on
    };
    // One index outside its table is enough to replace the whole plate, so class 330 and serial
    // 4321 give way too and the result is never a mix of both plates.
    for (const Case& c : cases) {
        const cNumberPlate plate{c.area, c.kana, 330, 4321};
        EXPECT_EQ(plate.isInTables(), c.inTables) << c.name;
        const cNumberPlate shown = plate.shown();
        const cNumberPlate& wanted = c.inTables ? plate : cNumberPlate::kNEW_CAR;
        EXPECT_EQ(shown.area, wanted.area) << c.name;
        EXPECT_EQ(shown.kana, wanted.kana) << c.name;
        EXPECT_EQ(shown.classNumber, wanted.classNumber) << c.name;
        EXPECT_EQ(shown.serial, wanted.serial) << c.name;
    }
    // The new car's plate: area 25, kana 4, class 55, serial 13954, itself inside the tables.
    EXPECT_EQ(cNumberPlate::kNEW_CAR.area, 25);
    EXPECT_EQ(cNumberPlate::kNEW_CAR.kana, 4);
    EXPECT_EQ(cNumberPlate::kNEW_CAR.classNumber, 55);
    EXPECT_EQ(cNumberPlate::kNEW_CAR.serial, 13954);
    EXPECT_TRUE(cNumberPlate::kNEW_CAR.isInTables());
}

// Our own bitwise CRC-24 of OpenPGP, checked against its published check value.
uint32_t referenceCrc24(const uint8_t* data, size_t n)
{
    uint32_t crc = 0xB704CE;
    for (size_t i = 0; i < n; ++i) {
        // Bits go in from the most significant one down, as this CRC is not reflected.
        for (int bit = 7; bit >= 0; --bit) {
            const bool in = ((data[i] >> bit) & 1) != 0;
            // The top bit has to be read before the shift, because the mask on the next line
            // discards it.
            const bool top = (crc & 0x800000) != 0;
            crc = (crc << 1) & 0xFFFFFF;
            if (in != top) {
                crc ^= 0x864CFB;
            }
        }
    }
    return crc;
}

TEST(NumberPlate, CreateDerivesThePlateFromItsInputs)
{
    const uint8_t check[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
    // An ASSERT, because the comparisons below mean nothing if the reference itself is wrong.
    ASSERT_EQ(referenceCrc24(check, sizeof(check)), 0x21CF02u);

    fakecardb::Scope db;
    const unsigned long code = 0x12345678;
    cNumberPlate plate{};
    plate.create(0x126, code, 0x0102, 3, 0x1FF);
    // The code goes in with its least significant byte first, and the colour 3 is the seventh
    // byte. Inputs wider than a byte are cut: area 0x126 gives 0x26 and the last argument 0x1FF
    // gives 0xFF.
    const uint8_t bytes[8] = {0x78, 0x56, 0x34, 0x12, 0x26, 0x12, 3, 0xFF};
    const uint32_t c = referenceCrc24(bytes, 8);
    EXPECT_EQ(plate.serial, int32_t(c % 99999));
    // A 24-bit value divided by 99999 is at most 167. The remainder by 33 picks one of the 33
    // private kana, and the quotient by 33, from 0 to 5, is the small number added to the class
    // base.
    const long q = long(c / 99999);
    EXPECT_EQ(plate.kana, q % 33 + 10);
    EXPECT_EQ(plate.classNumber, q / 33 + 330); // car flags 0x2000
    EXPECT_EQ(plate.area, 0x26);

    cNumberPlate again{};
    again.create(0x126, code, 0x0102, 3, 0x1FF);
    EXPECT_EQ(std::memcmp(&plate, &again, sizeof(plate)), 0);
    cNumberPlate otherColour{};
    // Differs from the first plate in the colour alone, which shows that the colour takes part in
    // the checksum.
    otherColour.create(0x126, code, 0x0102, 4, 0x1FF);
    EXPECT_NE(std::memcmp(&plate, &otherColour, sizeof(plate)), 0);
}

TEST(NumberPlate, CreatedKanaIsAlwaysAPrivateOne)
{
    fakecardb::Scope db;
    std::set<int> kana;
    for (unsigned long code = 0; code < 3000; ++code) {
        cNumberPlate plate{};
        // The multiplication spreads consecutive codes over a wide range, and being unsigned it
        // may wrap. The area stays within the 106 table entries.
        plate.create(long(code % 106), code * 2654435761u, 0x0001, long(code % 7), 0);
        ASSERT_GE(plate.kana, 10);
        ASSERT_LE(plate.kana, 42);
        ASSERT_GE(plate.serial, 0);
        // A remainder by 99999 ends at 99998, so serial 99999 cannot be created, although set()
        // accepts it.
        ASSERT_LT(plate.serial, 99999);
        // g = q / 33 lies between 0 and 5, so the base is 33 (g < 7).
        ASSERT_GE(plate.classNumber, 33);
        ASSERT_LE(plate.classNumber, 38);
        kana.insert(plate.kana);
    }
    // All 33 letters have to turn up, so a range that is too narrow fails here even though it
    // would pass the limits above.
    EXPECT_EQ(kana.size(), 33u);
}

struct SmallNumberCase
{
    const char* name;
    uint16_t carId;
    long n;
    long want;
};

class MakeSmallNumber : public ::testing::TestWithParam<SmallNumberCase>
{
protected:
    // The base depends on the car's flags, so the lookup has to be installed; otherwise every car
    // might count as unknown.
    fakecardb::Scope db_;
};

TEST_P(MakeSmallNumber, AddsTheBaseOfTheCarsClass)
{
    const SmallNumberCase& c = GetParam();
    EXPECT_EQ(cNumberPlate::makeSmallNumber(c.carId, c.n), c.want);
}

// Each result is a base plus n: kei 580 + 2, flags 0x6000 530 + 1, flags 0x2000 330 + 5. For flags
// 0x4000 the base falls with n, 55 + 4 = 59 but 46 + 5 = 51, and then rises again with 68 + 9 =
// 77. A plain car changes from 33 + 6 = 39 to 24 + 7 = 31. Kei (0xC000) and 0x6000 both contain
// the 0x4000 bit yet have their own bases, so the combinations must be told apart before that
// single bit is considered.
INSTANTIATE_TEST_SUITE_P(Cases, MakeSmallNumber,
                         ::testing::Values(SmallNumberCase{"Kei", 0x0200, 2, 582},
                                           SmallNumberCase{"Flags6000", 0x0202, 1, 531},
                                           SmallNumberCase{"Flags4000Low", 0x0201, 4, 59},
                                           SmallNumberCase{"Flags4000Middle", 0x0201, 5, 51},
                                           SmallNumberCase{"Flags4000High", 0x0201, 9, 77},
                                           SmallNumberCase{"Flags2000", 0x0102, 5, 335},
                                           SmallNumberCase{"PlainLow", 0x0001, 6, 39},
                                           SmallNumberCase{"PlainHigh", 0x0001, 7, 31},
                                           SmallNumberCase{"StickerRowFlagsOnly", 0x0300, 0, 33},
                                           SmallNumberCase{"UnknownCarIsPlain", 0x0999, 0, 33}),
                         [](const auto& row) { return std::string(row.param.name); });

} // namespace
