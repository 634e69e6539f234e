#pragma once
// The records of the car database: parts makers, and per car its parts, parts sets, body
// colours, tunings and shop offers. Every record is made while the tables are read and never
// changes afterwards.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct cCarSpec;

class cPartsMaker
{
public:
    int32_t id = 0;
    std::string name;
    std::string abbreviation;
    int32_t value = 0;
};

// A part or a parts set; both share this record.
class cCarParts
{
public:
    static constexpr int kLIST_SLOTS = 32;
    static constexpr uint16_t kLIST_END = 0xFF00;
    // Marks a part whose id has bits 11 to 15 set.
    static constexpr int32_t kMARK_HIGH_ID = 0x10000000;

    int32_t id = -1;
    int32_t attribute = 0; // parts: the last column (with kMARK_HIGH_ID); sets: 0
    int32_t value = 0;     // parts: the fourth column; sets: the column after the id list
    uint16_t count = 0;    // parts: 0; sets: ids in list
    int16_t value16 = -1;  // parts: the fifth column; sets: the last column
    char name[128] = {};
    union
    {
        char stem[64];              // a part: the stem of its scene files
        uint16_t list[kLIST_SLOTS]; // a set: member ids ended by kLIST_END
    };

    cCarParts() : stem{} {}

    // The fifth column names the part's maker: an index into the part-maker table.
    uint16_t makerIndex() const { return uint16_t(value16); }
};

class cCarColor
{
public:
    int32_t flags = 0; // bit 1: not offered; bit 2: shown with a second tone
    std::string name;
    std::string materialStem;
    std::string texts[4];
    int32_t value = 0;
    // 0-2 main colour, 3 grey level, 4-7 colour with alpha, 8-10 second tone; each 0 to 1.
    float chip[11] = {};
};

class cCarTuning
{
public:
    int32_t level = 0; // matched against bits 4 to 7 of a tuning id
    int32_t step = 0;  // matched against bits 0 to 3
    int32_t value = 0;
    std::string texts[4];
    std::string shopModel;
    int32_t price = 0;
    int32_t value14 = 0;
    uint16_t partId = 0xFFFF; // 0xFFFF: none
    std::string text12;
    int32_t value13 = -1;
};

class cCarPartsShop
{
public:
    int32_t partId = -1;
    int32_t shopTab = 0;
    int32_t value3 = -1;
    std::string text4;
    int32_t value5 = -1;
    std::string text6;
    int32_t value7 = -1;
};

class cCarData
{
public:
    static constexpr int kPARAMETERS = 15;       // the table fills the first 14
    static constexpr int kTUNING_CATEGORIES = 5; // engine, body, suspension, air intake, electrical
    static constexpr int32_t kFLAG_DISABLED = 1;

    std::string name;
    std::string prefix;
    std::unique_ptr<cCarSpec> defaultSpec;
    float parameters[kPARAMETERS] = {};
    std::vector<cCarParts> parts;
    std::vector<cCarParts> partsSets;
    std::vector<cCarPartsShop> shopOffers;
    uint32_t reserved = 0;
    std::vector<cCarColor> colors;
    std::vector<cCarTuning> tunings[kTUNING_CATEGORIES];
    int32_t carIndex = 0; // position over all makers in load order
    int32_t carFlags = 0;

    cCarData();
    ~cCarData();
    cCarData(cCarData&&) noexcept;
    cCarData& operator=(cCarData&&) noexcept;

    bool isDisabled() const { return (carFlags & kFLAG_DISABLED) != 0; }
};
