#pragma once
// The card data viewer's display table and its element codecs: plain functions over plain
// structures, so that the viewer's pass runs the same with or without a card unit (the viewer
// sequence, its tests, the fuzz target and the benchmark).
//
// The table `dv` lists the fields of the 1808-byte card image (and the four unit counters, the
// flag word, update stamp and generation kept beside it), one entry a field, ended by an entry of
// kind -1. An entry with perLine > 0 takes ceil(count / perLine) display lines, each holding the
// next perLine elements; otherwise one line with all its elements. The 111 entries take 225.
//
// Element k of an entry, by type (all multi-byte values little-endian):
//    1 byte k, "%02x"                       7 bit k%24 of the 24-bit group k/24
//    2 bit k%8 of byte k/8                  8 32-bit value k, "%08lX"
//    3 half-byte of byte k/2 (even k high)  9 bit k%32 of the 32-bit word k/32
//    4 12-bit pairs in 3 bytes b0 b1 b2:   10 4-byte group k/2: even k its last byte "%02X",
//      even b0+256*(b1%16), odd b1/16+16*b2      odd k its first three bytes "%06X"
//    5 16-bit value k, "%04x"              11 half-byte k%8 of the 32-bit word k/8
//    6 24-bit value k, "%06X"              12 the count bytes as text; 13 unit counter "%04x"
// Bit types: a positive change sets the bit, a negative one clears it; the others add modulo
// their width. Every entry's data is bounds-checked against its area once (rowData), and every
// element access stays inside the bytes elementBytes gives for the entry.
#include <cstddef>
#include <cstdint>

#include "devtools/sDevScreen.h"

class cCardIF;

namespace cardviewer {

constexpr int kIMAGE_SIZE = 1808;
constexpr int kLINES_IN_VIEW = 15;
constexpr int kTEXT_SIZE = 256; // _str
constexpr int kCAR_SPEC_SIZE = 96;
constexpr int kBOUGHT_CARS = 3;
constexpr int kBOUGHT_CARS_AT = 176; // the first three car specifications of the image
constexpr int kDRIVER_NAME_AT = 160;
constexpr int kDRIVER_NAME_PRINTED = 13;
constexpr int kUSER_ID_AT = 4;
constexpr int kPREV_CARD_ID_AT = 12;
// Counter 3 counts the stock from 65370 up: the repeated count stops at or below this.
constexpr uint32_t kCOUNTER3_STOP = 65371;

// Screen placement of the table (character cells).
constexpr int kFIRST_ROW = 3;
constexpr int kLABEL_COLUMN = 1;
constexpr int kELEMENT_COLUMN = 34;
constexpr int kCURSOR_COLOUR = 5;
constexpr int kTEXT_COLOUR = 7;
constexpr int kFAILURE_COLOUR = 1;

enum ROW_KIND : int32_t {
    KIND_END = -1,
    KIND_EDITABLE = 0,
    KIND_INFORMATION = 1,
    KIND_CRC = 2,
    KIND_COUNTER0 = 3, // 3 ... 6: unit counter kind - 3
    KIND_COUNTER3 = 6,
    KIND_CANCEL = 7,
    KIND_SAVE = 8,
    KIND_COPY = 9,
    KIND_PRINT = 10,
};

// Where an entry's data lies.
enum ROW_AREA : int32_t {
    AREA_NONE = 0,
    AREA_IMAGE,        // _CardImageTest
    AREA_UPDATE_STAMP, // _updatestamp
    AREA_FLAGS,        // _miscflags
    AREA_GENERATION,   // _generation
};

enum ELEMENT_TYPE : int32_t {
    TYPE_NONE = 0,
    TYPE_BYTE = 1,
    TYPE_BIT8 = 2,
    TYPE_NIBBLE = 3,
    TYPE_PAIR12 = 4,
    TYPE_U16 = 5,
    TYPE_U24 = 6,
    TYPE_BIT24 = 7,
    TYPE_U32 = 8,
    TYPE_BIT32 = 9,
    TYPE_TIME_PACK = 10,
    TYPE_NIBBLE32 = 11,
    TYPE_TEXT = 12,
    TYPE_COUNTER = 13,
    TYPE_COUNT
};

struct sCardViewerRow
{
    int32_t kind;
    const char* label;
    int32_t area;
    int32_t offset; // of the first byte in the area
    int32_t type;
    int32_t count;
    int32_t perLine;
};

// The table, ended by a KIND_END entry.
extern const sCardViewerRow dv[];
constexpr int kROWS = 111;

// The viewer's file-wide data.
struct sCardViewerImages
{
    uint8_t image[kIMAGE_SIZE];   // _CardImageTest
    uint8_t scratch[kIMAGE_SIZE]; // _CardImageTmp
    uint8_t updateStamp[4];       // little-endian copies of the interface's words
    uint8_t miscFlags[4];
    uint8_t generation[4];
    uint32_t previousId;
    char driverName[32];
    char text[kTEXT_SIZE]; // _str
};

// The three car specifications Shift+X writes, and the one Shift+V writes.
const uint8_t* boughtcars(); // kBOUGHT_CARS * kCAR_SPEC_SIZE bytes
const uint8_t* heavycar();   // kCAR_SPEC_SIZE bytes

// ---- Table ----
// Entries before the end mark.
int countRows();
// Display lines of one entry, and of the whole table (ndv).
int rowLines(const sCardViewerRow& row);
int countLines();
// Bytes the entry's elements occupy from its data.
uint32_t elementBytes(int32_t type, int32_t count);
// Size of an area of the viewer's data; 0 for AREA_NONE or an unknown area.
uint32_t areaSize(int32_t area);
// The entry's data, or null when it has none or it would not fit in its area.
uint8_t* rowData(sCardViewerImages& images, const sCardViewerRow& row);
const uint8_t* rowData(const sCardViewerImages& images, const sCardViewerRow& row);

// ---- Elements (k below the entry's count; data holds elementBytes(type, count)) ----
// The value of element k; 0 for a type without values.
uint32_t elementRead(const uint8_t* data, int32_t type, int32_t k);
// Element k changed by the signed amount e as its type says.
void elementChange(uint8_t* data, int32_t type, int32_t k, int32_t e);
// The text form of a value of element k into out (kTEXT_SIZE bytes); its length.
int elementFormat(char* out, int32_t type, int32_t k, uint32_t value);

// ---- The edit pass ----
struct sCardViewerEdit
{
    int32_t cursorLine = 0;
    int32_t cursorColumn = 0;
    int32_t topLine = 0;
    int32_t repeat = 0;
    int32_t action = 0; // 0 none, 1 save, 2 cancel, 3 copy, 4 print
    bool editMode = false;
    // Counter 3 counting on, one command a pass, and its last reading.
    bool counting = false;
    uint32_t lastCounter = 0;
};

// One pass's inputs: the game input words of cUi and port 1's held and pressed words.
struct sCardViewerInput
{
    uint32_t trigger = 0;
    uint32_t status = 0;
    uint32_t keysHeld = 0;
    uint32_t keysPressed = 0;
};

// Game input bits (cUi) and port-1 masks the viewer reads.
enum : uint32_t {
    IN_START = 1u << 0,
    IN_PUSH1 = 1u << 1,
    IN_LEFT = 1u << 7,
    IN_RIGHT = 1u << 8,
    IN_UP = 1u << 11,
    IN_DOWN = 1u << 12,
    KEY_CTRL = 0x80,
    KEY_SHIFT = 0x100,
    KEY_X = 0x80000,
    KEY_V = 0x200000,
};

// What a pass puts on the overlay.
using sCardViewerScreen = sDevScreen;

// The viewer's edit pass (drawEdit): repeat, Shift+X, cursor or change amount, columns, then the
// walk of every display line, acting and formatting on the 15 in view. `card` serves the counter
// lines (may be null: counters read 0 and count commands go nowhere); `screen` may be null.
void editPass(sCardViewerImages& images, sCardViewerEdit& edit, const sCardViewerInput& in,
              cCardIF* card, sCardViewerScreen* screen);

} // namespace cardviewer
