#include "tools/layoutgen/LayoutGenGame.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <sstream>

#include "tools/layoutgen/LayoutGenCarEffects.h"
#include "tools/layoutgen/LayoutGenGameModules.h"
#include "tools/layoutgen/LayoutGenLeafModules.h"
#include "tools/layoutgen/LayoutGenParams.h"
#include "tools/layoutgen/LayoutGenPlaySeeds.h"
#include "tools/layoutgen/LayoutGenResource.h"

namespace layoutgen {
// Named, not anonymous: the unity build puts this file beside the other writers.
namespace game_tables {

enum class Folders : uint8_t { INI, JP, JP_EN };
enum class Record : uint8_t {
    OLF_DRAW,
    OLF_DRAW_EX,
    OLF_ARRAY,
    OLF_ARRAY_EX,
    LIST_DRAW,
    COUNTER,
    COUNTER_EX,
    PRIMITIVE,
    FADE_SOFT,
    DB_ACCESS,
    VALUES,
    LAYER_DRAW,
    ROTATE,
    POSITION,
    VALUES_7,
    TRANS_MATRIX,
    UV_SET,
    COPY_DRAW,
    TRANSLATE_SOFT,
    COLUMN_MATRIX,
    MODEL_TURN,
    MODEL_PLACE,
};

// The car view's placement of the selection screens' car (metres, degrees about the vertical),
// as the menus' camera of the session sees it (from (1.2, 1.8, 5.5) towards (0.6, 1.0, 0.0)):
// the car stands below the garage's details and above the button guide, its nose turned a
// little towards the menu on the left.
struct ModelPlace
{
    float x, y, z, turn;
};
constexpr ModelPlace kCAR_VIEW_PLACE = {0.6f, -0.5f, -3.0f, 20.0f};

// Records whose modules act on their leaf's picture or place (its texture rectangle, its quad,
// copies of it, its position): they get a quad leaf of their own with the leaf's id, which has
// no size, so that they move or copy neither the texts nor the list's marker quad.
bool ownLeaf(Record record)
{
    return record == Record::UV_SET || record == Record::COPY_DRAW ||
           record == Record::TRANSLATE_SOFT || record == Record::COLUMN_MATRIX;
}

struct StemRow
{
    const char* stem;
    Folders folders;
};
struct LeafRow
{
    const char* stem;
    uint32_t trunkFirst, trunkLast, branchId, leafId;
    const char* momlists;
};
struct MomRow
{
    const char* stem;
    uint32_t trunkFirst, trunkLast, branchId, leafId;
    int32_t code;
    Record record;
    uint32_t count;
};
struct TextRow
{
    const char* stem;
    uint32_t index;
    const char* text;
};
struct PoolRow
{
    const char* stem;
    uint32_t index;
    const char* japanese;
    const char* english;
};
struct LabelRow
{
    const char* stem;
    uint32_t trunkFirst, trunkLast, branchId, leafId;
    const char* momlists; // "" for every list of the leaf
    int32_t code;
    const char* japanese;
    const char* english;
};

#define GAME_STEM(stem, folders) {#stem, Folders::folders},
#define GAME_LEAF(stem, first, last, branch, leaf, lists)
#define GAME_MOM(stem, first, last, branch, leaf, code, record, count)
#define GAME_TEXT(stem, index, text)
const StemRow kSTEMS[] = {
#include "tools/layoutgen/GameLayouts.def"
};
#undef GAME_STEM
#undef GAME_LEAF
#define GAME_STEM(stem, folders)
#define GAME_LEAF(stem, first, last, branch, leaf, lists) {#stem, first, last, branch, leaf, lists},
const LeafRow kLEAVES[] = {
#include "tools/layoutgen/GameLayouts.def"
};
#undef GAME_LEAF
#undef GAME_MOM
#define GAME_LEAF(stem, first, last, branch, leaf, lists)
#define GAME_MOM(stem, first, last, branch, leaf, code, record, count) \
    {#stem, first, last, branch, leaf, code, Record::record, count},
const MomRow kMOMS[] = {
#include "tools/layoutgen/GameLayouts.def"
};
#undef GAME_MOM
#undef GAME_TEXT
#define GAME_MOM(stem, first, last, branch, leaf, code, record, count)
#define GAME_TEXT(stem, index, text) {#stem, index, text},
const TextRow kTEXTS[] = {
#include "tools/layoutgen/GameLayouts.def"
};
#undef GAME_TEXT
#define GAME_TEXT(stem, index, text)
#define GAME_LABEL(stem, first, last, branch, leaf, momlists, code, japanese, english) \
    {#stem, first, last, branch, leaf, momlists, code, japanese, english},
const LabelRow kLABELS[] = {
#include "tools/layoutgen/GameLayouts.def"
};
#undef GAME_LABEL
#define GAME_LABEL(stem, first, last, branch, leaf, momlists, code, japanese, english)
#define GAME_POOL(stem, index, japanese, english) {#stem, index, japanese, english},
const PoolRow kPOOL[] = {
#include "tools/layoutgen/GameLayouts.def"
};
#undef GAME_POOL
#undef GAME_LABEL
#undef GAME_MOM
// The text modules and the labels in the order the file gives them, which is the order their
// texts flow in: a caption written above its figure stands above it.
struct FlowRow
{
    MomRow mom; // a label's as a plain text module
    bool label;
};
#define GAME_MOM(stem, first, last, branch, leaf, code, record, count) \
    {{#stem, first, last, branch, leaf, code, Record::record, count}, false},
#define GAME_LABEL(stem, first, last, branch, leaf, momlists, code, japanese, english) \
    {{#stem, first, last, branch, leaf, code, Record::OLF_DRAW, 0}, true},
const FlowRow kFLOW[] = {
#include "tools/layoutgen/GameLayouts.def"
};
#undef GAME_STEM
#undef GAME_LEAF
#undef GAME_MOM
#undef GAME_TEXT
#undef GAME_LABEL

constexpr uint32_t kKIND_TEXT = 4; // binds the text table's font
constexpr uint32_t kKIND_QUAD = 8; // the white texture
constexpr uint32_t kSLOT_TEXTURE = 0;
constexpr uint32_t kSLOT_TABLE = 1;
// Every branch opens with a camera leaf of camera group 1, which the layout manager maps to the
// 2D screen's scene manager (4): the trunk draws there, over the frame.
constexpr uint32_t kKIND_CAMERA = 5;
constexpr uint32_t kSLOT_CAMERA = 2;
constexpr uint32_t kSLOT_CELLS = 3;
constexpr uint8_t kSCREEN_CAMERA_GROUP = 1;
constexpr int32_t kCAMERA_LEAF_ID = 900;
constexpr int32_t kMARKER_HALF = 6;
constexpr int32_t kMARKER_PITCH = 16;
constexpr int32_t kGLYPH = 22;
constexpr int32_t kTEXT_ROW_PITCH = 30;
constexpr float kFADE_FRAMES = 60.0f;

uint32_t hashText(const char* text, uint32_t h)
{
    for (; *text; ++text)
        h = (h ^ uint8_t(*text)) * 16777619u;
    return h;
}

std::vector<uint32_t> parseLists(const char* text)
{
    std::vector<uint32_t> ids;
    std::istringstream in(text);
    uint32_t id = 0;
    while (in >> id)
        ids.push_back(id);
    return ids;
}

bool sameStem(const char* a, const char* b)
{
    return std::strcmp(a, b) == 0;
}

// The race HUD's stems. Their counters and lists draw cells of the cells texture (each cell a
// solid colour of its own, gameCellColour), every module on a leaf of its own at a place of its
// own (gameCellPlace), the needle as a white bar turned by its rotation; their markers stand in a
// row per stem below the top one. So a read-back of a race frame tells every value and every
// layout apart, where the other screens' first leaves would all mark one place.
const char* const kCELL_STEMS[] = {"RAC000_info_LR_block_m", "RAC000_meter_l",
                                   "RAC010_pre_l", "RAC000_notice_wrongway_m",
                                   "RAC040_finish_l", "game_info_navigation_map_m",
                                   "RAC000_mirror_frame_m", "Mode_result_m"};
constexpr int32_t kCELL_SLOT_ROWS = 18;
constexpr int32_t kCELL_SLOT_PITCH_X = 200;
constexpr int32_t kCELL_SLOT_PITCH_Y = 22;
constexpr int32_t kCELL_SLOT_LEFT = -390;
constexpr int32_t kCELL_SLOT_TOP = 130;
constexpr int32_t kCELL_CODE_BASE = 0x7000;

// 1 + the stem's index among the cell stems, or 0.
int32_t cellLane(const char* stem)
{
    for (size_t i = 0; i < sizeof kCELL_STEMS / sizeof kCELL_STEMS[0]; ++i)
        if (std::strcmp(kCELL_STEMS[i], stem) == 0)
            return int32_t(i + 1);
    return 0;
}

bool drawsCells(Record record)
{
    return record == Record::COUNTER || record == Record::COUNTER_EX ||
           record == Record::LIST_DRAW || record == Record::ROTATE;
}

// The slot of a cell module row: its position among the cell stems' drawing rows.
int32_t cellSlot(const MomRow& row)
{
    int32_t slot = 0;
    for (const MomRow& m : kMOMS) {
        if (&m == &row)
            return slot;
        if (cellLane(m.stem) != 0 && drawsCells(m.record))
            ++slot;
    }
    return -1;
}

// The stems whose counters a player reads as digits (gameDigitRows), where each shows them:
// right-aligned on the screen's right margin from the top (no place code), or at the text place
// of a code, a row that the counter's module lists leave empty; on those lists, or on every one
// for "".
struct DigitStem
{
    const char* stem;
    int32_t placeCode;
    const char* momlists;
};
const DigitStem kDIGIT_STEMS[] = {
    // The selection time limit.
    {"Common_basic_m", -1, ""},
    // The continues' coins still needed, under the coin request, in the row of the first item,
    // which the coin lists do not show.
    {"T080_continue_m", 102, "5 6 17"},
    {"Mode_continue_m", 102, "5 6 17"},
};
constexpr uint32_t kSLOT_DIGITS = 3;
constexpr uint32_t kDIGIT_CELL_TEXELS = 16;
constexpr uint32_t kDIGIT_TEXTURE = 4 * kDIGIT_CELL_TEXELS;
constexpr int32_t kDIGIT_RIGHT = 385;
constexpr int32_t kDIGIT_TOP = 297;
constexpr int32_t kDIGIT_SPACING = 2;

const DigitStem* digitRowOf(const char* stem)
{
    for (const DigitStem& d : kDIGIT_STEMS)
        if (std::strcmp(d.stem, stem) == 0)
            return &d;
    return nullptr;
}

bool digitStem(const char* stem)
{
    return digitRowOf(stem) != nullptr;
}

bool isCounter(Record record)
{
    return record == Record::COUNTER || record == Record::COUNTER_EX;
}

// 5 x 7 dots a digit, the top row first, bit 4 the left column.
const uint8_t kDIGIT_ROWS[10][7] = {
    {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}, {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E},
    {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}, {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E},
    {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}, {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E},
    {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}, {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08},
    {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}, {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C},
};

// The digits picture: kDIGIT_TEXTURE texels square, the cells' rows top-down (the counter maps
// a cell's top to its first texel row), transparent between the dots.
std::vector<uint32_t> digitTexels()
{
    std::vector<uint32_t> texels(size_t(kDIGIT_TEXTURE) * kDIGIT_TEXTURE, 0x00000000u);
    for (uint32_t digit = 0; digit < 10; ++digit) {
        const uint32_t left = (digit % 4) * kDIGIT_CELL_TEXELS + 3;
        const uint32_t top = (digit / 4) * kDIGIT_CELL_TEXELS + 1;
        for (uint32_t row = 0; row < 7; ++row)
            for (uint32_t column = 0; column < 5; ++column) {
                if (!(kDIGIT_ROWS[digit][row] >> (4 - column) & 1u))
                    continue;
                for (uint32_t dy = 0; dy < 2; ++dy)
                    for (uint32_t dx = 0; dx < 2; ++dx)
                        texels[size_t(top + row * 2 + dy) * kDIGIT_TEXTURE + left + column * 2 + dx] =
                            kGAME_DIGIT_COLOUR;
            }
    }
    return texels;
}

// The counter rows of a digit stem, in table order: the n-th stands n cells' heights and a gap
// below the first, right-aligned on the screen's right margin.
int32_t digitRow(const MomRow& row)
{
    int32_t n = 0;
    for (const MomRow& m : kMOMS) {
        if (&m == &row)
            return n;
        if (sameStem(m.stem, row.stem) && isCounter(m.record))
            ++n;
    }
    return -1;
}

void addDigitLeaves(BranchDesc& branch, const char* stem, uint32_t trunk, const LeafRow& l,
                    const std::vector<uint32_t>& lists);

// ---- Records ----

ParamBlock textRecord(int32_t glyph = kGLYPH, int32_t align = 4, int32_t staticText = -1)
{
    // 2046 and 2051: font slot (4), the text table's entry it shows (8; -1 none, the program
    // sets it), sort group (12), glyph size (16, 20), anchor (28); the rest 0 (no bold, slant,
    // edge or shadow).
    ParamBlock b;
    b.u(0).u(0).s(staticText).s(0).u(uint32_t(glyph)).u(uint32_t(glyph)).u(0).s(align);
    for (int i = 0; i < 24; ++i)
        b.u(0);
    return b;
}

ParamBlock arrayRecord(Record record, uint32_t count, int32_t glyph = kGLYPH,
                       int32_t pitch = kTEXT_ROW_PITCH, int32_t align = 4)
{
    // 2050 / 2052: font slot (4), sort group (8), steps (12, 16: pitch downwards), shared glyph
    // size (20, 24), anchor (32), the element list at 80 (2050) or 104 (2052).
    const bool extended = record == Record::OLF_ARRAY_EX;
    ParamBlock b;
    b.u(0).u(0).s(0).s(0).s(pitch).u(uint32_t(glyph)).u(uint32_t(glyph)).u(0).s(align);
    const uint32_t listWord = extended ? 26 : 20;
    while (b.size() < listWord)
        b.u(0);
    std::vector<ParamBlock> elements;
    for (uint32_t i = 0; i < count; ++i) {
        ParamBlock e;
        // No static text, position 0, 0 (the steps place them), shared values.
        e.s(-1).u(0).s(0).s(0).s(1);
        for (int k = 0; k < 24; ++k)
            e.u(0);
        elements.push_back(e);
    }
    b.ptr(countedList(elements));
    for (int i = 0; i < 4; ++i)
        b.u(0);
    return b;
}

ParamBlock listRecord(uint32_t count)
{
    // 2029: surface (4), the entry table at 68; each entry's record: colour floats at 16-28,
    // pattern at 32.
    ParamBlock b;
    while (b.size() < 17)
        b.u(0);
    std::vector<ParamBlock> entries;
    for (uint32_t i = 0; i < (count ? count : 1); ++i) {
        ParamBlock e;
        e.u(0).u(0).u(0).u(0).f(1).f(1).f(1).f(1).s(0);
        for (int k = 0; k < 7; ++k)
            e.u(0);
        entries.push_back(e);
    }
    b.ptr(countedList(entries));
    for (int i = 0; i < 8; ++i)
        b.u(0);
    return b;
}

ParamBlock counterRecord(uint32_t count, bool cells = false, bool extended = false)
{
    // 2025: value at 72, the digit table at 76; each digit's record: colour floats at 16-28.
    // 2049 (extended): the value's high part at 72, its seven low digits at 76, the digit table
    // at 80. With cells: 12 x 16 cells of the 4 x 4 cells texture, plus and minus cells 10 and
    // 11, every digit at scale 1, side by side.
    if (cells) {
        CounterParams c;
        c.cellWidth = float(kGAME_CELL_WIDTH);
        c.cellHeight = float(kGAME_CELL_HEIGHT);
        c.gridColumns = c.gridRows = 4;
        c.positions = count ? count : 1;
        c.extended = extended;
        ParamBlock b = counterBlock(c);
        for (int i = 0; i < 8; ++i)
            b.u(0);
        return b;
    }
    ParamBlock b;
    while (b.size() < 18)
        b.u(0);
    b.s(0);
    if (extended)
        b.s(0);
    std::vector<ParamBlock> digits;
    for (uint32_t i = 0; i < (count ? count : 1); ++i) {
        ParamBlock e;
        e.u(0).u(0).u(0).u(0).f(1).f(1).f(1).f(1);
        for (int k = 0; k < 8; ++k)
            e.u(0);
        digits.push_back(e);
    }
    b.ptr(countedList(digits));
    for (int i = 0; i < 8; ++i)
        b.u(0);
    return b;
}

// 2029 with cells: one texel of the cells texture a pattern (16 patterns), each element a
// 12 x 16 cell, side by side rightwards from the leaf's place, no anchor.
ParamBlock cellListRecord(uint32_t count)
{
    ParamBlock b;
    b.s(0).s(0).s(0).f(1).f(1).f(0).f(0).s(0).s(1).s(0).f(1).f(-1).f(0).f(0).f(0).f(0.5f).s(-1);
    std::vector<ParamBlock> elements;
    for (uint32_t k = 0; k < (count ? count : 1); ++k)
        elements.push_back(ParamBlock().f(0).f(0).f(float(kGAME_CELL_WIDTH))
                               .f(float(kGAME_CELL_HEIGHT)).f(1).f(1).f(1).f(1).s(0));
    b.ptr(countedList(elements));
    for (int i = 0; i < 8; ++i)
        b.u(0);
    return b;
}

ParamBlock valuesRecord(uint32_t count, uint32_t tableWord = 12)
{
    // A primitive (2045) whose record also carries what the selection screens write: an index
    // in word 1 (the primitive's height, 0 wide so nothing shows) and, at word tableWord (12, or
    // 7 for the home area panel's map), a table of count entries of one 32-bit value each.
    ParamBlock b;
    while (b.size() < tableWord)
        b.u(0);
    std::vector<ParamBlock> values;
    for (uint32_t i = 0; i < (count ? count : 1); ++i) {
        ParamBlock e;
        e.u(0);
        values.push_back(e);
    }
    b.ptr(countedList(values));
    while (b.size() < 16)
        b.u(0);
    return b;
}

ParamBlock transMatrixRecord(uint32_t rows, uint32_t columns = 1)
{
    // 2038: target column and row (0, 1), 20-unit pitches (2, 3), `columns` columns of `rows`
    // rows (8, 9); no groups, gaps, transition, fade or blink.
    ParamBlock b;
    b.s(0).s(0).s(20).s(20).s(0).s(0).s(0).s(0).s(int32_t(columns ? columns : 1))
        .s(int32_t(rows ? rows : 1));
    while (b.size() < 16)
        b.u(0);
    return b;
}

ParamBlock uvSetRecord(uint32_t rects)
{
    // 2027 with one key: the program picks one of `rects` texture rectangles by index. Pivot 9
    // gives the leaf's quad no size: the picture it frames is the layout data's, not ours.
    UVSetParams uv;
    uv.resourceIndex = -1;
    uv.interpolate = 0;
    uv.pivot = 9;
    for (uint32_t i = 0; i < (rects ? rects : 1); ++i)
        uv.rects.push_back(UVRect{0, 0, 1, 1, 0, 0});
    uv.keys.push_back(UVKey{0, 0, 0, 2, 0, 0});
    return uvSetBlock(uv);
}

ParamBlock recordOf(Record record, uint32_t count, bool cells = false)
{
    if (cells && (record == Record::COUNTER || record == Record::COUNTER_EX))
        return counterRecord(count, true, record == Record::COUNTER_EX);
    if (cells && record == Record::LIST_DRAW)
        return cellListRecord(count);
    switch (record) {
    case Record::OLF_DRAW:
    case Record::OLF_DRAW_EX:
        return textRecord();
    case Record::OLF_ARRAY:
    case Record::OLF_ARRAY_EX:
        return arrayRecord(record, count);
    case Record::LIST_DRAW:
        return listRecord(count);
    case Record::COUNTER:
        return counterRecord(count);
    case Record::COUNTER_EX:
        return counterRecord(count, false, true);
    case Record::FADE_SOFT:
        return ints({0, 0, 0, 0});
    case Record::DB_ACCESS:
        return ints({0, 0, 0, 0, 0, 0, 0, 0});
    case Record::VALUES:
        return valuesRecord(count);
    case Record::VALUES_7:
        return valuesRecord(count, 7);
    case Record::TRANS_MATRIX:
        return transMatrixRecord(count);
    case Record::UV_SET:
        return uvSetRecord(count);
    case Record::COPY_DRAW:
        // 2036: no copies until the program sets a count, each 20 units to the right of the
        // last, at scale 1, unturned.
        return ParamBlock().s(0).s(0).s(0).f(20).f(0).f(0).f(1).f(1).f(1).f(0).f(0).f(0).s(0);
    case Record::TRANSLATE_SOFT: {
        // 2037: a linear move of 10 frames to goal point `goal` of count points, all at the
        // leaf's own place.
        std::vector<ParamBlock> points;
        for (uint32_t i = 0; i < (count ? count : 1); ++i)
            points.push_back(ParamBlock().f(0).f(0).f(0));
        return ParamBlock().s(0).f(1).f(10).s(0).ptr(countedList(points));
    }
    case Record::COLUMN_MATRIX:
        return transMatrixRecord(1, count);
    case Record::LAYER_DRAW: {
        LayerDrawParams layers;
        layers.patterns = 8;
        layers.layers = count ? count : 1;
        return layerDrawBlock(layers);
    }
    case Record::ROTATE:
        // A gauge needle: no turn at 0, a quarter turn short of a full one (clockwise) at 9000.
        return ParamBlock().f(0).f(0).f(0).f(0).f(0).f(-270).f(0).f(9000).f(0);
    case Record::POSITION:
        return ParamBlock().f(0).f(0).f(0);
    case Record::MODEL_TURN: {
        // 2013 held at its start: the turn about y whatever the value word says.
        const float t = kCAR_VIEW_PLACE.turn;
        return ParamBlock().f(0).f(t).f(0).f(0).f(t).f(0).f(0).f(1).f(0);
    }
    case Record::MODEL_PLACE:
        // 2034 after the turn: its translation replaces the leaf's.
        return ParamBlock().f(kCAR_VIEW_PLACE.x).f(kCAR_VIEW_PLACE.y).f(kCAR_VIEW_PLACE.z);
    case Record::PRIMITIVE:
    default:
        return ints({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    }
}

uint32_t typeOf(Record record)
{
    switch (record) {
    case Record::OLF_DRAW: return 2046;
    case Record::OLF_DRAW_EX: return 2051;
    case Record::OLF_ARRAY: return 2050;
    case Record::OLF_ARRAY_EX: return 2052;
    case Record::LIST_DRAW: return 2029;
    case Record::COUNTER: return 2025;
    case Record::COUNTER_EX: return 2049;
    case Record::PRIMITIVE: return 2045;
    case Record::FADE_SOFT: return 2033;
    case Record::DB_ACCESS: return 2047;
    case Record::VALUES: return 2045;
    case Record::LAYER_DRAW: return 2044;
    case Record::ROTATE: return 2013;
    case Record::POSITION: return 2034;
    case Record::MODEL_TURN: return 2013;
    case Record::MODEL_PLACE: return 2034;
    case Record::VALUES_7: return 2045;
    case Record::TRANS_MATRIX: return 2038;
    case Record::UV_SET: return 2027;
    case Record::COPY_DRAW: return 2036;
    case Record::TRANSLATE_SOFT: return 2037;
    case Record::COLUMN_MATRIX: return 2038;
    }
    return 0;
}

// A static quad of one colour; corners in the leaf's screen plane (x right, y up, origin at
// the centre).
ParamBlock quadBlock(float cx, float cy, float half, uint32_t argb, uint32_t argbTo,
                     int32_t fadeEnd, int32_t sortGroupOffset = 0)
{
    TexScreenParams screen;
    screen.anchorMode = 2;
    screen.sortGroupOffset = sortGroupOffset;
    const float xs[4] = {-half, -half, half, half}, ys[4] = {half, -half, half, -half};
    const float from[4] = {float(argb >> 24), float((argb >> 16) & 0xFF), float((argb >> 8) & 0xFF),
                           float(argb & 0xFF)};
    const float to[4] = {float(argbTo >> 24), float((argbTo >> 16) & 0xFF),
                         float((argbTo >> 8) & 0xFF), float(argbTo & 0xFF)};
    for (int k = 0; k < 4; ++k) {
        TexScreenCorner& c = screen.corners[k];
        c.x0 = c.x1 = cx + xs[k];
        c.y0 = c.y1 = cy + ys[k];
        for (int i = 0; i < 4; ++i) {
            c.colourFrom[i] = from[i];
            c.colourTo[i] = to[i];
        }
        c.fadeEnd = fadeEnd;
    }
    return texScreenBlock(screen);
}

// The leaf's row among the stem's leaves of that trunk. A cell stem's trunks play side by side
// (both information blocks, the intro on the screen and in the world): their rows follow one
// another, trunk by trunk.
int32_t leafRow(const char* stem, uint32_t trunk, uint32_t branchId, uint32_t leafId)
{
    if (cellLane(stem) != 0) {
        int32_t rows = 0, index = -1;
        for (const LeafRow& l : kLEAVES) {
            if (!sameStem(l.stem, stem))
                continue;
            if (trunk >= l.trunkFirst && trunk <= l.trunkLast && l.branchId == branchId
                && l.leafId == leafId)
                index = rows;
            ++rows;
        }
        return index < 0 ? 0 : int32_t(trunk) * rows + index;
    }
    int32_t row = 0;
    for (const LeafRow& l : kLEAVES) {
        if (!sameStem(l.stem, stem) || trunk < l.trunkFirst || trunk > l.trunkLast)
            continue;
        if (l.branchId == branchId && l.leafId == leafId)
            return row;
        ++row;
    }
    return row;
}

// ---- Text places ----
//
// Every text module has a leaf of its own, placed by a position module (2034) ahead of it on
// each module list, with its texts anchored at their top: a layout's texts flow top-down
// in columns through the part of the screen its stem is given, one place per module code (a
// code on several trunks is one text of alternative trunks), the glyphs made smaller until the
// columns fit. The screens that show several layouts at once give each its own part, so that
// no two texts a player sees at once lie on one another.

// Text modules that one module list of their leaf holds, not every one: a page the program
// turns by switching the leaf to that list. The pages of a leaf share their place.
struct PageRow
{
    const char* stem;
    uint32_t branchId, leafId, momlistId;
    int32_t codeFirst, codeLast;
    int32_t trunk = -1; // the leaf of that trunk alone, or of every trunk (-1)
};
const PageRow kPAGES[] = {
    // The shop's item rows: the sub-window switches the list's branch 1, leaf 0 to its momlist,
    // 1 the tuning and gearbox rows, 2 the dress-up parts and colours, 3 the other parts.
    {"TUN000_tune_menu_base_m", 1, 0, 1, 10, 14},
    {"TUN000_tune_menu_base_m", 1, 0, 2, 20, 24},
    {"TUN000_tune_menu_base_m", 1, 0, 3, 30, 34},
    // The found opponent's driver profile: its four tabs on branch 0, leaf 0: the two
    // profiles, the battle statistics, the best times on dry and on wet roads.
    {"Z060_driver_info_m", 0, 0, 0, 1, 23},
    {"Z060_driver_info_m", 0, 0, 1, 30, 35},
    {"Z060_driver_info_m", 0, 0, 2, 40, 47},
    {"Z060_driver_info_m", 0, 0, 3, 50, 57},
    // The card's explanation (trunk 1) shows its texts on its opening list; its closing list
    // (3), which stays up through the new card's avatar, name and home steps, holds none.
    {"S000_Dcard_m", 0, 0, 0, 1, 3, 1},
};

// The page of a module row, or null when every list of its leaf holds it.
const PageRow* pageOf(const MomRow& m)
{
    for (const PageRow& p : kPAGES)
        if (sameStem(p.stem, m.stem) && p.branchId == m.branchId && p.leafId == m.leafId &&
            m.code >= p.codeFirst && m.code <= p.codeLast &&
            (p.trunk < 0 || (uint32_t(p.trunk) >= m.trunkFirst && uint32_t(p.trunk) <= m.trunkLast)))
            return &p;
    return nullptr;
}

bool isText(Record record)
{
    return record == Record::OLF_DRAW || record == Record::OLF_DRAW_EX ||
           record == Record::OLF_ARRAY || record == Record::OLF_ARRAY_EX;
}

// Anchors: a text's top left at its place, or the middle of its top edge.
constexpr int32_t kALIGN_TOP_LEFT = 0;
constexpr int32_t kALIGN_TOP_CENTRE = 3;

// The part of the 800 x 600 screen plane (x right, y up, origin at the centre) a stem's texts
// flow in, its largest glyph, and the texts' anchor: centred ones stand on their column's
// middle.
struct Region
{
    const char* stem;
    int32_t left, top, right, bottom;
    int32_t glyph;
    int32_t anchor;
    // The first column's width when the texts take two or more columns (0: all alike): a
    // column of short names beside one of long lines.
    int32_t firstColumn = 0;
};
// Below the markers' top row, inside the window with a margin.
constexpr Region kDEFAULT_REGION = {nullptr, -385, 265, 385, -290, kGLYPH, kALIGN_TOP_LEFT};
const Region kREGIONS[] = {
    // The challenger banner shows over whatever screen the cabinet plays while it waits for
    // a challenger (the mode choice, the course selection, the race, the found opponent): in
    // the window's top strip between the markers' row and the time limit, above every
    // screen's texts.
    {"UKE000_acceptingChallenges_l", -250, 298, 330, 270, kGLYPH, kALIGN_TOP_LEFT},
    // The attract loop: the tickers at the top, the news window below them, the comment banner
    // low, the version in the bottom right corner.
    {"A150_message_windows_m", -385, 265, 385, 235, kGLYPH, kALIGN_TOP_LEFT},
    // The news ticker scrolls its text from the screen's middle through a window on its right
    // (its program moves it from there): centred on the middle.
    {"A160_4kai_news_window_m", -385, 195, 385, 70, kGLYPH, kALIGN_TOP_CENTRE},
    {"A000_common_msg", -385, -205, 385, -255, kGLYPH, kALIGN_TOP_LEFT},
    {"A000_version_m", 250, -262, 385, -292, 16, kALIGN_TOP_LEFT},
    // A dialog's title and lines below the challenger banner and above the middle, where the
    // boot steps write their progress line on the debug text; glyphs small enough for the
    // longest line of a message (55 full-width characters) to fit the window.
    {"Common_dialog_m", -385, 190, 385, 40, 14, kALIGN_TOP_LEFT},
    // The head line and the button guide at the bottom of every menu screen: the keys' names
    // in a narrow column, the guide's description (up to 27 full-width characters a line)
    // beside them.
    {"Common_basic_m", -385, -215, 385, -295, 14, kALIGN_TOP_LEFT, 140},
    // The car selection's car step: the car's name and drive at the top, the story character's
    // car below them.
    {"CAR020_type_car_name_m", -385, 265, 385, 200, kGLYPH, kALIGN_TOP_LEFT},
    {"CAR020_type_rivaltype_m", -385, 195, 385, 130, kGLYPH, kALIGN_TOP_LEFT},
    // The course selection: the course panel on the left, the record board on the right, the
    // menus' rows under it, the music panel above the guide.
    {"TOU000_course_base_m", -385, 250, -5, -115, kGLYPH, kALIGN_TOP_LEFT},
    {"T020_course_record_m", 5, 250, 385, -115, kGLYPH, kALIGN_TOP_LEFT},
    // The route, weather and time menus' rows under the record board.
    {"TOU000_menu_m", 5, 80, 385, -115, kGLYPH, kALIGN_TOP_LEFT},
    {"TOU000_bgm_select_m", -385, -120, 385, -210, kGLYPH, kALIGN_TOP_LEFT},
    // The story's rival choice shows its rival beside the course panel.
    {"K020_rival_menu_m", 5, 265, 385, -115, kGLYPH, kALIGN_TOP_LEFT},
    // The shop: the menu bar on the left, the item list beside it, the help line, the guide
    // and the detail panel below; the result panel over the middle.
    {"TUN000_common_menu_bar_m", -385, 265, -205, -110, kGLYPH, kALIGN_TOP_LEFT},
    {"TUN000_tune_menu_base_m", -195, 268, 385, -110, 14, kALIGN_TOP_LEFT},
    // The guide and the help line one under the other in a column wide enough for the help's
    // longest line, the detail panel's texts beside them.
    {"TUN000_common_basic_m", -385, -115, 385, -210, 12, kALIGN_TOP_LEFT, 420},
    {"TUN090_report_equip_m", -250, 60, 250, -60, kGLYPH, kALIGN_TOP_LEFT},
    // The found opponent: the driver's profile under the challenger banner, the wait for the
    // course choice at the bottom.
    {"Z060_driver_info_m", -385, 195, 385, -195, kGLYPH, kALIGN_TOP_LEFT},
    {"Z060_wait_crs_selection_m", -385, -200, 385, -290, kGLYPH, kALIGN_TOP_LEFT},
    // The race HUD's layouts draw their cells in columns from the left (gameCellPlace) and
    // mark their rows along the top left: their texts go above the cells, right of the
    // markers, and below them; the result, which opens over the finish, beside its own cell
    // and above the finish's line.
    {"RAC010_pre_l", -180, 250, 95, 150, kGLYPH, kALIGN_TOP_LEFT},
    // The right block's names and cycling texts one under the other, each the block's whole
    // width: a shop line (a region and a shop's nickname) is longer than half of it.
    {"RAC000_info_LR_block_m", 100, 250, 385, 150, 14, kALIGN_TOP_LEFT},
    {"RAC040_finish_l", -385, -262, 385, -295, kGLYPH, kALIGN_TOP_LEFT},
    {"Mode_result_m", -330, 265, 200, -250, kGLYPH, kALIGN_TOP_LEFT},
    // The garage: its menu's rows in the left column, the car's details in the right one,
    // with glyphs small enough for the record's line of three ten-digit counts to fit there.
    {"S190_garage_m", -385, 265, 385, -200, 12, kALIGN_TOP_LEFT},
    // The car name banner's name under the menu's rows, left of the car.
    {"S190_garage_car_name_m", -385, -140, -90, -200, kGLYPH, kALIGN_TOP_LEFT},
    // The card data view's pages above the guide.
    {"S160_view_card_data_m", -385, 265, 385, -205, kGLYPH, kALIGN_TOP_LEFT},
    // The time attack's result and, after it, its rank-in.
    {"T050_result_m", -385, 265, 385, -100, kGLYPH, kALIGN_TOP_LEFT},
    {"T100_rank_up_m", -385, -105, 385, -290, kGLYPH, kALIGN_TOP_LEFT},
    // The story's area conquest: its heading and line across the middle of the screen.
    {"K070_cleared_l", -385, 60, 385, -60, kGLYPH, kALIGN_TOP_CENTRE},
};

const Region& regionOf(const char* stem)
{
    for (const Region& r : kREGIONS)
        if (sameStem(r.stem, stem))
            return r;
    return kDEFAULT_REGION;
}

struct TextPlace
{
    int32_t code;
    uint32_t rows;
    int32_t x, y, glyph, pitch, width, anchor;
    int32_t trunk = -1; // the code's on every trunk, unless the stem's trunks show together
    bool label = false; // a text of a layout with labels
    const PageRow* page = nullptr; // the page it shows on, or every list of its leaf
};

// The stems whose trunks a screen shows side by side, so that one code on two trunks is two
// texts with places of their own: the shop's guide (trunk 2) and help line (trunk 3). One code
// on several trunks of any other stem is one text of alternative trunks (a dialog's kinds).
const char* const kTRUNKS_TOGETHER[] = {"TUN000_common_basic_m"};

bool trunksTogether(const char* stem)
{
    return std::any_of(std::begin(kTRUNKS_TOGETHER), std::end(kTRUNKS_TOGETHER),
                       [stem](const char* s) { return sameStem(s, stem); });
}

// Labels show whole texts of the table, with marks above and descenders below: in a layout
// with labels a quarter glyph more below each text keeps them clear of the text under it.
int32_t heightOf(const TextPlace& p, int32_t glyph, int32_t pitch)
{
    return int32_t(p.rows) * pitch + (p.label ? glyph / 4 : 0);
}

constexpr int32_t kSMALLEST_GLYPH = 12;
// The pitch of rows: the font's line (ascent and descent) is a third taller than its glyph
// size; half of it leaves a gap. And the space between columns.
int32_t rowPitch(int32_t glyph)
{
    return glyph * 3 / 2;
}
constexpr int32_t kCOLUMN_GAP = 10;
// Stems whose texts need more room between rows: names in kana and kanji one under the other,
// whose glyphs reach a few pixels over the line into the row above.
struct RowGap
{
    const char* stem;
    int32_t gap;
};
const RowGap kROW_GAPS[] = {
    {"S000_Dcard_m", 6},
    {"S220_mode_m", 6},
    {"K020_rival_menu_m", 6},
    // The guide's two description lines from the string pool, marks and descenders and all.
    {"Common_basic_m", 3},
};
int32_t rowGapOf(const char* stem)
{
    for (const RowGap& g : kROW_GAPS)
        if (sameStem(g.stem, stem))
            return g.gap;
    return 0;
}
// A column narrower than this many glyphs is no column: the glyphs shrink instead.
constexpr int32_t kMIN_COLUMN_GLYPHS = 6;

// Flows the texts of one page (null: the texts on every list) of a stem.
std::vector<TextPlace> flowTexts(const char* stem, const PageRow* page,
                                 const Region* region = nullptr)
{
    const bool labelled = std::any_of(std::begin(kLABELS), std::end(kLABELS),
                                      [&](const LabelRow& l) { return sameStem(l.stem, stem); });
    std::vector<TextPlace> places;
    for (const FlowRow& row : kFLOW) {
        const MomRow& m = row.mom;
        // A label flows with the texts of every list; one code on several lists (or trunks)
        // is one place.
        if (!sameStem(m.stem, stem) || !isText(m.record) ||
            (row.label ? page != nullptr : pageOf(m) != page))
            continue;
        const bool array = m.record == Record::OLF_ARRAY || m.record == Record::OLF_ARRAY_EX;
        const uint32_t rows = array ? std::max(1u, m.count) : 1u;
        const int32_t trunk = trunksTogether(stem) ? int32_t(m.trunkFirst) : -1;
        auto same = std::find_if(places.begin(), places.end(), [&](const TextPlace& p) {
            return p.code == m.code && p.trunk == trunk;
        });
        if (same != places.end())
            same->rows = std::max(same->rows, rows);
        else
            places.push_back({m.code, rows, 0, 0, 0, 0, 0, kALIGN_TOP_LEFT, trunk, labelled});
    }
    const Region& r = region ? *region : regionOf(stem);
    const int32_t height = r.top - r.bottom, width = r.right - r.left;
    for (int32_t glyph = r.glyph; glyph >= kSMALLEST_GLYPH; glyph -= 2) {
        const int32_t pitch = rowPitch(glyph) + rowGapOf(stem);
        int32_t column = 0, used = 0;
        bool tall = false;
        for (TextPlace& p : places) {
            const int32_t h = heightOf(p, glyph, pitch);
            tall = tall || h > height;
            if (used > 0 && used + h > height) {
                ++column;
                used = 0;
            }
            p.x = column;
            p.y = used;
            used += h;
        }
        const int32_t columns = column + 1;
        const bool uneven = r.firstColumn > 0 && columns > 1;
        // Column c's left edge and width.
        auto leftOf = [&](int32_t c) {
            if (!uneven)
                return r.left + c * (width / columns);
            return c == 0 ? r.left
                          : r.left + r.firstColumn + (c - 1) * ((width - r.firstColumn) / (columns - 1));
        };
        auto widthOf = [&](int32_t c) {
            if (!uneven)
                return width / columns;
            return c == 0 ? r.firstColumn : (width - r.firstColumn) / (columns - 1);
        };
        int32_t narrowest = width;
        for (int32_t c = 0; c < columns; ++c)
            narrowest = std::min(narrowest, widthOf(c));
        if ((tall || narrowest - kCOLUMN_GAP < kMIN_COLUMN_GLYPHS * glyph) &&
            glyph - 2 >= kSMALLEST_GLYPH)
            continue;
        const bool centred = r.anchor == kALIGN_TOP_CENTRE;
        for (TextPlace& p : places) {
            const int32_t c = p.x;
            p.x = leftOf(c) + (centred ? widthOf(c) / 2 : 0);
            p.y = r.top - p.y;
            p.anchor = r.anchor;
            p.glyph = glyph;
            p.pitch = pitch;
            p.width = widthOf(c) - kCOLUMN_GAP;
        }
        break;
    }
    return places;
}

// The places of a stem's texts, flowed once: the texts of every list first, each page then
// through the part of the region they leave below them.
const std::vector<TextPlace>& textPlaces(const char* stem)
{
    static std::map<std::string, std::vector<TextPlace>> flowed;
    auto found = flowed.find(stem);
    if (found != flowed.end())
        return found->second;
    std::vector<TextPlace> places = flowTexts(stem, nullptr);
    int32_t below = regionOf(stem).top;
    for (const TextPlace& p : places)
        below = std::min(below, p.y - heightOf(p, p.glyph, p.pitch));
    for (const PageRow& page : kPAGES) {
        if (!sameStem(page.stem, stem))
            continue;
        Region part = regionOf(stem);
        part.top = places.empty() ? part.top : below;
        for (TextPlace p : flowTexts(stem, &page, &part)) {
            p.page = &page;
            places.push_back(p);
        }
    }
    return flowed.emplace(stem, std::move(places)).first->second;
}

// The place of a code's text on a trunk (any trunk for -1) and page: one code on a page and
// on every list of another trunk's leaf has a place in each.
const TextPlace* textPlace(const char* stem, int32_t code, int32_t trunk = -1,
                           const PageRow* page = nullptr)
{
    for (const TextPlace& p : textPlaces(stem))
        if (p.code == code && p.page == page && (p.trunk < 0 || trunk < 0 || p.trunk == trunk))
            return &p;
    return nullptr;
}

// A text module on a leaf of its own with the leaf row's id: on each module list that holds it,
// its place (no code: the program never moves it), then the module; the other lists empty.
template <class Holds>
void addPlacedText(BranchDesc& branch, const LeafRow& l, const std::vector<uint32_t>& lists,
                   const TextPlace& place, const MomDesc& mom, Holds holds)
{
    LeafDesc leaf;
    leaf.kind = kKIND_TEXT;
    leaf.leafId = int32_t(l.leafId);
    leaf.nearMin = 1.0f;
    leaf.lists[0] = {int32_t(kSLOT_TABLE)};
    for (uint32_t id : lists) {
        MomListDesc list;
        list.listId = int32_t(id);
        if (holds(id)) {
            MomDesc at = paramMom(typeOf(Record::POSITION),
                                  ParamBlock().f(float(place.x)).f(float(place.y)).f(0));
            at.controlId = -1;
            list.moms.push_back(at);
            list.moms.push_back(mom);
        }
        leaf.momLists.push_back(list);
    }
    branch.leaves.push_back(leaf);
}

// The text module of a row at its place: on every list of its leaf, or on its page's.
void addTextLeaf(BranchDesc& branch, const MomRow& m, const LeafRow& l,
                 const std::vector<uint32_t>& lists)
{
    const TextPlace* place = textPlace(m.stem, m.code, int32_t(m.trunkFirst), pageOf(m));
    if (!place)
        return;
    const bool array = m.record == Record::OLF_ARRAY || m.record == Record::OLF_ARRAY_EX;
    MomDesc mom = paramMom(typeOf(m.record),
                           array ? arrayRecord(m.record, m.count, place->glyph, place->pitch,
                                               place->anchor)
                                 : textRecord(place->glyph, place->anchor));
    mom.controlId = m.code;
    const PageRow* page = pageOf(m);
    addPlacedText(branch, l, lists, *place, mom,
                  [page](uint32_t id) { return !page || page->momlistId == id; });
}

// The text table's entry of a label: after the stem's own texts and pool texts, in the labels'
// order.
int32_t labelEntry(const LabelRow& label)
{
    int32_t entry = 0;
    for (const TextRow& t : kTEXTS)
        if (sameStem(t.stem, label.stem))
            entry = std::max(entry, int32_t(t.index) + 1);
    for (const PoolRow& t : kPOOL)
        if (sameStem(t.stem, label.stem))
            entry = std::max(entry, int32_t(t.index) + 1);
    for (const LabelRow& l : kLABELS) {
        if (&l == &label)
            return entry;
        if (sameStem(l.stem, label.stem))
            ++entry;
    }
    return -1;
}

// A label's static text at its code's place: on its module lists, or on every one.
void addLabelLeaf(BranchDesc& branch, const LabelRow& label, const LeafRow& l,
                  const std::vector<uint32_t>& lists)
{
    const TextPlace* place = textPlace(label.stem, label.code);
    if (!place)
        return;
    MomDesc mom = paramMom(typeOf(Record::OLF_DRAW),
                           textRecord(place->glyph, place->anchor, labelEntry(label)));
    mom.controlId = label.code;
    const std::vector<uint32_t> shown = parseLists(label.momlists);
    addPlacedText(branch, l, lists, *place, mom, [&shown](uint32_t id) {
        return shown.empty() || std::find(shown.begin(), shown.end(), id) != shown.end();
    });
}

// The stem's texts and, after them, its labels in the folder's language.
TextTableDesc textTableOf(const char* stem, bool english)
{
    TextTableDesc desc;
    desc.name = std::string(stem) + "_texts";
    std::map<uint32_t, const char*> texts;
    for (const TextRow& t : kTEXTS) {
        if (sameStem(t.stem, stem))
            texts[t.index] = t.text;
    }
    for (const PoolRow& t : kPOOL)
        if (sameStem(t.stem, stem))
            texts[t.index] = english ? t.english : t.japanese;
    for (const LabelRow& l : kLABELS)
        if (sameStem(l.stem, stem))
            texts[uint32_t(labelEntry(l))] = english ? l.english : l.japanese;
    const uint32_t count = texts.empty() ? 1 : texts.rbegin()->first + 1;
    for (uint32_t i = 0; i < count; ++i) {
        const auto found = texts.find(i);
        desc.texts.push_back({i, found != texts.end() ? found->second : " "});
    }
    return desc;
}

bool fullScreenFade(const char* stem)
{
    return sameStem(stem, "Common_global_fade_m");
}

// A leaf of the cells texture (or the white one, for a needle) with the leaf's id, one module
// list per id of the leaf: the place, then the module.
void addCellLeaves(BranchDesc& branch, const char* stem, uint32_t trunk, const LeafRow& l,
                   const std::vector<uint32_t>& lists)
{
    for (const MomRow& m : kMOMS) {
        if (!sameStem(m.stem, stem) || trunk < m.trunkFirst || trunk > m.trunkLast
            || m.branchId != l.branchId || m.leafId != l.leafId || !drawsCells(m.record))
            continue;
        const int32_t slot = cellSlot(m);
        const bool needle = m.record == Record::ROTATE;
        LeafDesc leaf;
        leaf.kind = kKIND_QUAD;
        leaf.leafId = int32_t(l.leafId);
        leaf.nearMin = 1.0f;
        leaf.lists[0] = {int32_t(needle ? kSLOT_TEXTURE : kSLOT_CELLS)};
        float x = 0, y = 0;
        if (needle) {
            x = float(kGAME_NEEDLE_X);
            y = float(kGAME_NEEDLE_Y);
        } else {
            const GameCellPlace at = gameCellPlace(stem, trunk, l.branchId, l.leafId, m.code, 0, 0);
            x = float(at.x);
            // A list's cell stands a cell's height less one texel above its place.
            y = float(m.record == Record::LIST_DRAW ? at.y - kGAME_CELL_HEIGHT + 1 : at.y);
        }
        for (uint32_t id : lists) {
            MomListDesc list;
            list.listId = int32_t(id);
            MomDesc place = paramMom(typeOf(Record::POSITION), ParamBlock().f(x).f(y).f(0));
            place.controlId = kCELL_CODE_BASE + slot;
            list.moms.push_back(place);
            MomDesc mom = paramMom(typeOf(m.record), recordOf(m.record, m.count, true));
            mom.controlId = m.code;
            list.moms.push_back(mom);
            if (needle) {
                PrimitiveDrawParams bar;
                bar.width = float(kGAME_NEEDLE_LENGTH);
                bar.height = 6;
                bar.pivot = 1;
                MomDesc drawn = paramMom(typeOf(Record::PRIMITIVE), primitiveDrawBlock(bar));
                drawn.controlId = kCELL_CODE_BASE + 0x800 + slot;
                list.moms.push_back(drawn);
            }
            leaf.momLists.push_back(list);
        }
        branch.leaves.push_back(leaf);
    }
}

// The counters of a digit stem's leaf, each on a quad leaf of the digits picture with the leaf's
// id: on each module list its place, then the counter.
void addDigitLeaves(BranchDesc& branch, const char* stem, uint32_t trunk, const LeafRow& l,
                    const std::vector<uint32_t>& lists)
{
    for (const MomRow& m : kMOMS) {
        if (!sameStem(m.stem, stem) || trunk < m.trunkFirst || trunk > m.trunkLast ||
            m.branchId != l.branchId || m.leafId != l.leafId || !isCounter(m.record))
            continue;
        const GameCellPlace at = gameDigitPlace(stem, trunk, m.code, 0, 0);
        CounterParams c;
        c.cellWidth = float(kGAME_DIGIT_WIDTH);
        c.cellHeight = float(kGAME_DIGIT_HEIGHT);
        c.gridColumns = c.gridRows = 4;
        c.positions = m.count ? m.count : 1;
        c.spacing = float(kDIGIT_SPACING);
        c.extended = m.record == Record::COUNTER_EX;
        LeafDesc leaf;
        leaf.kind = kKIND_QUAD;
        leaf.leafId = int32_t(l.leafId);
        leaf.nearMin = 1.0f;
        leaf.lists[0] = {int32_t(kSLOT_DIGITS)};
        const std::vector<uint32_t> shown = parseLists(digitRowOf(stem)->momlists);
        for (uint32_t id : lists) {
            MomListDesc list;
            list.listId = int32_t(id);
            if (!shown.empty() && std::find(shown.begin(), shown.end(), id) == shown.end()) {
                leaf.momLists.push_back(list);
                continue;
            }
            MomDesc place = paramMom(typeOf(Record::POSITION),
                                     ParamBlock().f(float(at.x)).f(float(at.y)).f(0));
            place.controlId = -1;
            list.moms.push_back(place);
            ParamBlock record = counterBlock(c);
            for (int i = 0; i < 8; ++i)
                record.u(0);
            MomDesc mom = paramMom(typeOf(m.record), record);
            mom.controlId = m.code;
            list.moms.push_back(mom);
            leaf.momLists.push_back(list);
        }
        branch.leaves.push_back(leaf);
    }
}

// A leaf of kind and texture slot with the leaf row's id and, on each of its module lists, the
// game modules of that leaf whose record `takes` accepts; pushed onto the branch when it holds
// any.
template <class Takes>
void addModuleLeaf(BranchDesc& branch, const char* stem, uint32_t trunk, const LeafRow& l,
                   const std::vector<uint32_t>& lists, uint32_t kind, uint32_t slot, Takes takes)
{
    LeafDesc leaf;
    leaf.kind = kind;
    leaf.leafId = int32_t(l.leafId);
    leaf.nearMin = 1.0f;
    leaf.lists[0] = {int32_t(slot)};
    bool any = false;
    for (uint32_t id : lists) {
        MomListDesc list;
        list.listId = int32_t(id);
        for (const MomRow& m : kMOMS) {
            if (!sameStem(m.stem, stem) || trunk < m.trunkFirst || trunk > m.trunkLast
                || m.branchId != l.branchId || m.leafId != l.leafId || !takes(m.record))
                continue;
            MomDesc mom = paramMom(typeOf(m.record), recordOf(m.record, m.count));
            mom.controlId = m.code;
            list.moms.push_back(mom);
            any = true;
        }
        leaf.momLists.push_back(list);
    }
    if (any)
        branch.leaves.push_back(leaf);
}

VldDesc vldOf(const char* stem)
{
    const bool cells = cellLane(stem) != 0;
    uint32_t trunks = 0;
    for (const LeafRow& l : kLEAVES) {
        if (sameStem(l.stem, stem) && l.trunkLast + 1 > trunks)
            trunks = l.trunkLast + 1;
    }
    VldDesc desc;
    desc.trunks.resize(trunks);
    for (uint32_t trunk = 0; trunk < trunks; ++trunk) {
        std::map<uint32_t, BranchDesc> branches;
        for (const LeafRow& l : kLEAVES) {
            if (!sameStem(l.stem, stem) || trunk < l.trunkFirst || trunk > l.trunkLast)
                continue;
            BranchDesc& branch = branches[l.branchId];
            branch.flags = 0x01;
            branch.branchId = int32_t(l.branchId);
            const std::vector<uint32_t> lists = parseLists(l.momlists);
            if (branch.leaves.empty()) {
                LeafDesc camera;
                camera.kind = kKIND_CAMERA;
                camera.leafId = kCAMERA_LEAF_ID;
                camera.lists[0] = {int32_t(kSLOT_CAMERA)};
                MomListDesc none;
                none.listId = 0;
                camera.momLists.push_back(none);
                branch.leaves.push_back(camera);
            }

            // The screen quad's leaf, with the text leaf's id: a switch reaches both.
            LeafDesc quad;
            quad.kind = kKIND_QUAD;
            quad.leafId = int32_t(l.leafId);
            quad.nearMin = 1.0f;
            quad.lists[0] = {int32_t(kSLOT_TEXTURE)};
            for (uint32_t id : lists) {
                MomListDesc list;
                list.listId = int32_t(id);
                if (fullScreenFade(stem)) {
                    // One sort group above the screens: the fade covers every screen at its
                    // depth, whichever was queued first.
                    list.moms.push_back(paramMom(611, quadBlock(0, 0, 1600, 0xFF000000u, 0x00000000u,
                                                                int32_t(kFADE_FRAMES), 1)));
                } else {
                    const uint32_t colour = gameListColour(stem, trunk, l.branchId, l.leafId, id);
                    const GameMarker m = gameListMarker(stem, trunk, l.branchId, l.leafId, 0, 0);
                    list.moms.push_back(
                        paramMom(611, quadBlock(float(m.x), float(m.y), float(m.half), colour, colour, 0)));
                }
                quad.momLists.push_back(list);
            }
            branch.leaves.push_back(quad);

            const bool digits = digitStem(stem);
            addModuleLeaf(branch, stem, trunk, l, lists, kKIND_TEXT, kSLOT_TABLE,
                          [cells, digits](Record r) {
                              return !(cells && drawsCells(r)) && !(digits && isCounter(r)) &&
                                     !ownLeaf(r) && !isText(r);
                          });
            if (digits)
                addDigitLeaves(branch, stem, trunk, l, lists);
            for (const MomRow& m : kMOMS)
                if (sameStem(m.stem, stem) && trunk >= m.trunkFirst && trunk <= m.trunkLast
                    && m.branchId == l.branchId && m.leafId == l.leafId && isText(m.record))
                    addTextLeaf(branch, m, l, lists);
            for (const LabelRow& label : kLABELS)
                if (sameStem(label.stem, stem) && trunk >= label.trunkFirst &&
                    trunk <= label.trunkLast && label.branchId == l.branchId &&
                    label.leafId == l.leafId)
                    addLabelLeaf(branch, label, l, lists);
            addModuleLeaf(branch, stem, trunk, l, lists, kKIND_QUAD, kSLOT_TEXTURE, ownLeaf);
            if (cells)
                addCellLeaves(branch, stem, trunk, l, lists);
        }
        for (auto& [id, branch] : branches)
            desc.trunks[trunk].branches.push_back(branch);
    }
    return desc;
}

// One screen camera for every stem, under one name: the same orthographic 800x600 view. An
// environment holds 8 cameras and keeps them while it lives, so a name per stem would leave the
// ninth layout of a screen (the shop, its result panel and the message dialog with the resident
// layouts) without a camera, and nothing of it would draw.
CameraDesc screenCamera()
{
    CameraDesc camera;
    camera.name = "game_screen_camera";
    camera.cameraId = kSCREEN_CAMERA_GROUP;
    camera.perspective = false;
    camera.width = 800;
    camera.height = 600;
    camera.aspect = 800.0f / 600.0f;
    return camera;
}

std::vector<ResourceDesc> resourcesOf(const char* stem, bool english)
{
    if (digitStem(stem))
        return {
            {"white", sceneStream(std::string(stem) + "_white", true,
                                  std::vector<uint32_t>(16, 0xFFFFFFFFu)),
             600},
            {"texts", textTableStream(textTableOf(stem, english)), 601},
            {"camera", cameraStream(screenCamera()), 602},
            {"digits", sceneStream(std::string(stem) + "_digits", true, digitTexels(), kDIGIT_TEXTURE),
             603},
        };
    if (cellLane(stem) != 0) {
        std::vector<uint32_t> texels;
        for (uint32_t cell = 0; cell < 16; ++cell)
            texels.push_back(gameCellColour(cell));
        return {
            {"white", sceneStream(std::string(stem) + "_white", true,
                                  std::vector<uint32_t>(16, 0xFFFFFFFFu)),
             600},
            {"texts", textTableStream(textTableOf(stem, english)), 601},
            {"camera", cameraStream(screenCamera()), 602},
            {"cells", sceneStream(std::string(stem) + "_cells", true, texels), 603},
        };
    }
    return {
        {"white", sceneStream(std::string(stem) + "_white", true,
                              std::vector<uint32_t>(16, 0xFFFFFFFFu)),
         600},
        {"texts", textTableStream(textTableOf(stem, english)), 601},
        {"camera", cameraStream(screenCamera()), 602},
    };
}

bool makeFolders(const std::string& path)
{
    std::string at;
    std::istringstream in(path);
    std::string part;
    bool first = true;
    while (std::getline(in, part, '/')) {
        at += first ? part : "/" + part;
        first = false;
        if (at.empty())
            continue;
        if (mkdir(at.c_str(), 0755) != 0 && errno != EEXIST)
            return false;
    }
    return true;
}

} // namespace game_tables

uint32_t gameListColour(const char* stem, uint32_t trunk, uint32_t branchId, uint32_t leafId,
                        uint32_t momlistId)
{
    using namespace game_tables;
    uint32_t h = hashText(stem, 2166136261u);
    for (uint32_t v : {trunk, branchId, leafId, momlistId})
        h = (h ^ v) * 16777619u;
    // Channels 64, 128, 192 or 255: far apart for a read-back, never black.
    auto channel = [h](int shift) { return std::min(255u, 64u * (1u + ((h >> shift) & 3u))); };
    const uint32_t r = channel(0), g = channel(8), b = channel(16);
    return 0xFF000000u | (r << 16) | (g << 8) | b;
}

GameMarker gameListMarker(const char* stem, uint32_t trunk, uint32_t branchId, uint32_t leafId,
                          int32_t width, int32_t height)
{
    using namespace game_tables;
    const int32_t row = leafRow(stem, trunk, branchId, leafId);
    // In the layout's screen plane: along the top, from the left.
    const int32_t x = -360 + row * kMARKER_PITCH;
    const int32_t y = 280 - cellLane(stem) * kMARKER_PITCH;
    if (width == 0 && height == 0)
        return {x, y, kMARKER_HALF};
    return {width / 2 + x, height / 2 - y, kMARKER_HALF};
}

uint32_t gameCellColour(uint32_t cell)
{
    cell &= 15u;
    const uint32_t r = std::min(255u, 64u * (1u + (cell & 3u)));
    const uint32_t g = std::min(255u, 64u * (1u + (cell >> 2)));
    const uint32_t b = 255u - 16u * cell;
    return 0xFF000000u | (r << 16) | (g << 8) | b;
}

GameCellPlace gameCellPlace(const char* stem, uint32_t trunk, uint32_t branchId, uint32_t leafId,
                            int32_t code, int32_t width, int32_t height)
{
    using namespace game_tables;
    for (const MomRow& m : kMOMS) {
        if (!sameStem(m.stem, stem) || trunk < m.trunkFirst || trunk > m.trunkLast
            || m.branchId != branchId || m.leafId != leafId || m.code != code
            || !drawsCells(m.record) || cellLane(stem) == 0)
            continue;
        const int32_t slot = cellSlot(m);
        const int32_t x = kCELL_SLOT_LEFT + (slot / kCELL_SLOT_ROWS) * kCELL_SLOT_PITCH_X;
        const int32_t y = kCELL_SLOT_TOP - (slot % kCELL_SLOT_ROWS) * kCELL_SLOT_PITCH_Y;
        if (width == 0 && height == 0)
            return {x, y, true};
        return {width / 2 + x, height / 2 - y, true};
    }
    return {0, 0, false};
}

const uint8_t* gameDigitRows(uint32_t digit)
{
    return game_tables::kDIGIT_ROWS[digit % 10];
}

GameCellPlace gameDigitPlace(const char* stem, uint32_t trunk, int32_t code, int32_t width,
                             int32_t height)
{
    using namespace game_tables;
    const DigitStem* digits = digitRowOf(stem);
    if (!digits)
        return {0, 0, false};
    for (const MomRow& m : kMOMS) {
        if (!sameStem(m.stem, stem) || trunk < m.trunkFirst || trunk > m.trunkLast ||
            m.code != code || !isCounter(m.record))
            continue;
        const int32_t positions = int32_t(m.count ? m.count : 1);
        int32_t x = kDIGIT_RIGHT - positions * kGAME_DIGIT_WIDTH - (positions - 1) * kDIGIT_SPACING;
        int32_t y = kDIGIT_TOP - digitRow(m) * (kGAME_DIGIT_HEIGHT + 4);
        if (digits->placeCode >= 0) {
            const TextPlace* row = textPlace(stem, digits->placeCode);
            if (!row)
                return {0, 0, false};
            x = row->x;
            y = row->y;
        }
        if (width == 0 && height == 0)
            return {x, y, true};
        return {width / 2 + x, height / 2 - y, true};
    }
    return {0, 0, false};
}

std::vector<GameTextModule> gameTextModules(const char* stem)
{
    using namespace game_tables;
    std::vector<GameTextModule> modules;
    for (const MomRow& m : kMOMS) {
        if (!sameStem(m.stem, stem) || !isText(m.record))
            continue;
        const bool array = m.record == Record::OLF_ARRAY || m.record == Record::OLF_ARRAY_EX;
        for (uint32_t trunk = m.trunkFirst; trunk <= m.trunkLast; ++trunk) {
            const TextPlace* place = textPlace(stem, m.code, int32_t(trunk), pageOf(m));
            modules.push_back({trunk, m.code, typeOf(m.record), array ? std::max(1u, m.count) : 1u,
                               place ? place->width : 0, m.branchId, m.leafId,
                               pageOf(m) ? int32_t(pageOf(m)->momlistId) : -1});
        }
    }
    for (const LabelRow& l : kLABELS) {
        if (!sameStem(l.stem, stem))
            continue;
        const TextPlace* place = textPlace(stem, l.code);
        // One module a list it shows on, or one on every list.
        std::vector<int32_t> pages;
        for (uint32_t id : parseLists(l.momlists))
            pages.push_back(int32_t(id));
        if (pages.empty())
            pages.push_back(-1);
        for (uint32_t trunk = l.trunkFirst; trunk <= l.trunkLast; ++trunk)
            for (int32_t page : pages)
                modules.push_back({trunk, l.code, typeOf(Record::OLF_DRAW), 1u,
                                   place ? place->width : 0, l.branchId, l.leafId, page});
    }
    return modules;
}

bool gameTrunksShowTogether(const char* stem)
{
    return game_tables::trunksTogether(stem);
}

std::vector<std::string> gameStems()
{
    using namespace game_tables;
    std::vector<std::string> stems;
    for (const StemRow& s : kSTEMS)
        stems.push_back(s.stem);
    return stems;
}

std::vector<GameLayoutFile> gameLayouts(const std::string& dataDir)
{
    using namespace game_tables;
    std::vector<GameLayoutFile> files;
    for (const StemRow& s : kSTEMS) {
        const Bytes vld = writePlayingVld(vldOf(s.stem), LeafMaking{});
        const Bytes vlr = writeVlr(resourcesOf(s.stem, false));
        const std::string root = dataDir + "/VELOTRA/";
        if (s.folders == Folders::INI) {
            files.push_back({root + "INI/" + s.stem, vld, vlr});
            continue;
        }
        files.push_back({root + "JP/" + s.stem, vld, vlr});
        if (s.folders == Folders::JP_EN)
            files.push_back({root + "EN/E_" + s.stem, vld, writeVlr(resourcesOf(s.stem, true))});
    }
    for (GameLayoutFile& file : carEffectLayouts(dataDir))
        files.push_back(std::move(file));
    return files;
}

int writeGameLayouts(const std::string& dataDir)
{
    using namespace game_tables;
    int failures = 0;
    for (const char* folder : {"/VELOTRA/INI", "/VELOTRA/JP", "/VELOTRA/EN", "/VELOTRA/EFX"}) {
        if (!makeFolders(dataDir + folder)) {
            std::fprintf(stderr, "layoutgen: cannot make %s%s\n", dataDir.c_str(), folder);
            ++failures;
        }
    }
    for (const GameLayoutFile& file : gameLayouts(dataDir)) {
        if (file.vld.empty() || file.vlr.empty() || !writeFile(file.stem + ".vld", file.vld)
            || !writeFile(file.stem + ".vlr", file.vlr)) {
            std::fprintf(stderr, "layoutgen: cannot write %s\n", file.stem.c_str());
            ++failures;
        }
    }
    return failures;
}

} // namespace layoutgen
