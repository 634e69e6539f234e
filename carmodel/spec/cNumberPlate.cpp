/*
 * Turns plate indexes into Shift-JIS texts and back, and derives a player's plate from a checksum.
 * One table object, filled from the UTF-8 literals on first use, serves the name lookups in both
 * directions. The range of kana open to players is looked up in it during start-up, and create()
 * later uses that range to split its checksum into serial, kana and class number.
 */
#include "carmodel/spec/cNumberPlate.h"

#include "carmodel/spec/ShiftJisText.h"
#include "carmodel/spec/cCarDBLink.h"

#include <cstdio>
#include <cstring>

namespace {

// Area names, index 0 to 105 (ten a row); the areas of one prefecture are consecutive.
// clang-format off
const char* const kAREA_NAMES_UTF8[cNumberPlateData::AREA_NAME_MAX] = {
    /*   0 */ "札幌", "函館", "旭川", "室蘭", "釧路", "帯広", "北見", "青森", "八戸", "岩手",
    /*  10 */ "宮城", "仙台", "福島", "いわき", "会津", "山形", "庄内", "秋田", "水戸", "土浦",
    /*  20 */ "つくば", "栃木", "宇都宮", "とちぎ", "那須", "群馬", "高崎", "千葉", "野田", "習志野",
    /*  30 */ "袖ケ浦", "成田", "柏", "大宮", "熊谷", "春日部", "所沢", "川越", "品川", "足立",
    /*  40 */ "練馬", "多摩", "八王子", "横浜", "川崎", "相模", "湘南", "山梨", "新潟", "長岡",
    /*  50 */ "長野", "松本", "諏訪", "富山", "石川", "金沢", "名古屋", "三河", "尾張小牧", "豊橋",
    /*  60 */ "豊田", "岡崎", "一宮", "静岡", "沼津", "浜松", "伊豆", "岐阜", "飛騨", "三重",
    /*  70 */ "鈴鹿", "福井", "大阪", "なにわ", "和泉", "堺", "京都", "奈良", "滋賀", "和歌山",
    /*  80 */ "神戸", "姫路", "広島", "福山", "鳥取", "島根", "岡山", "倉敷", "山口", "下関",
    /*  90 */ "徳島", "香川", "愛媛", "高知", "福岡", "北九州", "筑豊", "久留米", "佐賀", "長崎",
    /* 100 */ "佐世保", "熊本", "大分", "宮崎", "鹿児島", "沖縄",
};
// clang-format on

// The 46 plain kana in gojuon order, then the 25 voiced and half-voiced ones.
const char kKANA_UTF8[] =
    "あいうえおかきくけこさしすせそたちつてとなにぬねのはひふへほまみむめも"
    "やゆよらりるれろわをんがぎぐげござじずぜぞだぢづでどばびぶべぼぱぴぷぺぽ";
const char kPLAYERCAR_LETTER_BEGIN[] = "さ";
const char kPLAYERCAR_LETTER_END[] = "ろ";

// Number of areas of each prefecture, 0 to 46; the first areas follow by summing.
const uint8_t kPREF_AREA_COUNTS[cNumberPlateData::kNUM_PREF] = {
    7, 2, 1, 2, 3, 2, 1, 3, 4, 2, 6, 5, 5, 4, 1, 2, 3, 1, 2, 7, 4, 2, 2, 1,
    4, 1, 1, 1, 1, 2, 2, 1, 1, 2, 2, 1, 1, 1, 1, 4, 1, 2, 1, 1, 1, 1, 1,
};

constexpr int kAREA_BYTES = 16; // the longest name is four characters
// A kana takes two bytes in Shift-JIS, plus the terminator.
constexpr int kKANA_BYTES = 4;

struct sTables
{
    char areas[cNumberPlateData::AREA_NAME_MAX][kAREA_BYTES];
    char kana[cNumberPlateData::KANA_LETTER_MAX][kKANA_BYTES];
    cNumberPlateData::sPrefInfo prefs[cNumberPlateData::kNUM_PREF];

    sTables()
    {
        for (int i = 0; i < cNumberPlateData::AREA_NAME_MAX; ++i) {
            shiftjis::fromUtf8(areas[i], kAREA_BYTES, kAREA_NAMES_UTF8[i]);
        }
        // Each kana is one three-byte UTF-8 character.
        for (int i = 0; i < cNumberPlateData::KANA_LETTER_MAX; ++i) {
            char one[4] = {kKANA_UTF8[3 * i], kKANA_UTF8[3 * i + 1], kKANA_UTF8[3 * i + 2], 0};
            shiftjis::fromUtf8(kana[i], kKANA_BYTES, one);
        }
        // Runs along the area table: prefecture 0 takes areas 0 to 6, so prefecture 1 starts at 7
        // with 2 areas. The counts must add up to 106 and follow the order of the names, or later
        // prefectures point at the wrong areas.
        int first = 0;
        for (int p = 0; p < cNumberPlateData::kNUM_PREF; ++p) {
            prefs[p] = {uint16_t(p), uint8_t(first), kPREF_AREA_COUNTS[p]};
            first += kPREF_AREA_COUNTS[p];
        }
    }
};

// Built on first use, so that no other start-up code can see the tables before they exist.
const sTables& tables()
{
    static const sTables t;
    return t;
}

// Walks fixed-size cells, stride bytes apart, and compares whole strings, so a mere prefix does
// not match; the first hit wins.
long findIn(const char* name, int count, const char* base, int stride)
{
    if (name == nullptr) {
        return -1;
    }
    for (int i = 0; i < count; ++i) {
        if (std::strcmp(base + i * stride, name) == 0) {
            return i;
        }
    }
    return -1;
}

// Converts first, because the table holds Shift-JIS and the comparison is byte by byte.
long findKanaUtf8(const char* utf8)
{
    char sjis[kKANA_BYTES];
    shiftjis::fromUtf8(sjis, kKANA_BYTES, utf8);
    return cNumberPlateData::findKana(sjis);
}

// CRC-24 of OpenPGP (RFC 4880).
uint32_t crc24(const uint8_t* data, int size)
{
    uint32_t crc = 0xB704CE;
    for (int i = 0; i < size; ++i) {
        // Each byte enters at the top of the 24-bit register and is worked off from its highest
        // bit.
        crc ^= uint32_t(data[i]) << 16;
        for (int bit = 0; bit < 8; ++bit) {
            crc <<= 1;
            if (crc & 0x1000000) {
                // The constant has bit 24 set as well, so this XOR also clears the bit just
                // shifted out.
                crc ^= 0x1864CFB;
            }
        }
    }
    return crc & 0xFFFFFF;
}

// The class number's base for a car of this flag word and the offset g added to it.
long classBase(uint32_t flags, long g)
{
    // Tested first, since a car with both bits would also pass the 0x4000 test below.
    if ((flags & 0xC000) == 0xC000) {
        return 580; // kei car
    }
    if (flags & 0x4000) {
        if (flags & 0x2000) {
            return 530;
        }
        // The base depends on g to steer the sum: g 0 to 4 gives 55 to 59, g 5 to 8 takes base 46
        // and gives 51 to 54, and from 9 on base 68 gives 77 and up.
        if (g + 55 <= 59) {
            return 55;
        }
        return g + 46 <= 54 ? 46 : 68;
    }
    if (flags & 0x2000) {
        return 330;
    }
    // g 0 to 6 gives 33 to 39; 7 would reach 40, so it takes base 24 and gives 31.
    return g + 33 < 40 ? 33 : 24;
}

} // namespace

long cNumberPlateData::_idxFirstPlayerKana = findKanaUtf8(kPLAYERCAR_LETTER_BEGIN);
// Must stay below the definition above, whose value it reads: these initialisers run in the order
// written. さ is index 10 and ろ index 42, so the count is 42 - 10 + 1 = 33.
long cNumberPlateData::_nNumPlayerKana =
    findKanaUtf8(kPLAYERCAR_LETTER_END) - cNumberPlateData::_idxFirstPlayerKana + 1;

const char* cNumberPlateData::getAreaName(long index)
{
    return index >= 0 && index < AREA_NAME_MAX ? tables().areas[index] : nullptr;
}

const char* cNumberPlateData::getKana(long index)
{
    return index >= 0 && index < KANA_LETTER_MAX ? tables().kana[index] : nullptr;
}

const cNumberPlateData::sPrefInfo& cNumberPlateData::getPrefInfo(long pref)
{
    if (pref < 0) {
        pref = 0;
    } else if (pref >= kNUM_PREF) {
        pref = kNUM_PREF - 1;
    }
    return tables().prefs[pref];
}

long cNumberPlateData::findArea(const char* sjisName)
{
    return findIn(sjisName, AREA_NAME_MAX, &tables().areas[0][0], kAREA_BYTES);
}

long cNumberPlateData::findKana(const char* sjisKana)
{
    return findIn(sjisKana, KANA_LETTER_MAX, &tables().kana[0][0], kKANA_BYTES);
}

const char* cNumberPlateData::getNumberPlateString(const cNumberPlate* plate)
{
    static char buffer[96];
    if (plate == nullptr) {
        buffer[0] = '\0';
        return buffer;
    }
    const char* area = getAreaName(plate->area);
    const char* kana = getKana(plate->kana);
    const long serial = plate->serial;
    // A serial of 13954 prints as 13-954, and 5 as 00-005.
    std::snprintf(buffer, sizeof(buffer), "%s %ld %s %02ld-%03ld", area ? area : "",
                  long(plate->classNumber), kana ? kana : "", serial / 1000, serial % 1000);
    return buffer;
}

bool cNumberPlate::isInTables() const
{
    // Both fields are unsigned, so checking the upper limit is enough.
    return area < cNumberPlateData::AREA_NAME_MAX && kana < cNumberPlateData::KANA_LETTER_MAX;
}

cNumberPlate cNumberPlate::shown() const
{
    return isInTables() ? *this : kNEW_CAR;
}

bool cNumberPlate::set(const char* areaName, long number, const char* kanaName, long serialNo)
{
    // Both numbers are written before the lookups, so they change even when the result is false.
    classNumber = int16_t(number % 1000);
    serial = int32_t(serialNo % 100000);
    const long a = cNumberPlateData::findArea(areaName);
    if (a < 0) {
        area = 0;
        kana = 0;
        return false;
    }
    area = uint8_t(a);
    const long k = cNumberPlateData::findKana(kanaName);
    if (k < 0) {
        return false;
    }
    kana = uint8_t(k);
    return true;
}

void cNumberPlate::create(long areaIndex, unsigned long playerCode, uint16_t carId, long colorIndex,
                          long playerValue)
{
    const uint32_t code = uint32_t(playerCode);
    // The order and packing of these bytes fix the derived plate; any change gives players other
    // plates for the same inputs. The car's byte ORs the low four bits of the maker, moved up,
    // with the low byte of the id: 0x0203 gives 0x23.
    const uint8_t bytes[8] = {
        uint8_t(code),       uint8_t(code >> 8),   uint8_t(code >> 16),
        uint8_t(code >> 24), uint8_t(areaIndex),   uint8_t(((carId >> 4) & 0xF0) | (carId & 0xFF)),
        uint8_t(colorIndex), uint8_t(playerValue),
    };
    const uint32_t c = crc24(bytes, 8);
    // One checksum feeds three fields. With c = 10000000 the serial is 100 and q is 100; the 33
    // player kana then give 100 / 33 = 3 for the class number and 100 % 33 = 1, which is kana
    // index 11.
    serial = int32_t(c % 99999);
    const long q = long(c / 99999); // 0 to 167
    const long kanaCount = cNumberPlateData::numPlayerKana();
    classNumber = int16_t(makeSmallNumber(carId, q / kanaCount));
    kana = uint8_t(q % kanaCount + cNumberPlateData::firstPlayerKana());
    area = uint8_t(areaIndex);
}

long cNumberPlate::makeSmallNumber(long carId, long n)
{
    // Starts at 0, so a lookup that writes nothing leaves the car without class bits, and
    // classBase gives 33 or 24.
    uint32_t flags = 0;
    cCarDBLink::carExists(uint16_t(carId), &flags);
    return n + classBase(flags, n);
}
