#pragma once
// The body shared by the two counter modules: a whole number drawn as a row of digit cells of
// the leaf's texture, one digit record per position with its spacing, offset, scale, colour
// and cell numbering, leading zeros drawn, blank or closed up, a sign cell and drop shadows.
// The program writes the value into the parameter record; the modules read it every draw.
//
// A counter whose leaf has no texture, or whose cell grid has no column or no row, is disabled;
// it handles at most kMAX_POSITIONS positions.
#include <cstdint>

#include "ui/modules/VlmGameMom.h"

class cMomPrimitive;

class cVlmCounter : public cVlmGameMom
{
public:
    static constexpr uint32_t kMAX_POSITIONS = 20;

    // Words of the parameter record and of a digit record.
    enum : uint32_t {
        kCELL_WIDTH = 0,
        kCELL_HEIGHT = 1,
        kGRID_COLUMNS = 2,
        kGRID_ROWS = 3,
        kZERO_MODE = 4,
        kSIGN_ENABLED = 5,
        kPLUS_CELL = 6,
        kMINUS_CELL = 7,
        kFORCE_ENABLED = 8,
        kFORCED_CELL = 9,
        kSHADOW_MODE = 10,
        kSHADOW_X = 11,
        kSHADOW_Y = 12,
        kSHADOW_RED = 13,
        kSHADOW_GREEN = 14,
        kSHADOW_BLUE = 15,
        kSHADOW_ALPHA = 16,
        kALIGN = 17,
        kVALUE = 18,
        kVALUE_HIGH = 18,
        kVALUE_LOW = 19,
    };
    enum : uint32_t {
        kD_SPACING = 0,
        kD_Y_OFFSET = 1,
        kD_SCALE_X = 2,
        kD_SCALE_Y = 3,
        kD_RED = 4,
        kD_GREEN = 5,
        kD_BLUE = 6,
        kD_ALPHA = 7,
        kD_BASE_CELL = 8,
        kD_FIXED_CELL = 9,
        kD_ALWAYS_SHOW = 10,
        kDIGIT_WORDS = 11,
    };

    cVlmCounter(_vlkTrunkStatus* trunk, _vlkBranchStatus* branch, _vlkLeafStatus* leaf,
                bool extended);
    ~cVlmCounter() override;

    void DrawCallingNow(ZrMatrix* matrix, float step) override;

    // Fills cells and the significance of every position from the record.
    void calcCounter();
    void calcUV(long cell);
    // The same with the record's cell size already read.
    void calcUV(long cell, float cellWidth, float cellHeight);
    // Positions drawn: the list's count now, never more than were made.
    uint32_t positions() const;

    int32_t columns = 0;
    int32_t rows = 0;
    int32_t currentCell = 0;
    int32_t cellCount = 0;
    int32_t cells[kMAX_POSITIONS] = {};
    bool significant[kMAX_POSITIONS] = {};
    float u0 = 0.0f, u1 = 0.0f, v0 = 0.0f, v1 = 0.0f;
    cMomPrimitive* digitQuads[kMAX_POSITIONS] = {};
    cMomPrimitive* shadowQuads[kMAX_POSITIONS] = {};

protected:
    // The digit record of a position as found at construction (null past its count).
    const uint32_t* digit(uint32_t position) const;
    void resolveDigits();
    void digitsPlain();
    void digitsExtended();
    void placeSign(int32_t sign);

    bool _extended;
    bool _explicitGrid = false; // the counter's own column count; else cut by cell size
    uint32_t _made = 0;         // positions with helpers
    int32_t _textureWidth = 0;
    int32_t _textureHeight = 0;
    uint32_t _listWord;
    const uint32_t* _digits[kMAX_POSITIONS] = {};
    uint32_t _digitCount = 0;

private:
    // What a position's last cell coordinates came from and were: a frame that shows the same
    // cell there again takes them back instead of dividing anew (equal inputs, equal bits).
    struct UvMemo
    {
        bool valid = false;
        long cell = 0;
        uint32_t cellWidth = 0, cellHeight = 0; // bits
        int32_t columns = 0, rows = 0, textureWidth = 0, textureHeight = 0;
        bool explicitGrid = false;
        float u0 = 0.0f, u1 = 0.0f, v0 = 0.0f, v1 = 0.0f;
    };
    // calcUV(cell, cellWidth, cellHeight) for a position, through its memo.
    void calcUVAt(uint32_t position, long cell, float cellWidth, float cellHeight);
    UvMemo _uvMemo[kMAX_POSITIONS];
};
