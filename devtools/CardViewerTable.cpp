/*
 * Lays out the card's bytes as the table dv and runs a viewer and editor over it, one call of
 * editPass per pass. A row gives an area, an offset, an element type and a count; rowData turns
 * that into a bounds-checked pointer, and the element functions read, change and format the k-th
 * element there. The bytes live in sCardViewerImages and are edited in place, while cursor, scroll
 * position, repeat count and edit mode live in sCardViewerEdit between passes. Sizes, line counts
 * and drawing are all derived from dv, so a new row needs no other code unless it brings a new
 * type, area or kind.
 */
#include "devtools/CardViewerTable.h"

#include <cstdio>
#include <cstring>

#include "core/nuvoset/ByteOrder.h"
#include "player/cCardIF.h"

namespace cardviewer {

namespace {

constexpr int32_t E = KIND_EDITABLE, I = KIND_INFORMATION, C = KIND_CRC;
constexpr int32_t IMG = AREA_IMAGE;

} // namespace

// One car set-up of the card (96 bytes from `at`), rows 33 to 47 and their repeats.
#define CAR_SPEC_ROWS(n, at)                                                                     \
    {E, "Progr.carSpec" #n ".nCarID", IMG, (at) + 0, TYPE_U16, 1, 0},                            \
        {E, "Progr.carSpec" #n ".nColorIdx", IMG, (at) + 2, TYPE_U16, 1, 0},                     \
        {E, "Progr.carSpec" #n ".Tune", IMG, (at) + 4, TYPE_U16, 1, 0},                          \
        {E, "Progr.carSpec" #n ".OptionFlags", IMG, (at) + 6, TYPE_U16, 1, 0},                   \
        {E, "Progr.carSpec" #n ".CarFlags", IMG, (at) + 8, TYPE_U32, 1, 0},                      \
        {E, "Progr.carSpec" #n ".nRunCount", IMG, (at) + 12, TYPE_U32, 1, 0},                    \
        {E, "Progr.carSpec" #n ".uBtlCount", IMG, (at) + 16, TYPE_U16, 1, 0},                    \
        {E, "Progr.carSpec" #n ".uBtlWin", IMG, (at) + 18, TYPE_U16, 1, 0},                      \
        {E, "Progr.carSpec" #n ".uBgtSeqID", IMG, (at) + 20, TYPE_U16, 1, 0},                    \
        {E, "Progr.carSpec" #n ".dummy", IMG, (at) + 22, TYPE_U16, 1, 0},                        \
        {E, "Progr.carSpec" #n ".idArea", IMG, (at) + 24, TYPE_BYTE, 1, 0},                      \
        {E, "Progr.carSpec" #n ".idKana", IMG, (at) + 25, TYPE_BYTE, 1, 0},                      \
        {E, "Progr.carSpec" #n ".nSmlNumber", IMG, (at) + 26, TYPE_U16, 1, 0},                   \
        {E, "Progr.carSpec" #n ".nLrgNumber", IMG, (at) + 28, TYPE_U32, 1, 0},                   \
        {E, "Progr.carSpec" #n ".partsInfo", IMG, (at) + 32, TYPE_U16, 32, 8}

// #  kind  label                                  area               offset type        count perLine
const sCardViewerRow dv[] = {
    /*   0 */ {KIND_CANCEL, "* CANCEL *", AREA_NONE, 0, TYPE_NONE, 0, 0},
    /*   1 */ {KIND_COUNTER0 + 0, "Counter-0", AREA_NONE, 0, TYPE_COUNTER, 1, 0},
    /*   2 */ {KIND_COUNTER0 + 1, "Counter-1", AREA_NONE, 0, TYPE_COUNTER, 1, 0},
    /*   3 */ {KIND_COUNTER0 + 2, "Counter-2", AREA_NONE, 0, TYPE_COUNTER, 1, 0},
    /*   4 */ {KIND_COUNTER0 + 3, "Counter-3", AREA_NONE, 0, TYPE_COUNTER, 1, 0},
    /*   5 */ {E, "Flag", AREA_FLAGS, 0, TYPE_NIBBLE32, 8, 0},
    /*   6 */ {I, "UpdateStamp", AREA_UPDATE_STAMP, 0, TYPE_U32, 1, 0},
    /*   7 */ {I, "Generation", AREA_GENERATION, 0, TYPE_U32, 1, 0},
    /*   8 */ {E, "Basic.dataVer", IMG, 0, TYPE_U16, 1, 0},
    /*   9 */ {E, "Basic.issuedStore", IMG, 2, TYPE_U16, 1, 0},
    /*  10 */ {E, "Basic.userID", IMG, 4, TYPE_U32, 1, 0},
    /*  11 */ {E, "Basic.homeAreaID", IMG, 8, TYPE_U16, 1, 0},
    /*  12 */ {E, "Basic.nAvatarType", IMG, 10, TYPE_BYTE, 1, 0},
    /*  13 */ {E, "Basic.prevCardID", IMG, 12, TYPE_U32, 1, 0},
    /*  14 */ {I, "Basic.issuedStoreName", IMG, 16, TYPE_TEXT, 64, 0},
    /*  15 */ {E, "Basic.ConfigFlags", IMG, 80, TYPE_BIT24, 24, 0},
    /*  16 */ {E, "Basic.nClass", IMG, 83, TYPE_BYTE, 1, 0},
    /*  17 */ {E, "Basic.currentCar", IMG, 84, TYPE_U16, 1, 0},
    /*  18 */ {E, "Basic.numCars", IMG, 86, TYPE_BYTE, 1, 0},
    /*  19 */ {E, "Basic.totalBought", IMG, 87, TYPE_BYTE, 1, 0},
    /*  20 */ {E, "Basic.nClassParams", IMG, 88, TYPE_BYTE, 1, 0},
    /*  21 */ {E, "Basic.nAvatarPoint", IMG, 89, TYPE_BYTE, 1, 0},
    /*  22 */ {E, "Basic.totalRace", IMG, 90, TYPE_U24, 1, 0},
    /*  23 */ {E, "Basic.nClassPoint", IMG, 93, TYPE_U24, 1, 0},
    /*  24 */ {E, "Basic.teamID", IMG, 96, TYPE_U32, 1, 0},
    /*  25 */ {E, "Basic.teamRivalID", IMG, 100, TYPE_U32, 1, 0},
    /*  26 */ {E, "Basic.teamFlag", IMG, 104, TYPE_BIT32, 32, 0},
    /*  27 */ {E, "Basic.drvFlags", IMG, 108, TYPE_BIT32, 32, 0},
    /*  28 */ {E, "Basic.drvPoint", IMG, 112, TYPE_U32, 1, 0},
    /*  29 */ {E, "Basic.avatarLayerInfo", IMG, 116, TYPE_PAIR12, 7, 0},
    /*  30 */ {I, "Basic.teamName", IMG, 128, TYPE_TEXT, 32, 0},
    /*  31 */ {I, "Basic.driverName", IMG, 160, TYPE_TEXT, 14, 0},
    /*  32 */ {C, "Basic.CRC01", IMG, 174, TYPE_U16, 1, 0},
    /*  33 */ CAR_SPEC_ROWS(0, 176),
    /*  48 */ CAR_SPEC_ROWS(1, 272),
    /*  63 */ CAR_SPEC_ROWS(2, 368),
    /*  78 */ {E, "Progr.carSpec3", IMG, 464, TYPE_U16, 48, 8},
    /*  79 */ {E, "Progr.carSpec4", IMG, 560, TYPE_U16, 48, 8},
    /*  80 */ {C, "Progr.CRC11", IMG, 656, TYPE_U16, 1, 0},
    /*  81 */ {E, "Progr.storyFlag", IMG, 762, TYPE_U16, 1, 0},
    /*  82 */ {E, "Progr.storyRounds", IMG, 764, TYPE_U16, 1, 0},
    /*  83 */ {E, "Progr.conqRivals", IMG, 766, TYPE_NIBBLE32, 96, 8},
    /*  84 */ {E, "Progr.conqCourses", IMG, 814, TYPE_U16, 1, 0},
    /*  85 */ {E, "Progr.attackTimePack", IMG, 816, TYPE_TIME_PACK, 96, 8},
    /*  86 */ {E, "Progr.attackCarID", IMG, 1008, TYPE_U16, 48, 8},
    /*  87 */ {E, "Progr.netVsGames", IMG, 1104, TYPE_U32, 1, 0},
    /*  88 */ {E, "Progr.netWins", IMG, 1108, TYPE_U32, 1, 0},
    /*  89 */ {E, "Progr.netNC", IMG, 1112, TYPE_U16, 1, 0},
    /*  90 */ {E, "Progr.netNowCntWins", IMG, 1114, TYPE_U16, 1, 0},
    /*  91 */ {E, "Progr.netCntWinMax", IMG, 1116, TYPE_U16, 1, 0},
    /*  92 */ {E, "Progr.storeVsGames", IMG, 1118, TYPE_U32, 1, 0},
    /*  93 */ {E, "Progr.storeWins", IMG, 1122, TYPE_U32, 1, 0},
    /*  94 */ {E, "Progr.storeNC", IMG, 1126, TYPE_U16, 1, 0},
    /*  95 */ {E, "Progr.storeNowCntWins", IMG, 1128, TYPE_U16, 1, 0},
    /*  96 */ {E, "Progr.storeCntWinMax", IMG, 1130, TYPE_U16, 1, 0},
    /*  97 */ {E, "Progr.shopExecDisparity", IMG, 1132, TYPE_BYTE, 1, 0},
    /*  98 */ {E, "Progr.prevShopExecMode", IMG, 1133, TYPE_BYTE, 1, 0},
    /*  99 */ {C, "Progr.CRC12", IMG, 1134, TYPE_U16, 1, 0},
    /* 100 */ {E, "Extra.partsStockerCarIdx", IMG, 1136, TYPE_U16, 5, 0},
    /* 101 */ {E, "Extra.partsStockerPos", IMG, 1146, TYPE_BYTE, 4, 0},
    /* 102 */ {E, "Extra.partsStocker", IMG, 1150, TYPE_U16, 45, 15},
    /* 103 */ {C, "Extra.CRC21", IMG, 1240, TYPE_U16, 1, 0},
    /* 104 */ {E, "Extra.avatarStocker", IMG, 1242, TYPE_BIT8, 400, 20},
    /* 105 */ {E, "Extra.avatarPartsNum", IMG, 1292, TYPE_U16, 1, 0},
    /* 106 */ {E, "Extra.taSectBlob", IMG, 1294, TYPE_U24, 144, 3},
    /* 107 */ {C, "Extra.CRC22", IMG, 1726, TYPE_U16, 1, 0},
    /* 108 */ {KIND_SAVE, "* SAVE *", AREA_NONE, 0, TYPE_NONE, 0, 0},
    /* 109 */ {KIND_COPY, "* COPY *", AREA_NONE, 0, TYPE_NONE, 0, 0},
    /* 110 */ {KIND_PRINT, "* PRINT AS REISSUE ONE *", AREA_NONE, 0, TYPE_NONE, 0, 0},
    {KIND_END, nullptr, AREA_NONE, 0, TYPE_NONE, 0, 0},
};

#undef CAR_SPEC_ROWS

namespace {

// One car set-up as the Shift keys write it; the fields not listed are 0.
struct CarSpec
{
    // These widths need not match the card's: pack decides how many bytes a field takes and where
    // it goes.
    uint16_t carId, colour, tune;
    uint32_t carFlags, runCount;
    uint8_t area, kana;
    uint16_t smallNumber;
    uint32_t largeNumber;
    // Nine slots are just enough for kHeavyCar, the longest list here; a longer one needs a larger
    // array.
    uint16_t parts[9];
    // Kept by hand and at most 9. Slots from partCount on are written as kEMPTY_PART, so a count
    // that is too low drops listed parts, and one that is too high writes zeros where the empty
    // mark belongs.
    int partCount;
};

// car id, colour, tune, car flags, run count, area, kana, small number, large number, parts
constexpr CarSpec kBoughtCars[kBOUGHT_CARS] = {
    {0x0104, 0x1, 0x8000, 0x7C22, 0x3, 0x2A, 0x28, 0x0212, 0x1BC4, {0x7C08}, 1},
    {0x0102, 0x3, 0x8000, 0x15422, 0x7, 0x26, 0x25, 0x0039, 0x5667, {0x8C08}, 1},
    {0x0203, 0x4, 0x8000, 0x2C66, 0x8, 0x28, 0x0A, 0x014A, 0x117AF, {0xFE07, 0x0001}, 2},
};
constexpr CarSpec kHeavyCar = {0x0101, 0x8, 0x0020, 0x12E44, 0x8, 0x29, 0x26, 0x014B, 0x14D5C,
                               {0xBC01, 0x7C05, 0x0002, 0x8882, 0x4803, 0x6C02, 0xFE0F, 0xFE02,
                                0x8C01},
                               9};
// Marks an unused part slot. It is not 0, so the slots past the listed parts have to be filled
// explicitly and cannot rely on zeroed memory.
constexpr uint16_t kEMPTY_PART = 0xFF00;

// Wraps the array in a struct so that pack can return it by value.
struct PackedSpec
{
    uint8_t bytes[kCAR_SPEC_SIZE];
};

// Writes a set-up in the card's little-endian layout. The offsets repeat those of CAR_SPEC_ROWS
// and must change together with them: largeNumber 0x1BC4, for example, becomes C4 1B 00 00 at 28,
// where the nLrgNumber row reads a u32.
PackedSpec pack(const CarSpec& s)
{
    // The value initialisation zeroes the fields that are not stored below, at offsets 6 and 16 to
    // 23.
    PackedSpec p{};
    nuvo::storeLE<uint16_t>(p.bytes + 0, s.carId);
    nuvo::storeLE<uint16_t>(p.bytes + 2, s.colour);
    nuvo::storeLE<uint16_t>(p.bytes + 4, s.tune);
    nuvo::storeLE<uint32_t>(p.bytes + 8, s.carFlags);
    nuvo::storeLE<uint32_t>(p.bytes + 12, s.runCount);
    p.bytes[24] = s.area;
    p.bytes[25] = s.kana;
    nuvo::storeLE<uint16_t>(p.bytes + 26, s.smallNumber);
    nuvo::storeLE<uint32_t>(p.bytes + 28, s.largeNumber);
    // Fills all 32 slots, bytes 32 to 95. The third bought car has two parts, so its slots 2 to 31
    // get kEMPTY_PART.
    for (int i = 0; i < 32; ++i)
        nuvo::storeLE<uint16_t>(p.bytes + 32 + 2 * i, i < s.partCount ? s.parts[i] : kEMPTY_PART);
    return p;
}

// Lowest byte first, assembled bytewise, so neither host byte order nor alignment matters and the
// byte after the three is not touched.
uint32_t load24(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
}
// Bits above the 24th are dropped, and p[3] is left alone, which TYPE_TIME_PACK relies on because
// it keeps another element there.
void store24(uint8_t* p, uint32_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
}
// Only the sign of e counts: positive sets the bit, negative clears it, zero leaves it. A step of
// 16 or 256 therefore acts on a flag just like a step of 1, and repeating it changes nothing more.
void setBit(uint8_t* byte, int bit, int32_t e)
{
    if (e > 0)
        *byte = uint8_t(*byte | (1u << bit));
    else if (e < 0)
        *byte = uint8_t(*byte & ~(1u << bit));
}

// Rounds up, so a partly filled group still counts: 7 elements in pairs give (7 + 2 - 1) / 2 = 4.
// b must be positive; a zero or negative a gives 0.
int ceilDiv(int32_t a, int32_t b)
{
    return a <= 0 ? 0 : (a + b - 1) / b;
}

} // namespace

// The set-ups stand back to back, as the single copy for Shift+X needs them. They are packed on
// the first call, and the returned pointer stays valid for the rest of the program.
const uint8_t* boughtcars()
{
    static const struct Bytes
    {
        uint8_t b[kBOUGHT_CARS * kCAR_SPEC_SIZE];
        Bytes()
        {
            for (int i = 0; i < kBOUGHT_CARS; ++i)
                std::memcpy(b + i * kCAR_SPEC_SIZE, pack(kBoughtCars[i]).bytes, kCAR_SPEC_SIZE);
        }
    } bytes;
    return bytes.b;
}

// Packed once on the first call, like the bought cars; the caller copies kCAR_SPEC_SIZE bytes from
// it.
const uint8_t* heavycar()
{
    static const PackedSpec bytes = pack(kHeavyCar);
    return bytes.bytes;
}

// ---- Table ----

int countRows()
{
    // The KIND_END row ends the table and is not counted. Rows 0 to 110 give 111; without the end
    // row this loop and the other walks would run past the array.
    int n = 0;
    while (dv[n].kind != KIND_END)
        ++n;
    return n;
}

// A perLine of 0 means one line whatever the count, so command rows with no elements still get a
// line for their label. Otherwise the count is split: 400 elements at 20 a line take 20 lines.
int rowLines(const sCardViewerRow& row)
{
    return row.perLine > 0 ? ceilDiv(row.count, row.perLine) : 1;
}

// Lines, not rows, are what the cursor and the scrolling count. The 100 rows with perLine 0 take
// one line each and the 11 split rows take 125, which makes 225.
int countLines()
{
    int lines = 0;
    for (const sCardViewerRow* r = dv; r->kind != KIND_END; ++r)
        lines += rowLines(*r);
    return lines;
}

// Bytes that count elements occupy, with packed types rounded up to whole groups because they are
// read and written by group. Seven TYPE_PAIR12 elements take 4 groups of 3 bytes, so
// avatarLayerInfo at 116 ends at 128, where teamName begins. Counters and TYPE_NONE take 0, as
// they have no bytes in an area.
uint32_t elementBytes(int32_t type, int32_t count)
{
    if (count <= 0)
        return 0;
    const uint32_t n = uint32_t(count);
    switch (type) {
    case TYPE_BYTE:
    case TYPE_TEXT:
        return n;
    case TYPE_BIT8:
        return uint32_t(ceilDiv(count, 8));
    case TYPE_NIBBLE:
        return uint32_t(ceilDiv(count, 2));
    case TYPE_PAIR12:
        return 3u * uint32_t(ceilDiv(count, 2));
    case TYPE_U16:
        return 2u * n;
    case TYPE_U24:
        return 3u * n;
    case TYPE_BIT24:
        return 3u * uint32_t(ceilDiv(count, 24));
    case TYPE_U32:
        return 4u * n;
    case TYPE_BIT32:
        return 4u * uint32_t(ceilDiv(count, 32));
    case TYPE_TIME_PACK:
        return 4u * uint32_t(ceilDiv(count, 2));
    case TYPE_NIBBLE32:
        return 4u * uint32_t(ceilDiv(count, 8));
    default:
        return 0;
    }
}

// Size 0 marks an area without bytes, which makes rowData return null for command and counter
// rows. The three small areas hold one 32-bit word each.
uint32_t areaSize(int32_t area)
{
    switch (area) {
    case AREA_IMAGE:
        return kIMAGE_SIZE;
    case AREA_UPDATE_STAMP:
    case AREA_FLAGS:
    case AREA_GENERATION:
        return 4;
    default:
        return 0;
    }
}

// Returns the row's first byte, or null when the row has no area or would reach past its end. The
// element functions check no bounds themselves, so this is the check that covers them.
const uint8_t* rowData(const sCardViewerImages& images, const sCardViewerRow& row)
{
    const uint32_t size = areaSize(row.area);
    const uint32_t bytes = elementBytes(row.type, row.count);
    // The order matters: the negative test comes before the cast to unsigned, and the offset is
    // compared with size before it is subtracted, so the subtraction cannot wrap.
    if (size == 0 || row.offset < 0 || uint32_t(row.offset) > size || bytes > size - uint32_t(row.offset))
        return nullptr;
    const uint8_t* base = row.area == AREA_IMAGE          ? images.image
                          : row.area == AREA_UPDATE_STAMP ? images.updateStamp
                          : row.area == AREA_FLAGS        ? images.miscFlags
                                                          : images.generation;
    return base + row.offset;
}

// The cast to const selects the other overload; without it this function would call itself without
// end. Casting the result back is allowed because the caller passed the images as non-const.
uint8_t* rowData(sCardViewerImages& images, const sCardViewerRow& row)
{
    return const_cast<uint8_t*>(rowData(static_cast<const sCardViewerImages&>(images), row));
}

// ---- Elements ----

uint32_t elementRead(const uint8_t* d, int32_t type, int32_t k)
{
    // d is the row's start and must not be null; k counts elements from there, over the whole row
    // and not within a line. Each case must use the same packing as elementChange and
    // elementBytes.
    switch (type) {
    case TYPE_BYTE:
        return d[k];
    case TYPE_BIT8:
        // Bits count from the lowest one of each byte: k = 19 is bit 3 of byte 2.
        return (d[k / 8] >> (k % 8)) & 1u;
    case TYPE_NIBBLE:
        // The even element is the high half of the byte, the opposite of TYPE_NIBBLE32, which
        // starts at the low end.
        return k % 2 == 0 ? d[k / 2] >> 4 : d[k / 2] & 0xFu;
    case TYPE_PAIR12: {
        const uint8_t* g = d + 3 * (k / 2);
        // Two 12-bit values share three bytes, and the middle byte is split between them. The
        // bytes 23 61 45 read as 0x123 for the even element and 0x456 for the odd one.
        return k % 2 == 0 ? g[0] + 256u * (g[1] & 0xFu) : (g[1] >> 4) + 16u * g[2];
    }
    case TYPE_U16:
        return nuvo::loadLE<uint16_t>(d + 2 * k);
    case TYPE_U24:
        return load24(d + 3 * k);
    case TYPE_BIT24:
        return (load24(d + 3 * (k / 24)) >> (k % 24)) & 1u;
    case TYPE_U32:
        return nuvo::loadLE<uint32_t>(d + 4 * k);
    case TYPE_BIT32:
        return (nuvo::loadLE<uint32_t>(d + 4 * (k / 32)) >> (k % 32)) & 1u;
    case TYPE_TIME_PACK: {
        const uint8_t* g = d + 4 * (k / 2);
        // One little-endian word holds two elements: the even one is its top byte, the odd one its
        // lower 24 bits. The word 0x05012345 reads as 05, then 012345.
        return k % 2 == 0 ? g[3] : load24(g);
    }
    case TYPE_NIBBLE32:
        // The lowest four bits come first, so the word 0x87654321 reads as 1, 2, 3 and so on up to
        // 8.
        return (nuvo::loadLE<uint32_t>(d + 4 * (k / 8)) >> (4 * (k % 8))) & 0xFu;
    default:
        return 0;
    }
}

// Adds e to element k and leaves its neighbours alone, even those in the same byte. Numbers wrap
// at their own width: a nibble F plus 1 becomes 0, and a u16 0 minus 1 becomes FFFF. A step of 16
// or 256 therefore leaves a nibble as it was, and 256 does the same to a byte. Bits do not wrap;
// they are set or cleared by sign.
void elementChange(uint8_t* d, int32_t type, int32_t k, int32_t e)
{
    // Two's complement addition: modulo every width below 2^32.
    const uint32_t step = uint32_t(e);
    switch (type) {
    case TYPE_BYTE:
        d[k] = uint8_t(d[k] + step);
        break;
    case TYPE_BIT8:
        setBit(d + k / 8, k % 8, e);
        break;
    case TYPE_NIBBLE: {
        uint8_t& b = d[k / 2];
        const uint32_t v = (elementRead(d, type, k) + step) & 0xFu;
        b = k % 2 == 0 ? uint8_t((b & 0x0F) | v << 4) : uint8_t((b & 0xF0) | v);
        break;
    }
    case TYPE_PAIR12: {
        uint8_t* g = d + 3 * (k / 2);
        const uint32_t v = (elementRead(d, type, k) + step) & 0xFFFu;
        if (k % 2 == 0) {
            g[0] = uint8_t(v);
            // The upper half of the middle byte belongs to the odd element and is kept; the branch
            // below keeps the lower half for the even one.
            g[1] = uint8_t((g[1] & 0xF0) | (v >> 8));
        } else {
            g[1] = uint8_t((g[1] & 0x0F) | (v & 0xF) << 4);
            g[2] = uint8_t(v >> 4);
        }
        break;
    }
    case TYPE_U16:
        nuvo::storeLE<uint16_t>(d + 2 * k, uint16_t(elementRead(d, type, k) + step));
        break;
    case TYPE_U24:
        store24(d + 3 * k, (elementRead(d, type, k) + step) & 0xFFFFFFu);
        break;
    case TYPE_BIT24: {
        // The bit is changed in its byte instead of the whole group. That matches elementRead
        // because the group is stored lowest byte first: bit 13 of the group is bit 5 of byte 1.
        const int bit = k % 24;
        setBit(d + 3 * (k / 24) + bit / 8, bit % 8, e);
        break;
    }
    case TYPE_U32:
        nuvo::storeLE<uint32_t>(d + 4 * k, elementRead(d, type, k) + step);
        break;
    case TYPE_BIT32: {
        const int bit = k % 32;
        setBit(d + 4 * (k / 32) + bit / 8, bit % 8, e);
        break;
    }
    case TYPE_TIME_PACK: {
        uint8_t* g = d + 4 * (k / 2);
        // The two elements wrap separately: a carry out of the 24-bit part does not reach the byte
        // above it, and store24 does not write that byte.
        if (k % 2 == 0)
            g[3] = uint8_t(g[3] + step);
        else
            store24(g, (load24(g) + step) & 0xFFFFFFu);
        break;
    }
    case TYPE_NIBBLE32: {
        uint8_t* w = d + 4 * (k / 8);
        const int shift = 4 * (k % 8);
        const uint32_t v = (elementRead(d, type, k) + step) & 0xFu;
        const uint32_t word = nuvo::loadLE<uint32_t>(w);
        // Only the four bits at shift are replaced. v is already masked to 4 bits, so the shift
        // cannot spill into the next nibble.
        nuvo::storeLE<uint32_t>(w, (word & ~(0xFu << shift)) | v << shift);
        break;
    }
    default:
        break;
    }
}

// Writes element k as text and returns its length, which editPass uses to place the next element.
// The widths are fixed per type so that columns line up, which holds as long as value fits the
// type, as the results of elementRead do. out must have room for kTEXT_SIZE characters.
int elementFormat(char* out, int32_t type, int32_t k, uint32_t value)
{
    const unsigned v = value;
    switch (type) {
    case TYPE_BYTE:
        return std::snprintf(out, kTEXT_SIZE, "%02x", v);
    case TYPE_BIT8:
    case TYPE_BIT24:
    case TYPE_BIT32:
        return std::snprintf(out, kTEXT_SIZE, "%c", v != 0 ? '1' : '0');
    case TYPE_NIBBLE:
    case TYPE_NIBBLE32:
        return std::snprintf(out, kTEXT_SIZE, "%1X", v);
    case TYPE_PAIR12:
        return std::snprintf(out, kTEXT_SIZE, "%03x", v);
    case TYPE_U16:
    case TYPE_COUNTER:
        return std::snprintf(out, kTEXT_SIZE, "%04x", v);
    case TYPE_U24:
        return std::snprintf(out, kTEXT_SIZE, "%06X", v);
    case TYPE_U32:
        // The cast makes the argument match %lX whatever type uint32_t is on the platform.
        return std::snprintf(out, kTEXT_SIZE, "%08lX", static_cast<unsigned long>(value));
    case TYPE_TIME_PACK:
        // k is needed only here, because the two halves of a time pack have different widths.
        return k % 2 == 0 ? std::snprintf(out, kTEXT_SIZE, "%02X", v)
                          : std::snprintf(out, kTEXT_SIZE, "%06X", v);
    default:
        out[0] = '\0';
        return 0;
    }
}

// ---- The edit pass ----

namespace {

// Elements on line j of an entry.
int lineElements(const sCardViewerRow& row, int j)
{
    // Zero makes editPass stop after the label, as on the command rows.
    if (row.type == TYPE_NONE || row.count <= 0)
        return 0;
    if (row.perLine <= 0)
        return row.count;
    // The last line takes what is left over. In the present table each perLine divides its count,
    // so those lines are all full. j must be below rowLines.
    const int left = row.count - j * row.perLine;
    return left < row.perLine ? left : row.perLine;
}

// trigger holds the inputs that went down in this pass, status those that are down now; START,
// left and right use the first so that they act once per press.
bool pressed(const sCardViewerInput& in, uint32_t bit)
{
    return (in.trigger & bit) != 0;
}
bool held(const sCardViewerInput& in, uint32_t bit)
{
    return (in.status & bit) != 0;
}

// Counter 3 counting: one count command a pass while push 1 is held, until the counter reads
// kCOUNTER3_STOP or less or a command leaves it as it was (an empty or absent unit).
void countOnce(sCardViewerEdit& edit, const sCardViewerInput& in, cCardIF* card)
{
    // act sets this flag when START is pressed on counter 3 with push 1 held. From then on the
    // cursor plays no part; only the conditions below end the counting.
    if (!edit.counting)
        return;
    if (card == nullptr || !held(in, IN_PUSH1)) {
        edit.counting = false;
        return;
    }
    const uint32_t now = uint32_t(card->setCounter(3));
    // The second test compares with the result of the previous command, so a unit that no longer
    // counts gets one command without effect and then no more.
    if (now <= kCOUNTER3_STOP || now == edit.lastCounter)
        edit.counting = false;
    edit.lastCounter = now;
}

void act(sCardViewerImages& images, sCardViewerEdit& edit, const sCardViewerRow& row,
         const sCardViewerInput& in, cCardIF* card)
{
    // Runs for the cursor's row in the pass where START goes down. Save, copy, print and cancel
    // are only recorded as a number in edit.action; nothing in this pass carries them out.
    switch (row.kind) {
    case KIND_EDITABLE:
        // The change amount for this pass was worked out before the toggle, so the pass that
        // enters edit mode has e = 0 and alters nothing.
        edit.editMode = !edit.editMode;
        break;
    case KIND_COUNTER0:
    case KIND_COUNTER0 + 1:
    case KIND_COUNTER0 + 2:
    case KIND_COUNTER3: {
        if (card == nullptr)
            break;
        // One press gives one count command. The four counter kinds are consecutive, so the
        // difference is the counter's number, 0 to 3.
        const uint32_t now = uint32_t(card->setCounter(row.kind - KIND_COUNTER0));
        if (row.kind == KIND_COUNTER3 && held(in, IN_PUSH1) && now > kCOUNTER3_STOP) {
            edit.counting = true;
            // Stored so that countOnce can already tell in the next pass whether its command
            // changed anything.
            edit.lastCounter = now;
        }
        break;
    }
    case KIND_CANCEL:
        edit.action = 2;
        break;
    case KIND_SAVE:
        edit.action = 1;
        break;
    case KIND_COPY:
        edit.action = 3;
        break;
    case KIND_PRINT:
        edit.action = 4;
        break;
    default:
        break;
    }
    (void)images;
}

} // namespace

void editPass(sCardViewerImages& images, sCardViewerEdit& edit, const sCardViewerInput& in,
              cCardIF* card, sCardViewerScreen* screen)
{
    // Must come before the walk: act may start the counting there, and with the opposite order the
    // pass of the press would send two count commands.
    countOnce(edit, in, card);

    // 1. Auto-repeat: a step at the press, then from the twentieth pass every second one.
    if (pressed(in, IN_DOWN))
        edit.repeat = -1;
    else if (held(in, IN_DOWN))
        edit.repeat = edit.repeat > INT32_MIN / 2 ? edit.repeat - 1 : -21;
    else if (pressed(in, IN_UP))
        edit.repeat = 1;
    else if (held(in, IN_UP))
        edit.repeat = edit.repeat < INT32_MAX / 2 ? edit.repeat + 1 : 21;
    else
        edit.repeat = 0;
    // The count is -1 at the press, gives no step from -2 to -20, then steps at -21, -23 and so
    // on. The test is != 0 because -21 % 2 is -1 in C++. Near the integer limit the count above
    // goes back to -21, which is odd and follows an even value, so the rhythm holds and nothing
    // overflows.
    const bool downStep = edit.repeat == -1 || (edit.repeat < -20 && edit.repeat % 2 != 0);
    const bool upStep = edit.repeat == 1 || (edit.repeat > 20 && edit.repeat % 2 != 0);

    const bool shift = (in.keysHeld & KEY_SHIFT) != 0;
    // 2. Shift+X: the three bought cars.
    if (shift && (in.keysPressed & KEY_X) != 0)
        std::memcpy(images.image + kBOUGHT_CARS_AT, boughtcars(), kBOUGHT_CARS * kCAR_SPEC_SIZE);

    // 3. Cursor, or the change amount in edit mode.
    const int lines = countLines();
    // Stays 0 outside edit mode, where up and down move the cursor instead.
    int32_t e = 0;
    if (!edit.editMode) {
        if (downStep && edit.cursorLine < lines - 1)
            ++edit.cursorLine;
        if (upStep && edit.cursorLine > 0)
            --edit.cursorLine;
        // Scrolls just far enough to keep the cursor in view. The walk skips lines outside the
        // view, so a cursor out there would get neither START nor an edit.
        if (edit.cursorLine >= edit.topLine + kLINES_IN_VIEW)
            edit.topLine = edit.cursorLine - kLINES_IN_VIEW + 1;
        if (edit.cursorLine < edit.topLine)
            edit.topLine = edit.cursorLine;
    } else if (downStep || upStep) {
        // The step is 1, or 16 with push 1 held, or 256 with push 1 and Ctrl; Ctrl alone still
        // gives 1.
        const int32_t size = !held(in, IN_PUSH1)            ? 1
                             : (in.keysHeld & KEY_CTRL) != 0 ? 256
                                                             : 16;
        e = downStep ? -size : size;
    }

    // 4. Columns.
    if (pressed(in, IN_LEFT) && edit.cursorColumn > 0)
        --edit.cursorColumn;
    // There is no upper limit here because the length of the line is known only in the walk, which
    // clamps the column before using it. This also works in edit mode, to reach the other elements
    // of the line.
    if (pressed(in, IN_RIGHT))
        ++edit.cursorColumn;

    // 5. The walk.
    int line = 0;
    // Handles input and drawing together: the cursor's line is acted on first and drawn
    // afterwards, so a change shows in the same pass. A null screen skips only the drawing.
    for (const sCardViewerRow* row = dv; row->kind != KIND_END; ++row) {
        const int rowLineCount = rowLines(*row);
        for (int j = 0; j < rowLineCount; ++j, ++line) {
            if (line < edit.topLine || line >= edit.topLine + kLINES_IN_VIEW)
                continue;
            const bool cursor = line == edit.cursorLine;
            const int elements = lineElements(*row, j);
            if (cursor) {
                if (pressed(in, IN_START))
                    act(images, edit, *row, in, card);
                // Shift+V works only on the nCarID row of the first three set-ups, at 176, 272 and
                // 368, and replaces that whole set-up, not just the id.
                const int at = row->offset;
                if (shift && (in.keysPressed & KEY_V) != 0 && row->area == AREA_IMAGE &&
                    row->type == TYPE_U16 && row->count == 1 &&
                    (at == 176 || at == 176 + kCAR_SPEC_SIZE || at == 176 + 2 * kCAR_SPEC_SIZE))
                    std::memcpy(images.image + at, heavycar(), kCAR_SPEC_SIZE);
                // Needed after a move to a shorter line as well as after a step right. The lower
                // limit comes second because a line without elements gives -1 here.
                if (edit.cursorColumn > elements - 1)
                    edit.cursorColumn = elements - 1;
                if (edit.cursorColumn < 0)
                    edit.cursorColumn = 0;
            }
            const int y = kFIRST_ROW + (line - edit.topLine);
            if (screen != nullptr) {
                if (cursor)
                    screen->put(0, y, kCURSOR_COLOUR, ">");
                screen->put(kLABEL_COLUMN, y, kTEXT_COLOUR, row->label);
            }
            // Command rows have a label and no elements, so they end here, after act has had its
            // turn.
            if (elements == 0)
                continue;

            if (row->type == TYPE_TEXT) {
                const uint8_t* d = rowData(images, *row);
                size_t n = 0;
                // Leaves room for the terminator: text stops at the first zero byte, at the row's
                // count or at kTEXT_SIZE - 1 characters, whichever comes first.
                const size_t limit = size_t(row->count) < size_t(kTEXT_SIZE - 1) ? size_t(row->count)
                                                                                 : size_t(kTEXT_SIZE - 1);
                while (d != nullptr && n < limit && d[n] != 0) {
                    images.text[n] = char(d[n]);
                    ++n;
                }
                images.text[n] = '\0';
                if (screen != nullptr)
                    screen->put(kELEMENT_COLUMN, y, cursor ? kCURSOR_COLOUR : kTEXT_COLOUR, images.text);
                continue;
            }

            // Null for counter rows, which have no bytes and read their value from the card below.
            uint8_t* d = rowData(images, *row);
            int x = kELEMENT_COLUMN;
            for (int i = 0; i < elements; ++i) {
                // Turns the place on the line into the index within the row: with 8 a line, j = 2
                // and i = 3 give k = 19.
                const int k = (row->perLine > 0 ? j * row->perLine : 0) + i;
                const bool underCursor = cursor && i == edit.cursorColumn;
                uint32_t value = 0;
                if (row->type == TYPE_COUNTER) {
                    // The mask keeps the text at four digits; without a card the counter shows as
                    // 0000.
                    value = card != nullptr ? uint32_t(card->getCounter(row->kind - KIND_COUNTER0)) & 0xFFFFu : 0;
                } else if (d != nullptr) {
                    // Changed before it is read, so the new value is drawn. The row's kind is not
                    // tested here: edit mode is entered only on an editable row, and the cursor
                    // line does not move while it is on. A change that allows such a move must add
                    // the test.
                    if (underCursor && edit.editMode && e != 0)
                        elementChange(d, row->type, k, e);
                    value = elementRead(d, row->type, k);
                }
                const int length = elementFormat(images.text, row->type, k, value);
                if (screen != nullptr)
                    screen->put(x, y, underCursor ? kCURSOR_COLOUR : kTEXT_COLOUR, images.text);
                // One blank column separates the elements.
                x += length + 1;
            }
        }
    }
    if (screen != nullptr && edit.editMode)
        screen->put(kELEMENT_COLUMN, 1, kCURSOR_COLOUR, "EDIT");
}

} // namespace cardviewer
