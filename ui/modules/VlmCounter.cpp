/*
 * Turns a whole number into a row of textured quads, one per digit record of the layout list.
 * Construction fixes the cell grid, makes a digit and a shadow helper per position and resolves
 * the record pointers. Each draw then runs calcCounter, which fills cells and significant, and
 * walks the positions from left to right, placing and colouring a quad for those to be shown. The
 * texture coordinates pass through the members u0 to v1, so they must be computed for a position
 * just before its quads are written.
 */
#include "ui/modules/VlmCounter.h"

#include <bit>
#include <cstdlib>

#include "engine/database/common/sSceneDatabase.h"
#include "engine/database/opengl/sTexture.h"
#include "engine/scene/scene/sPrimitive.h"
#include "engine/scene/scene/sSceneManager.h"
#include "layout/VlkStatus.h"
#include "layout/adaptor/OvTexture.h"
#include "layout/adaptor/ZrUtility.h"
#include "layout/momentum/VlmList.h"
#include "ui/modules/VlmQuadWriter.h"
#include "ui/modules/cMomPrimitive.h"

cVlmCounter::cVlmCounter(_vlkTrunkStatus* trunk, _vlkBranchStatus* branch, _vlkLeafStatus* leaf,
                         bool extended)
    : cVlmGameMom(trunk, branch, leaf, kFOUND | kDRAWS), _extended(extended),
      _listWord(extended ? 20 : 19)
{
    // The extended record holds its value in two words, 18 and 19, which pushes its digit list to
    // word 20; the plain record has one value word and its list at 19.
    const VlkMomParamView& p = param();
    OvTexture* resource = leafTexture();
    const _sSerial::_sTexture* texture = resource ? resource->GetSurface(0) : nullptr;
    if (texture) {
        _textureWidth = texture->width;
        _textureHeight = texture->height;
    }
    const float cw = p.f32(kCELL_WIDTH), ch = p.f32(kCELL_HEIGHT);
    // An explicit column count wins over the cell size, and a row count of 0 means as many rows as
    // columns.
    if (!extended && p.s32(kGRID_COLUMNS) != 0) {
        _explicitGrid = true;
        columns = p.s32(kGRID_COLUMNS);
        rows = p.s32(kGRID_ROWS) != 0 ? p.s32(kGRID_ROWS) : columns;
    } else if (!extended) {
        // The plain counter truncates the cell size before dividing, the extended one divides
        // first. A 128 wide texture with cells of 16.8 gives 128 / 16 = 8 columns here, but
        // trunc(7.6) = 7 in the extended branch.
        const int32_t w = _vlkTruncS32(cw), h = _vlkTruncS32(ch);
        columns = w > 0 ? int32_t(uint32_t(_textureWidth) / uint32_t(w)) : 0;
        rows = h > 0 ? int32_t(uint32_t(_textureHeight) / uint32_t(h)) : 0;
    } else {
        columns = cw > kVLM_EPSILON ? _vlkTruncS32(float(_textureWidth) / cw) : 0;
        rows = ch > kVLM_EPSILON ? _vlkTruncS32(float(_textureHeight) / ch) : 0;
    }
    // A grid without columns or rows has no cell to show (and would divide by zero).
    if (!texture || columns <= 0 || rows <= 0) {
        // The flag makes DrawCallingNow return at once, and the zeroed grid makes calcUV answer
        // zeros instead of dividing.
        setDisabled();
        columns = rows = 0;
    }
    // The product is tested in 64 bits first, so the 32-bit multiplication runs just when it fits.
    cellCount = int32_t(int64_t(columns) * rows > INT32_MAX ? INT32_MAX : columns * rows);
    // The helper count is settled here. A list that grows later gets no new quads, since
    // positions() stays capped at _made.
    uint32_t n = VlmList::at(p, _listWord).count();
    _made = n < kMAX_POSITIONS ? n : kMAX_POSITIONS;
    const long shader = branchShader();
    for (uint32_t j = 0; j < _made; ++j) {
        digitQuads[j] = new cMomPrimitive;
        digitQuads[j]->initialize(shader);
        shadowQuads[j] = new cMomPrimitive;
        shadowQuads[j]->initialize(shader);
    }
    // Must follow the setting of _made: positions() caps by it, and with _made still 0 no digit
    // record would be resolved.
    resolveDigits();
}

cVlmCounter::~cVlmCounter()
{
    // Slots from _made on were never filled and hold null.
    for (uint32_t j = 0; j < _made; ++j) {
        digitQuads[j]->destroy();
        shadowQuads[j]->destroy();
    }
}

uint32_t cVlmCounter::positions() const
{
    const uint32_t now = VlmList::at(param(), _listWord).count();
    return now < _made ? now : _made;
}

const uint32_t* cVlmCounter::digit(uint32_t position) const
{
    // Bounded by the count resolved at construction, not by the list's present one. The callers
    // also test the result for null.
    return position < _digitCount ? _digits[position] : nullptr;
}

void cVlmCounter::resolveDigits()
{
    // The list walk checks every reference against the chunk, once: the layout data neither
    // moves nor changes its lists while the module lives (the screens write values and colours
    // into the records, never the references).
    const VlmList list = VlmList::at(param(), _listWord);
    _digitCount = positions();
    for (uint32_t k = 0; k < _digitCount; ++k)
        _digits[k] = list.item<uint32_t>(k, kDIGIT_WORDS);
}

void cVlmCounter::calcUV(long cell)
{
    const VlkMomParamView& p = param();
    calcUV(cell, p.f32(kCELL_WIDTH), p.f32(kCELL_HEIGHT));
}

void cVlmCounter::calcUV(long cell, float cw, float ch)
{
    currentCell = int32_t(cell);
    if (columns <= 0 || rows <= 0) {
        u0 = u1 = v0 = v1 = 0.0f;
        return;
    }
    // Cells are numbered row by row from 0: with 10 columns, cell 13 is column 3 of row 1.
    const long column = cell % columns, row = cell / columns;
    // These grids split the texture evenly, whatever the cell size says: column 1 of 4 spans 0.25
    // to 0.5.
    if (_explicitGrid || _extended) {
        u0 = float(column) / float(columns);
        u1 = float(column + 1) / float(columns);
        v0 = float(row) / float(rows);
        v1 = float(row + 1) / float(rows);
        return;
    }
    // Here cells are measured in texels and what is left over at the right and bottom stays
    // unused. A 100 wide texture with cells of 30 has 3 columns, and column 1 spans 0.3 to 0.6
    // rather than a third to two thirds.
    u0 = float(column) * cw / float(_textureWidth);
    u1 = float(column + 1) * cw / float(_textureWidth);
    v0 = float(row) * ch / float(_textureHeight);
    v1 = float(row + 1) * ch / float(_textureHeight);
}

void cVlmCounter::calcUVAt(uint32_t position, long cell, float cw, float ch)
{
    UvMemo& m = _uvMemo[position];
    const uint32_t cwBits = std::bit_cast<uint32_t>(cw), chBits = std::bit_cast<uint32_t>(ch);
    // The key holds the inputs of calcUV that can differ between calls; _extended is left out as
    // it is fixed at construction. Sizes compare as bits, so a not-a-number size can still match
    // and +0 stays distinct from -0.
    if (m.valid && m.cell == cell && m.cellWidth == cwBits && m.cellHeight == chBits
        && m.columns == columns && m.rows == rows && m.textureWidth == _textureWidth
        && m.textureHeight == _textureHeight && m.explicitGrid == _explicitGrid) {
        // A hit must leave the same members behind as calcUV would, currentCell included.
        currentCell = int32_t(cell);
        u0 = m.u0;
        u1 = m.u1;
        v0 = m.v0;
        v1 = m.v1;
        return;
    }
    calcUV(cell, cw, ch);
    m = {true,           cell,          cwBits, chBits, columns, rows, _textureWidth,
         _textureHeight, _explicitGrid, u0,     u1,     v0,      v1};
}

void cVlmCounter::digitsPlain()
{
    const VlkMomParamView& p = param();
    const int32_t value = p.s32(kVALUE);
    // In 64 bits: the negative of the smallest value does not fit 32.
    int64_t v = value < 0 ? -int64_t(value) : int64_t(value);
    const uint32_t n = _digitCount;
    // Runs from the last position because the lowest digit comes off first. A fixed cell consumes
    // no digit: 305 over four positions, with position 1 fixed at cell 11, gives 3, 11, 0, 5.
    // Digits that find no position are dropped, so 1234 over three positions shows 234.
    for (uint32_t k = n; k-- > 0;) {
        const uint32_t* d = digit(k);
        const int32_t fixed = d ? int32_t(d[kD_FIXED_CELL]) : -1;
        if (fixed >= 0) {
            cells[k] = fixed;
        } else if (p.s32(kFORCE_ENABLED) != 0) {
            // Forcing replaces the digit at every position without a fixed cell, so v need not
            // advance.
            cells[k] = p.s32(kFORCED_CELL);
        } else {
            // The base cell selects another run of digits in the texture: with base 10, digit 7
            // becomes cell 17.
            const int32_t base = d ? int32_t(d[kD_BASE_CELL]) : 0;
            cells[k] = _vlkWrapAdd(int32_t(v % 10), base);
            v /= 10;
        }
    }
}

void cVlmCounter::digitsExtended()
{
    const VlkMomParamView& p = param();
    const uint32_t n = _digitCount;
    // Counts the positions that take a digit, leaving out fixed cells, because the split between
    // high and low part depends on it.
    uint32_t a = 0;
    for (uint32_t k = 0; k < n; ++k) {
        const uint32_t* d = digit(k);
        if (!d || int32_t(d[kD_FIXED_CELL]) < 0)
            ++a;
    }
    // The low part owns the last seven digit positions and the high part what lies before them.
    // Nine positions with high 12 and low 3456789 give h = 2 and show 123456789.
    const uint32_t h = a > 7 ? a - 7 : 0;
    const int32_t high = p.s32(kVALUE_HIGH), low = p.s32(kVALUE_LOW);
    // Widened before taking the magnitude, so the smallest 32-bit value has a positive
    // counterpart. The low part keeps its last seven digits.
    const int64_t H = std::llabs(int64_t(high));
    const int64_t L = std::llabs(int64_t(low)) % 10000000;
    // The digit positions in order: the first h show the high part's last h digits (leading
    // digits beyond them are dropped), the others the low part's seven from the left.
    int64_t highDivisor = 1;
    // Ends at 10 to the power h - 1, the weight of the leftmost high digit. With at most 20
    // positions h is at most 13, so the divisor fits 64 bits.
    for (uint32_t k = 1; k < h; ++k)
        highDivisor *= 10;
    int64_t lowDivisor = 1000000;
    uint32_t digitIndex = 0;
    for (uint32_t k = 0; k < n; ++k) {
        const uint32_t* d = digit(k);
        const int32_t fixed = d ? int32_t(d[kD_FIXED_CELL]) : -1;
        if (fixed >= 0) {
            cells[k] = fixed;
            continue;
        }
        int32_t value;
        if (digitIndex < h) {
            value = int32_t((H / highDivisor) % 10);
            highDivisor /= 10;
        } else {
            value = lowDivisor > 0 ? int32_t((L / lowDivisor) % 10) : 0;
            lowDivisor /= 10;
        }
        // Advances for forced cells too, but not for fixed ones, which left the loop body above.
        ++digitIndex;
        if (p.s32(kFORCE_ENABLED) != 0)
            cells[k] = p.s32(kFORCED_CELL);
        else
            cells[k] = _vlkWrapAdd(value, d ? int32_t(d[kD_BASE_CELL]) : 0);
    }
}

void cVlmCounter::placeSign(int32_t sign)
{
    const VlkMomParamView& p = param();
    const uint32_t n = _digitCount;
    // Finds the first position that counts as a real digit. The test is on the cell, not the
    // digit, so a zero with base cell 10 already counts, as does a fixed cell other than 0. If
    // nothing qualifies, first stays -1 and modes 1 and 2 show nothing; the always-show word is
    // what keeps a lone zero visible.
    int32_t first = -1;
    for (uint32_t k = 0; k < n; ++k) {
        const uint32_t* d = digit(k);
        if (cells[k] != 0 || (d && d[kD_ALWAYS_SHOW] != 0)) {
            first = int32_t(k);
            break;
        }
    }
    const bool signOn = p.s32(kSIGN_ENABLED) != 0;
    const int32_t zeroMode = p.s32(kZERO_MODE);
    if (zeroMode == 0) {
        // With zeros drawn, the sign overwrites the leftmost cell whatever digit stood there.
        if (signOn && n > 0)
            cells[0] = sign;
    } else if (zeroMode == 1 || zeroMode == 2) {
        // The sign takes the leading zero just before the number: cells 0, 0, 4, 2 become 0, sign,
        // 4, 2 and first moves from 2 to 1. When first is 0 there is no room and no sign. Sign
        // cell 0 leaves first alone, so that position is still treated as a leading zero.
        if (signOn && first > 0) {
            cells[first - 1] = sign;
            if (sign != 0)
                first -= 1;
        }
    }
    for (uint32_t k = 0; k < n; ++k)
        significant[k] = first >= 0 && int32_t(k) >= first;
    if (zeroMode != 1 && zeroMode != 2)
        for (uint32_t k = 0; k < n; ++k)
            significant[k] = true;
}

void cVlmCounter::calcCounter()
{
    const VlkMomParamView& p = param();
    int32_t sign = 0;
    bool negative;
    // The digits must be filled before placeSign, which searches and overwrites them. They are
    // magnitudes, so negativity is read from the record again; in the extended form either half
    // being below zero is enough.
    if (_extended) {
        digitsExtended();
        negative = p.s32(kVALUE_HIGH) < 0 || p.s32(kVALUE_LOW) < 0;
    } else {
        digitsPlain();
        negative = p.s32(kVALUE) < 0;
    }
    if (p.s32(kSIGN_ENABLED) != 0)
        sign = negative ? p.s32(kMINUS_CELL) : p.s32(kPLUS_CELL);
    placeSign(sign);
}

void cVlmCounter::DrawCallingNow(ZrMatrix* matrix, float)
{
    if (isDisabled() || !matrix)
        return;
    calcCounter();
    const VlkMomParamView& p = param();
    const uint32_t n = _digitCount;
    const float cw = p.f32(kCELL_WIDTH), ch = p.f32(kCELL_HEIGHT);
    // Sums every position, including leading zeros skipped later, so the alignment shift does not
    // change with the value.
    float W = 0.0f;
    for (uint32_t k = 0; k < n; ++k) {
        const uint32_t* d = digit(k);
        W += cw + (d ? VlmWordFloat(d, kD_SPACING) : 0.0f);
    }
    const int32_t align = p.s32(kALIGN);
    float dx = 0.0f, dy = 0.0f;
    // The quotient by 3 picks left, centre or right and the remainder the vertical place.
    // Alignment 5 gives 1 and 2: with W = 60, dx is -30 and dy is ch. Values outside 0 to 8 act
    // like 0.
    if (align >= 0 && align <= 8) {
        dx = align / 3 == 0 ? 0.0f : align / 3 == 1 ? -W / 2.0f : -W;
        dy = align % 3 == 0 ? 0.0f : align % 3 == 1 ? ch / 2.0f : ch;
    }
    const int32_t zeroMode = p.s32(kZERO_MODE);
    const int32_t shadowMode = p.s32(kSHADOW_MODE);
    const uint16_t base = envSortGroup();
    _sSceneManager* scene = envScene();
    OvTexture* resource = leafTexture();
    _sSerial::_sTexture* texture =
        resource ? resource->GetSurface(_pLeafStatus ? _pLeafStatus->textureSurface : 0) : nullptr;
    const OvColorReal& leaf = leafColor();
    const float shadowFactor[4] = {p.f32(kSHADOW_RED), p.f32(kSHADOW_GREEN), p.f32(kSHADOW_BLUE),
                                   p.f32(kSHADOW_ALPHA)};
    const float shadowX = p.f32(kSHADOW_X), shadowY = p.f32(kSHADOW_Y);
    // The leaf's matrix in columns: every quad's corners go through it four lanes at a time, in
    // the operations and order of _sMatrix34::transformPoint.
    const vlmquad::Columns origin = vlmquad::columns(to34(matrix));
    float x = 0.0f;
    for (uint32_t j = 0; j < n; ++j) {
        const uint32_t* d = digit(j);
        if (!d)
            continue;
        // Leaves the coordinates in u0 to v1, where the quad lambda below picks them up.
        calcUVAt(j, cells[j], cw, ch);
        // Skipping before x advances closes the gap, skipping after it leaves a blank. With cells
        // 10 wide, spacing 2 and one leading zero, the next digit starts at 2 in mode 2 and at 14
        // in mode 1.
        if (!significant[j] && zeroMode == 2)
            continue;
        const float xj = x + VlmWordFloat(d, kD_SPACING);
        x = xj + cw;
        if (!significant[j] && zeroMode == 1)
            continue;
        const float ox = xj + dx, oy = -ch - VlmWordFloat(d, kD_Y_OFFSET) + dy;
        // Moves the origin by ox and oy along the leaf's own x and y axes, so the row follows the
        // leaf's rotation and scale.
        vlmquad::Columns m = origin;
        m.c[3] = _mm_add_ps(origin.c[3], _mm_add_ps(_mm_mul_ps(_mm_set1_ps(ox), origin.c[0]),
                                                    _mm_mul_ps(_mm_set1_ps(oy), origin.c[1])));
        const uint8_t bytes[4] = {unitByte(leaf.r * VlmWordFloat(d, kD_RED)),
                                  unitByte(leaf.g * VlmWordFloat(d, kD_GREEN)),
                                  unitByte(leaf.b * VlmWordFloat(d, kD_BLUE)),
                                  unitByte(leaf.a * VlmWordFloat(d, kD_ALPHA))};
        // The scale grows the quad from its lower left corner; the advance in x keeps using the
        // unscaled cell width.
        const float qw = cw * VlmWordFloat(d, kD_SCALE_X), qh = ch * VlmWordFloat(d, kD_SCALE_Y);
        uint32_t group;
        bool shadow;
        if (_extended) {
            group = base + 1u;
            shadow = shadowMode != 0;
        } else {
            // Plain digits get separate groups above base. With three positions they are base + 4,
            // + 3, + 2 from left to right, or + 1, + 2, + 3 in shadow mode 2, which draws no
            // shadow here.
            group = shadowMode == 2 ? base + j + 1u : base + n - j + 1u;
            shadow = shadowMode == 1;
        }
        auto quad = [&](cMomPrimitive* helper, const vlmquad::Columns& at,
                        _sSerial::_sColor8 colour, uint32_t sortGroup) {
            _sPrimitive* prim = helper->primitive;
            if (!prim
                || !prim->setupUncleared(cMomPrimitive::kTYPE_TRIANGLE_STRIP,
                                         cMomPrimitive::kFORMAT_PCT, 4))
                return;
            // (0, qh), (0, 0), (qw, qh), (qw, 0).
            __m128 corner[4];
            vlmquad::corners(at, 0.0f, qw, qh, 0.0f, 0.0f, colour.color, corner);
            auto* v = static_cast<vlmquad::VertexPCT*>(prim->pVertexList);
            vlmquad::store(v[0], corner[0], u0, v0);
            vlmquad::store(v[1], corner[1], u0, v1);
            vlmquad::store(v[2], corner[2], u1, v0);
            vlmquad::store(v[3], corner[3], u1, v1);
            prim->attribute.pTexture = texture;
            prim->attribute.isAlphaBlend = true;
            prim->attribute.usSortGroup = uint16_t(sortGroup);
            if (scene)
                scene->addPrimitive(prim);
            prim->terminate();
        };
        const _sSerial::_sColor8 colour(bytes[0], bytes[1], bytes[2], bytes[3]);
        quad(digitQuads[j], m, colour, group);
        if (shadow) {
            // Only x and y move: -0 added leaves every z as it stands.
            vlmquad::Columns s = m;
            s.c[3] = _mm_add_ps(m.c[3], _mm_setr_ps(shadowX, shadowY, -0.0f, -0.0f));
            // Scaled from the bytes already saturated: a channel of 1.5 is 255 first, and factor
            // 0.5 makes it 127, not 191.
            const _sSerial::_sColor8 dark(
                scaleByte(bytes[0], shadowFactor[0]), scaleByte(bytes[1], shadowFactor[1]),
                scaleByte(bytes[2], shadowFactor[2]), scaleByte(bytes[3], shadowFactor[3]));
            quad(shadowQuads[j], s, dark, base);
        }
    }
}
