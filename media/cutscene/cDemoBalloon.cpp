/*
 * Turns a cut's speech balloon record into columns of vertical text and animates it with an
 * optional pop-in and shaking. initialize checks the record once, then lays out the columns and
 * gives the characters their places; the later readers rely on those checks. place decides from
 * the current frame whether the balloon shows, where, and how many characters are out, and
 * drawText sends that many to the shared font. The record is kept by pointer, so its bytes must
 * stay put until terminate. A separate vibration shakes the whole screen through the renderer's
 * margin and offset.
 */
#include "media/cutscene/cDemoBalloon.h"

#include <algorithm>

#include "core/nuvoset/Platform.h"
#include "engine/scene/math/sVector2d.h"
#include "media/cutscene/DemoBlob.h"
#include "media/cutscene/cDemoDatabase.h"
#include "render/cRenderer.h"
#include "text/sFont.h"
#include "text/sFontManager.h"

namespace {

int32_t wordAt(const uint8_t* record, size_t offset)
{
    return record != nullptr ? int32_t(nuvo::loadLE<uint32_t>(record + offset)) : 0;
}

} // namespace

// ---- vibrations ----

int32_t cDemoVibration::getStartFrame() const
{
    return wordAt(record, 0);
}

int32_t cDemoVibration::getEndFrame() const
{
    // Without a record the range runs from 0 to -1, which contains no frame.
    return record != nullptr ? wordAt(record, 4) : -1;
}

// Amplitude 0.1 at aspect 2 gives 0.1 and 0.05; an aspect of 0 gives no vertical part instead of a
// division by zero.
void cDemoVibScreen::margin(float amp, float aspect, float* out2)
{
    out2[0] = amp;
    out2[1] = aspect != 0.0f ? amp / aspect : 0.0f;
}

void cDemoVibScreen::offset(float amp, float aspect, int32_t f, float* out2)
{
    margin(amp, aspect, out2);
    // The shift is as large as the margin and changes side with the frame's parity: positive on
    // odd frames, negative on even ones.
    const float sign = (f & 1) != 0 ? 1.0f : -1.0f;
    out2[0] *= sign;
    out2[1] *= sign;
}

int32_t cDemoVibScreen::update(int32_t f)
{
    // The amplitude restarts when f equals the start frame exactly. After that it is multiplied by
    // kDECAY once per call, whatever f is, until it no longer exceeds kFLOOR.
    if (f == getStartFrame())
        amplitude = kSTART;
    else if (amplitude > kFLOOR)
        amplitude *= kDECAY;
    float m[2], o[2];
    margin(amplitude, cDemoDatabase::screenAspectRatio, m);
    offset(amplitude, cDemoDatabase::screenAspectRatio, f, o);
    if (cRenderer* renderer = cRenderer::_pInstance) {
        renderer->setScreenMargin(_sSerial::_sVectorStruct2d{m[0], m[1]});
        renderer->setScreenOffset(_sSerial::_sVectorStruct2d{o[0], o[1]});
    }
    return 0;
}

// Direction signs for eight frames in turn. The second half swaps the middle pair of the first, so
// the pattern repeats after eight frames, not four.
const int8_t cDemoVibBalloon::vibTbl[8][2] = {{1, 1},  {1, -1}, {-1, 1}, {-1, -1},
                                              {1, 1},  {-1, 1}, {1, -1}, {-1, -1}};

bool cDemoVibBalloon::execute(int32_t f, float& dx, float& dy) const
{
    if (!isActive(f))
        return false;
    // The remainder of a negative frame is negative in C++, so 8 is added: frame -3 gives 5 and
    // frame 10 gives 2.
    const int32_t i = ((f % 8) + 8) % 8;
    dx = vibTbl[i][0];
    dy = vibTbl[i][1];
    return true;
}

// ---- balloon record ----

const float cDemoBalloon::sclTbl[5] = {1.0f, 1.1f, 1.0f, 0.95f, 1.0f};
// Indexed, like sclTbl, by the frames since the start: 0.6 on the first frame, 1 on the fifth.
const float cDemoBalloon::alphaTbl[5] = {0.6f, 0.7f, 0.8f, 0.9f, 1.0f};
// Optional source of glyph sizes. While it is null, or when it returns false, metrics falls back
// to a full square cell.
bool (*cDemoBalloon::glyphMetrics)(uint16_t, cDemoGlyphMetrics*) = nullptr;

int32_t cDemoBalloon::getStartFrame() const
{
    return wordAt(record, 0);
}

int32_t cDemoBalloon::getEndFrame() const
{
    return wordAt(record, 4);
}

bool cDemoBalloon::isMirrored() const
{
    return record != nullptr && (uint32_t(wordAt(record, 168)) & 1u) != 0;
}

int32_t cDemoBalloon::charCount() const
{
    return wordAt(record, 8);
}

int32_t cDemoBalloon::vibrationCount() const
{
    return wordAt(record, 160);
}

const char* cDemoBalloon::pictureName() const
{
    return record != nullptr ? reinterpret_cast<const char*>(record + 12) : "";
}

// The character readers check nothing: record must be set and c must lie in 0 to charCount() - 1.
uint16_t cDemoBalloon::charCode(int32_t c) const
{
    return nuvo::loadLE<uint16_t>(record + kFIXED_BYTES + size_t(c) * kCHAR_BYTES + 4);
}

uint16_t cDemoBalloon::charFlags(int32_t c) const
{
    return nuvo::loadLE<uint16_t>(record + kFIXED_BYTES + size_t(c) * kCHAR_BYTES + 6);
}

int32_t cDemoBalloon::charAppear(int32_t c) const
{
    return wordAt(record + kFIXED_BYTES + size_t(c) * kCHAR_BYTES, 0);
}

// Large wins when both size bits are set. The layout uses this one value for width and height
// alike.
float cDemoBalloon::scaleOf(uint16_t flags)
{
    if ((flags & kLARGE) != 0)
        return fontScaleLargeX;
    if ((flags & kSMALL) != 0)
        return fontScaleSmallX;
    return 1.0f;
}

cDemoGlyphMetrics cDemoBalloon::metrics(uint16_t code)
{
    cDemoGlyphMetrics m{};
    if (glyphMetrics != nullptr && glyphMetrics(code, &m))
        return m;
    const float cell = cDemoDatabase::maxGlyphWidth;
    return cDemoGlyphMetrics{cell, cell, 0.0f, 0.0f, cell};
}

bool cDemoBalloon::initialize(const uint8_t* balloon, size_t bytes)
{
    terminate();
    const DemoBlob b(balloon, bytes);
    uint32_t n = 0, m = 0;
    // Characters and then vibrations follow the fixed part back to back, so both counts must fit
    // the given bytes. The offset is widened to 64 bits so that a huge n cannot wrap it.
    if (!b.holds(0, 1, kFIXED_BYTES) || !b.u32(8, &n) || !b.u32(160, &m)
        || !b.holds(kFIXED_BYTES, n, kCHAR_BYTES)
        || !b.holds(kFIXED_BYTES + uint64_t(n) * kCHAR_BYTES, m, cDemoVibration::kRECORD_BYTES)
        || int32_t(n) < 0 || int32_t(m) < 0 || b.name(12, kNAME_BYTES) == nullptr) {
        nuvo::Platform::printf("[cDemoBalloon] balloon record of %zu bytes is damaged: not shown\n",
                               bytes);
        // The terminate above left record null, so place and drawText do nothing after a failure.
        return false;
    }
    // Set before the calls below, which read through it. Columns are laid out first because the
    // arrangement uses columnX.
    record = balloon;
    texture = cDemoDatabase::getBalloonTextureByName(pictureName());
    layOutColumns();
    createCharArrangement();
    frame = 0;
    frame2 = -1;
    const uint8_t* vib = record + kFIXED_BYTES + size_t(n) * kCHAR_BYTES;
    vibrations.resize(m);
    for (uint32_t v = 0; v < m; ++v)
        vibrations[v].initialize(vib + size_t(v) * cDemoVibration::kRECORD_BYTES);
    shaking = false;
    shakeCounter = 0;
    return true;
}

void cDemoBalloon::terminate()
{
    record = nullptr;
    texture = nullptr;
    frame = 0;
    frame2 = -1;
    for (cDemoVibBalloon& v : vibrations)
        v.terminate();
    vibrations.clear();
    chars.clear();
    columnCount = 0;
    shaking = false;
    shakeCounter = 0;
}

void cDemoBalloon::layOutColumns()
{
    // Column widths: the widest cell of each column, the new-column character that ends it
    // included; columns past the eighth are not laid out.
    float widths[kMAX_COLUMNS] = {};
    const int32_t n = charCount();
    const float cell = cDemoDatabase::maxGlyphWidth;
    int32_t c = 0;
    for (int32_t i = 0; i < n && c < kMAX_COLUMNS; ++i) {
        widths[c] = std::max(widths[c], cell * scaleOf(charFlags(i)));
        // The last character closes its column too; one shared test makes a trailing new-column
        // character count once.
        if (charCode(i) == kNEW_COLUMN || i == n - 1)
            ++c;
    }
    columnCount = c;
    for (int32_t k = 0; k < columnCount; ++k) {
        // Centres run from right to left: two widths of 20 with a margin of 4 give -10 and -34.
        columnX[k] = k == 0 ? -widths[0] / 2.0f
                            : columnX[k - 1] - widths[k - 1] / 2.0f - widths[k] / 2.0f - lineMargin;
    }
}

void cDemoBalloon::createCharArrangement()
{
    const int32_t n = charCount();
    chars.assign(size_t(n), CHARINFO());
    const float cell = cDemoDatabase::maxGlyphWidth;
    int32_t column = 0;
    float colX = columnCount > 0 ? columnX[0] : 0.0f;
    for (int32_t i = 0; i < n; ++i) {
        const uint16_t code = charCode(i);
        const uint16_t flags = charFlags(i);
        const float s = scaleOf(flags);
        CHARINFO& ci = chars[size_t(i)];
        if (code == kNEW_COLUMN) {
            ++column;
            // Text past the eighth column is outside a balloon: it stays unscaled, unseen.
            colX = column < columnCount ? columnX[column] - 2.0f : colX;
            continue;
        }
        if (column >= kMAX_COLUMNS)
            continue;
        const cDemoGlyphMetrics g = metrics(code);
        const float h = g.h * s, oy = g.oy * s;
        // The left edge of a cell centred on the column.
        const float plainX = colX - 0.5f * cell * s;
        if ((flags & kPLAIN) != 0) {
            // The step down is the height plus twice the vertical offset and a small gap: h = 20
            // and oy = 2 give 24.2. Unlike in the last branch, a space keeps its full step here.
            ci = CHARINFO{plainX, 2.0f * (h / 2.0f + oy) + 0.2f, s, s, 0};
        } else if ((flags & kGROUP_START) != 0) {
            // Characters set side by side across the column, squeezed into one cell when wider.
            int32_t last = i;
            while (last + 1 < n && (charFlags(last + 1) & kGROUP_MORE) != 0)
                ++last;
            float width = 0.0f;
            for (int32_t k = i; k <= last; ++k)
                width += scaleOf(charFlags(k)) * metrics(charCode(k)).w;
            const float cellW = cell * s;
            // At scale 1, a cell of 20 and two glyphs 15 wide give r = 20 / 30, so each shrinks to
            // 10. A narrower row gives r above 1 and is centred at its natural width instead.
            float r = width > 0.0f ? cellW / width : 1.0f;
            float x = 0.0f;
            if (r > 1.0f) {
                x = colX - width / 2.0f;
                r = 1.0f;
            } else {
                x = colX - cellW / 2.0f;
            }
            float advance = 0.0f;
            uint8_t dot = 0;
            for (int32_t k = i; k <= last; ++k) {
                const cDemoGlyphMetrics gk = metrics(charCode(k));
                const float sx = r * s;
                // The advance stays 0 so that the row's members share one pen height in drawText.
                chars[size_t(k)] = CHARINFO{x - gk.ox * sx, 0.0f, sx, s, 0};
                x += gk.w * sx;
                advance = std::max(advance, sx > 0.0f ? gk.advance * s * s / sx : 0.0f);
                dot |= (charFlags(k) & kDOT) != 0 ? 1 : 0;
            }
            // The last member alone moves the pen down, and it carries one dot for the whole row.
            chars[size_t(last)].advance = advance;
            chars[size_t(last)].dot = dot;
            // The loop's own ++i then leaves the row. The continue also skips the dot assignment
            // at the bottom, which would mark the first member.
            i = last;
            continue;
        } else if ((flags & kLEADER_START) != 0) {
            int32_t last = i;
            // Also stops at the last character, so a run without an end flag stays inside the
            // array.
            while (last < n - 1 && (charFlags(last) & kLEADER_END) == 0)
                ++last;
            for (int32_t k = i; k <= last; ++k) {
                const float sk = scaleOf(charFlags(k));
                const cDemoGlyphMetrics gk = metrics(charCode(k));
                // Steps by the advance less the height: 22 and 20 at scale 1 move the pen by 2.
                chars[size_t(k)] = CHARINFO{colX - 0.5f * cell * sk, gk.advance * sk - gk.h * sk,
                                            sk, sk, uint8_t((charFlags(k) & kDOT) != 0 ? 1 : 0)};
            }
            i = last;
            continue;
        } else if ((flags & kTIGHT) != 0) {
            // h = 20 and oy = 2 give 21 here, against 24.2 for ordinary text.
            ci = CHARINFO{plainX, oy + h - 1.0f, s, s, 0};
        } else {
            float advance = 2.0f * (h / 2.0f + oy) + 0.2f;
            // The full-width and the ordinary space take three tenths of the step.
            if (code == 0x3000 || code == 0x0020)
                advance *= 0.3f;
            ci = CHARINFO{plainX, advance, s, s, 0};
        }
        ci.dot = (flags & kDOT) != 0 ? 1 : 0;
    }
}

// Advances the shake state, so a second call for the same frame can use up a jolt. When it returns
// false, out is untouched.
bool cDemoBalloon::place(PLACEMENT* out)
{
    if (record == nullptr || frame < getStartFrame() || frame > getEndFrame())
        return false;
    const int64_t d = int64_t(frame) - getStartFrame();
    out->scale = 1.0f;
    out->alpha = 1.0f;
    // The frame test above keeps d from being negative, so d < 5 bounds both tables.
    if (wordAt(record, 164) == 1 && d < 5) {
        out->scale = sclTbl[d];
        out->alpha = alphaTbl[d];
    }
    float x = 0.0f, y = 0.0f;
    // Copied as bytes because the record need not be aligned for floats.
    std::memcpy(&x, record + 76, 4);
    std::memcpy(&y, record + 80, 4);
    bool active = false;
    for (const cDemoVibBalloon& v : vibrations) {
        float dx = 0.0f, dy = 0.0f;
        if (!v.execute(frame, dx, dy))
            continue;
        // A new shake jolts 12 pixels on its first two draws, then trembles by 2.
        float amplitude = kSHAKE_ON;
        if (!shaking) {
            amplitude = kSHAKE_FIRST;
            shakeCounter = 1;
        } else if (shakeCounter > 0) {
            amplitude = kSHAKE_FIRST;
            --shakeCounter;
        }
        x += amplitude * dx;
        y += amplitude * dy;
        active = true;
        break;
    }
    // Cleared once no vibration is active, so the next one jolts anew; one that follows without a
    // gap continues the running shake.
    shaking = active;
    out->x = x;
    out->y = y;
    int32_t shown = 0;
    const int32_t n = charCount();
    // Stops at the first character not yet due: appear frames 0, 3, 9, 5 at frame 6 show two, as
    // the fourth waits behind the third.
    while (shown < n && charAppear(shown) <= frame)
        ++shown;
    out->chars = shown;
    return true;
}

// Of the placement just the character count is read; the position is the record's balloon origin
// plus its text offset.
void cDemoBalloon::drawText(const PLACEMENT& at)
{
    _sFont* font = cDemoDatabase::font;
    if (record == nullptr || font == nullptr || font->pFontManager == nullptr || at.chars <= 0)
        return;
    _sFontManager& manager = *font->pFontManager;
    float originX = 0.0f, originY = 0.0f, textX = 0.0f, textY = 0.0f;
    std::memcpy(&originX, record + 76, 4);
    std::memcpy(&originY, record + 80, 4);
    std::memcpy(&textX, record + 84, 4);
    std::memcpy(&textY, record + 88, 4);
    originX += textX;
    originY += textY;
    float penY = originY;
    const int32_t shown = std::min<int32_t>(at.chars, int32_t(chars.size()));
    for (int32_t i = 0; i < shown; ++i) {
        const uint16_t code = charCode(i);
        const CHARINFO& ci = chars[size_t(i)];
        if (code == kNEW_COLUMN) {
            // ci.x already holds the column, so a new one just needs the pen back at the top.
            penY = originY;
            continue;
        }
        // Characters past the eighth column have no place (scale 0): skipped.
        if (ci.scaleX > 0.0f && ci.scaleY > 0.0f) {
            font->fScaleX = ci.scaleX;
            font->fScaleY = ci.scaleY;
            font->fX = originX + ci.x;
            font->fY = penY;
            font->registerCharacter(code);
            ++manager.ulStringUsed;
            if (ci.dot != 0) {
                // The emphasis dot beside the character, at its height's scale.
                font->fScaleX = font->fScaleY = ci.scaleY;
                _sSerial::_sVector2d offset(0.0f, 0.0f), size(0.0f, 0.0f);
                font->getCharLocateInfo(kDOT_CODE, offset, size);
                font->fX = originX + ci.x + (size.y / 2.0f - offset.x) + 4.0f * ci.scaleY;
                // Centred on half the character's step: pen 100, advance 24, size.x 6 and offset.y
                // 1 give 108.
                font->fY = penY + ci.advance / 2.0f - (size.x / 2.0f + offset.y);
                font->registerCharacter(kDOT_CODE);
                ++manager.ulStringUsed;
            }
        }
        penY += ci.advance;
    }
    // The font is shared, so its scale goes back to 1 for whoever draws next.
    font->fScaleX = font->fScaleY = 1.0f;
}
