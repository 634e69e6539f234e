#pragma once
// The number plate of a car: the stored 8-byte record that every car set-up carries, and
// the area and kana tables it indexes. The tables' texts are held in Shift-JIS, as every stored
// and drawn text of the game; they are written in UTF-8 here and converted once at start-up.
#include <cstdint>

struct cNumberPlate
{
    uint8_t area;        // index into the area table, 0 to 105
    uint8_t kana;        // index into the kana table, 0 to 70
    int16_t classNumber; // 2 or 3 digits
    int32_t serial;      // 0 to 99999

    // The plate every new car gets.
    static const cNumberPlate kNEW_CAR;

    // True when area and kana index the plate tables. A plate read from a card, a ghost file or
    // a server record may lie outside them; it is kept as it was stored.
    bool isInTables() const;
    // The plate a car shows: this one, or the new car's plate when this one lies outside the
    // tables. Whatever draws a stored plate takes this, so that a bad index never reaches a glyph
    // cell, while the stored bytes stay as they are.
    cNumberPlate shown() const;

    // Stores classNumber % 1000 and serial % 100000 and looks both names up (Shift-JIS, exact).
    // An unknown area gives area 0 and kana 0; a known area with an unknown kana keeps the old
    // kana. True only when both names were found.
    bool set(const char* areaName, long classNumber, const char* kanaName, long serial);
    // Derives a player's plate from the chosen area, the player's code, the car, the colour and a
    // further value of the player record; the same inputs always give the same plate. The class
    // number's base comes from the car record's flag word (none when the car is unknown).
    void create(long area, unsigned long playerCode, uint16_t carId, long colorIndex,
                long playerValue);
    // The class number n plus the base of the car's plate class.
    static long makeSmallNumber(long carId, long n);
};
static_assert(sizeof(cNumberPlate) == 8, "stored record");

inline constexpr cNumberPlate cNumberPlate::kNEW_CAR = {25, 4, 55, 13954};

// The static plate tables and the values derived from them at start-up.
class cNumberPlateData
{
public:
    static constexpr int AREA_NAME_MAX = 106;
    static constexpr int KANA_LETTER_MAX = 71;
    static constexpr int kNUM_PREF = 47;

    struct sPrefInfo
    {
        uint16_t pref;     // prefecture index, 0 to 46
        uint8_t firstArea; // the prefecture's areas are consecutive in the area table
        uint8_t numAreas;
    };

    // Shift-JIS, terminated; null outside the table.
    static const char* getAreaName(long index);
    static const char* getKana(long index);
    static const sPrefInfo& getPrefInfo(long pref); // pref limited to 0 .. 46
    static long findArea(const char* sjisName);     // -1 when none
    static long findKana(const char* sjisKana);     // -1 when none

    // Kana range of private cars: "さ" to "ろ".
    static long firstPlayerKana() { return _idxFirstPlayerKana; }
    static long numPlayerKana() { return _nNumPlayerKana; }

    // "%s %ld %s %02ld-%03ld": area, class number, kana, serial / 1000, serial % 1000, in one
    // static buffer that each call overwrites. A kana index beyond the table prints no kana, an
    // area index beyond it no area. Main thread only.
    static const char* getNumberPlateString(const cNumberPlate* plate);

private:
    static long _idxFirstPlayerKana;
    static long _nNumPlayerKana;
};
