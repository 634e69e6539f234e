/*
 * Plays the end roll in three stages: the title with a red diamond, the scrolling rows of text,
 * then the logo. Each tick stores the time, lets the current stage add new tasks when they fall
 * due, and then ticks the task list. The tasks move, fade and remove themselves, reading the time
 * from the player and borrowing its textures and rows. One of the initialize() overloads must
 * therefore run before ticking, and the tasks must go before the data they point to.
 */
#include "seq/story/cEndRollPlayer.h"

#include <algorithm>
#include <cmath>

#include "app/base/cFileUtil.h"
#include "app/cPrimitive.h"
#include "engine/database/common/sSceneDatabase.h"
#include "engine/database/opengl/sTexture.h"
#include "engine/scene/math/sColor8.h"
#include "engine/scene/math/sRandom.h"
#include "engine/scene/scene/sAttribute.h"
#include "engine/scene/scene/sSceneManager.h"
#include "engine/system/sSystem.h"

namespace {

constexpr uint32_t kROLL_SCREEN = 4;

// The roll's layout as segments: a run of bands of one texture, or blank rows.
struct sSegment
{
    int32_t slot; // -1: blank rows
    int32_t first, last;
    bool header;
};

// Band numbers are inclusive, so {1, 3, 20} makes 18 rows and {-1, 0, 2} makes three blank ones.
// The list expands to 162 rows, and blkTbl refers to them by number: adding or removing a band
// shifts all later rows, and the block limits have to follow.
const sSegment kSEGMENTS[] = {
    // rows 0-27
    {1, 0, 0, true}, {-1, 0, 2, false}, {1, 1, 1, false}, {-1, 0, 2, false}, {1, 2, 2, true},
    {-1, 0, 0, false}, {1, 3, 20, false},
    // rows 28-55
    {2, 0, 5, false}, {-1, 0, 2, false}, {2, 6, 6, true}, {-1, 0, 0, false}, {2, 7, 13, false},
    {-1, 0, 2, false}, {2, 14, 20, false},
    // rows 56-121
    {3, 0, 20, false}, {4, 0, 20, false}, {5, 0, 19, false}, {-1, 0, 2, false}, {5, 20, 20, false},
    // rows 122-161
    {6, 0, 3, false}, {-1, 0, 2, false}, {6, 4, 8, false}, {-1, 0, 2, false}, {6, 9, 11, false},
    {-1, 0, 2, false}, {6, 12, 12, false}, {-1, 0, 0, false}, {6, 13, 13, false}, {-1, 0, 2, false},
    {6, 14, 16, false}, {-1, 0, 2, false}, {6, 17, 17, false}, {-1, 0, 0, false}, {6, 18, 18, false},
    {-1, 0, 2, false}, {6, 19, 19, false},
};

std::vector<cEndRollPlayer::sTexInfo> buildTexInfo()
{
    std::vector<cEndRollPlayer::sTexInfo> out;
    for (const sSegment& s : kSEGMENTS)
        for (int32_t b = s.first; b <= s.last; ++b)
            out.push_back({s.slot, s.slot < 0 ? 0 : b,
                           s.header ? cEndRollPlayer::HEADERCOL : cEndRollPlayer::WHITECYAN});
    return out;
}

_sSceneManager* rollScreen()
{
    return _sSceneManager::get(kROLL_SCREEN);
}

void windowSize(float& w, float& h)
{
    // A window size of 0 falls back to 1360 by 768, so the title can still be centred.
    w = float(_sSystem::ulWindowSizeX ? _sSystem::ulWindowSizeX : 1360);
    h = float(_sSystem::ulWindowSizeY ? _sSystem::ulWindowSizeY : 768);
}

int32_t flicker()
{
    // Gives 180 to 253, picked anew on each call, which makes the text shimmer.
    return int32_t(_sRandom::getRandMT_U32() % 74u) + 180;
}

uint8_t alphaByte(float a)
{
    // Fading tasks let their alpha drop below 0 on the tick they ask to be deleted, and converting
    // a negative float to uint8_t is undefined, so the clamp has to come before the cast.
    return uint8_t(std::clamp(a, 0.0f, 254.0f));
}

_sSerial::_sColor8 colourOf(uint32_t rgb, float alpha)
{
    // The alpha goes into the top byte: 0xFF0000 at alpha 254 becomes 0xFEFF0000.
    return _sSerial::_sColor8((rgb & 0xFFFFFFu) | uint32_t(alphaByte(alpha)) << 24);
}

// A textured quad of window pixels as a strip: top left, top right, bottom left, bottom right.
void texturedQuad(_sSerial::_sTexture* texture, float x, float y, float w, float h, float u0,
                  float v0, float u1, float v1, _sSerial::_sColor8 colour, uint32_t blend,
                  uint16_t group)
{
    _sSceneManager* screen = rollScreen();
    if (!screen || !texture)
        return;
    cPrimitive::begin(cPrimitive::kPRIMITIVE_TEXTURED_2D);
    cPrimitive::setSortGroup(group);
    cPrimitive::enableAlphaBlend(true);
    cPrimitive::setBlendMode(_sAttribute::BlendModeType(blend));
    cPrimitive::setColor(colour);
    cPrimitive::setTexture(texture);
    cPrimitive::setVertex(x, y, 0.5f, u0, v0);
    cPrimitive::setVertex(x + w, y, 0.5f, u1, v0);
    cPrimitive::setVertex(x, y + h, 0.5f, u0, v1);
    cPrimitive::setVertex(x + w, y + h, 0.5f, u1, v1);
    cPrimitive::end(screen);
}

float texWidth(const _sSerial::_sTexture* t)
{
    return t ? float(t->width) : 0.0f;
}

float texHeight(const _sSerial::_sTexture* t)
{
    return t ? float(t->height) : 0.0f;
}

} // namespace

// Blocks 1 and 2 cover the same rows at two x positions, forming two columns; their modes 1 and 2
// decide in keeps() which column takes a row. Together the blocks cover rows 0 to 161 without a
// gap.
const cEndRollPlayer::sBlock cEndRollPlayer::blkTbl[kBLOCKS] = {
    {7000, 0, 48, 128.0f, 0},
    {26600, 49, 120, 128.0f, 1},
    {26600, 49, 120, 368.0f, 2},
    {42200, 121, 161, 128.0f, 0},
};

const std::vector<cEndRollPlayer::sTexInfo>& cEndRollPlayer::texInfoTbl()
{
    // Built on the first call and then shared by all players, so it must stay unchanged.
    static const std::vector<sTexInfo> table = buildTexInfo();
    return table;
}

bool cEndRollPlayer::keeps(int block, int32_t row)
{
    const sBlock& b = blkTbl[block];
    if (row < b.first || row > b.last)
        return false;
    const int32_t k = row - b.first;
    // Parity counts from the block's first row, not from row 0: in rows 49 to 120, mode 1 keeps
    // 49, 51 and so on, and mode 2 keeps 50, 52 up to 120.
    return b.mode == 0 || (b.mode == 1 && k % 2 == 0) || (b.mode == 2 && k % 2 == 1);
}

cEndRollPlayer::~cEndRollPlayer()
{
    terminate();
}

void cEndRollPlayer::initialize(bool english)
{
    // The database before goes first, so that a load of the same file never meets it.
    terminate();
    initialize(cFileUtil::createSceneDatabaseFromFile(efoName), english);
}

void cEndRollPlayer::initialize(_sSerial::_sSceneDatabase* loaded, bool english)
{
    // The player takes ownership of loaded and destroys it in terminate(). The database already
    // held must not be passed in again, since this call destroys it first.
    terminate();
    database = loaded;
    _sSerial::_sTexture* textures[kSLOTS] = {};
    // If the load gave null, all slots stay null: the stages still run on time, but the textured
    // tasks draw nothing.
    if (database) {
        const int32_t count = database->getTextureNumber();
        auto at = [&](int32_t i) { return i < count ? database->getTexture(i) : nullptr; };
        for (int i = 0; i < 7; ++i)
            textures[i] = at(i);
        // The last slot is the logo, the one texture that depends on the language.
        textures[7] = at(english ? 8 : 7);
    }
    initialize(textures);
}

// These textures are only borrowed; terminate() clears the pointers without destroying what they
// point to. This overload does not call terminate() itself.
void cEndRollPlayer::initialize(_sSerial::_sTexture* const textures[kSLOTS])
{
    tasks.initialize();
    for (int i = 0; i < kSLOTS; ++i)
        slots[i] = textures[i];
    // Reads the slots, so it has to follow the loop that fills them.
    prepareRows();
    state = STATE_TITLE;
    // Starting below 0 makes a first tick at time 0 count as crossing zero, which is what adds the
    // title.
    previous = -1;
    rowsAdded = 0;
    logoAdded = false;
}

void cEndRollPlayer::prepareRows()
{
    // Running row tasks hold pointers into this vector, so it may be resized only when none are
    // left.
    rows.assign(kROWS, sRow{});
    const std::vector<sTexInfo>& info = texInfoTbl();
    for (int i = 0; i < kROWS && i < int(info.size()); ++i) {
        sRow& r = rows[size_t(i)];
        r.colour = info[size_t(i)].colour;
        const int32_t slot = info[size_t(i)].slot;
        _sSerial::_sTexture* t = slot >= 0 && slot < kSLOTS ? slots[slot] : nullptr;
        // A texture 0 high has no bands to cut.
        if (!t || t->height == 0)
            continue;
        const float h = float(t->height);
        r.texture = t;
        r.topV = float(info[size_t(i)].band * rowHeight) / h;
        // Stops one pixel short of the next band, so that the next line of text does not bleed in.
        // If rowHeight were 24, band 2 would run from 48 to 71.
        r.bottomV = float(info[size_t(i)].band * rowHeight + rowHeight - 1) / h;
        r.width = float(t->width);
    }
}

void cEndRollPlayer::tick(long t)
{
    // Set before anything else, because new tasks copy this time in their constructors and running
    // ones read it in onTick().
    now = int32_t(t);
    if (state == STATE_TITLE)
        tickTitle(now, previous);
    else if (state == STATE_ROWS)
        tickEndRoll(now, previous);
    tasks.tick();
    previous = now;
}

void cEndRollPlayer::tickTitle(int32_t t, int32_t before)
{
    // True only on the tick that crosses zero, so both tasks are added once.
    if (t >= 0 && before < 0) {
        tasks.addTail(new end_roll::cTitleTex(this, slots[0]));
        tasks.addTail(new end_roll::cRedDiamond);
    }
    if (t > 0)
        state = STATE_ROWS;
}

void cEndRollPlayer::tickEndRoll(int32_t t, int32_t before)
{
    for (int b = 0; b < kBLOCKS; ++b) {
        // Counts only the rows this block keeps, so rows left to the other column take up no time.
        // Row 53 is the third kept by block 1 and gets k = 2.
        int32_t k = 0;
        for (int32_t row = blkTbl[b].first; row <= blkTbl[b].last; ++row) {
            if (!keeps(b, row))
                continue;
            const int32_t due = dueTime(b, k++);
            // The window excludes the previous time and includes the current one, so consecutive
            // ticks add a row once, and a long tick adds every row that fell due within it. Blank
            // rows become tasks too and count in rowsAdded.
            if (before < due && t >= due) {
                // The motion starts exactly at its due time, however late the tick.
                tasks.addTail(new end_roll::cRollTex(this, &rows[size_t(row)], blkTbl[b].x, due));
                ++rowsAdded;
            }
        }
    }
    if (t > kLOGO_AFTER) {
        // The logo starts at the current time, not at kLOGO_AFTER, so a late tick delays its
        // motion but does not cut it short.
        tasks.addTail(new end_roll::cLogoTex(this, slots[7], t));
        logoAdded = true;
        state = STATE_DONE;
    }
}

void cEndRollPlayer::terminate()
{
    // The tasks hold raw pointers to the textures and rows released below, so they have to go
    // first.
    tasks.terminate();
    if (database) {
        database->destroy();
        database = nullptr;
    }
    for (auto*& s : slots)
        s = nullptr;
    rows.clear();
}

namespace end_roll {

cRollBase::cRollBase(cEndRollPlayer* player, float fromX, float fromY, float toX, float toY,
                     int32_t start, int32_t end)
    : owner(player), x0(fromX), y0(fromY), x1(toX), y1(toY), startTime(start), endTime(end),
      lastTick(player->now), x(fromX), y(fromY)
{}

void cRollBase::onTick()
{
    const int32_t now = owner->now;
    const float span = float(endTime - startTime);
    // The fraction is not held at 1: past endTime the motion would carry on, so each derived task
    // deals with its own end. From 7000 to 17000, time 9500 gives 0.25. A zero span counts as
    // finished, which avoids dividing by zero.
    const float f = span != 0.0f ? float(now - startTime) / span : 1.0f;
    x = x0 + (x1 - x0) * f;
    y = y0 + (y1 - y0) * f;
    // Runs after the position is set, so that it can override x and y, and before lastTick moves
    // on, so that it can still measure the time since the last tick.
    doTick(now);
    lastTick = now;
}

cRollTex::cRollTex(cEndRollPlayer* player, const cEndRollPlayer::sRow* r, float px, int32_t start)
    : cRollBase(player, px, cEndRollPlayer::kROW_START_Y, px, cEndRollPlayer::kROW_END_Y, start,
                start + cEndRollPlayer::itemLife),
      row(r)
{}

// Phase 0 flickers while two echoes drift apart and fade, phase 1 only flickers, and phase 2 fades
// the row out during its last second. Past endTime the row is removed whatever its phase.
void cRollTex::doTick(int32_t now)
{
    const float dt = float(now - lastTick) / 1000.0f;
    if (now > endTime) {
        requestDelete();
        return;
    }
    switch (phase) {
    case 0:
        alpha = flicker();
        // Falls by 6 per tick however long the tick was, while the spread grows by elapsed time,
        // so the tick rate decides how far the echoes get.
        echoAlpha -= 6.0f;
        spread += 18.0f * dt;
        if (echoAlpha < 0.0f)
            phase = 1;
        break;
    case 1:
        alpha = flicker();
        if (endTime - now < 1000) {
            alpha = 254;
            fade = 254.0f;
            phase = 2;
        }
        break;
    default:
        // Kept as a float because a 16 ms tick takes off 3.84, and the integer alpha would lose
        // the fraction each time.
        fade -= 240.0f * dt;
        alpha = int32_t(fade);
        if (fade < 0.0f)
            requestDelete();
        break;
    }
}

void cRollTex::onDraw()
{
    if (!row || !row->texture)
        return;
    const float a = float(alpha);
    texturedQuad(row->texture, x, y, row->width, row->height, 0.0f, row->topV, 1.0f, row->bottomV,
                 colourOf(row->colour, a), _sAttribute::kBLEND_ALPHA, 512);
    // A second, additive copy one pixel lower brightens and thickens the letters.
    texturedQuad(row->texture, x, y + 1.0f, row->width, row->height, 0.0f, row->topV, 1.0f,
                 row->bottomV, colourOf(row->colour, a), _sAttribute::kBLEND_ADD, 513);
    if (echoAlpha >= 1.0f) {
        texturedQuad(row->texture, x - spread, y + spread, row->width, row->height, 0.0f, row->topV,
                     1.0f, row->bottomV, colourOf(row->colour, echoAlpha), _sAttribute::kBLEND_ADD,
                     514);
        texturedQuad(row->texture, x + spread, y - spread, row->width, row->height, 0.0f, row->topV,
                     1.0f, row->bottomV, colourOf(row->colour, echoAlpha), _sAttribute::kBLEND_ADD,
                     515);
    }
}

cLogoTex::cLogoTex(cEndRollPlayer* player, _sSerial::_sTexture* logo, int32_t start)
    : cRollBase(player, 128.0f, cEndRollPlayer::kROW_START_Y, 128.0f, 297.0f, start,
                start + cEndRollPlayer::kLOGO_MOVE_MS),
      texture(logo)
{}

void cLogoTex::doTick(int32_t now)
{
    if (phase == 0 && now > endTime)
        phase = 1;
    if (phase >= 1) {
        // Held at its end point.
        x = x1;
        y = y1;
    }
    // The logo holds for a second after arriving, then loses 4 alpha per tick from 254: the 64th
    // step reaches -2 and removes it.
    if (phase == 1 && now - endTime > 1000) {
        alpha = 254;
        phase = 2;
    } else if (phase == 2) {
        alpha -= 4;
        if (alpha < 0)
            requestDelete();
    }
}

void cLogoTex::onDraw()
{
    if (!texture)
        return;
    const float w = texWidth(texture), h = texHeight(texture);
    if (w <= 0.0f || h <= 0.0f)
        return;
    // Clipped to x 64..1296, y 120..648, the texture coordinates cut to match.
    const float cx0 = std::max(x, 64.0f), cy0 = std::max(y, 120.0f);
    // With the logo at y 600 and 100 high, the bottom is cut at 648 and the lower texture
    // coordinate becomes 48 / 100 = 0.48, so the picture is cropped, not squashed.
    const float cx1 = std::min(x + w, 1296.0f), cy1 = std::min(y + h, 648.0f);
    // Wholly outside the clip area the size would be zero or negative.
    if (cx1 <= cx0 || cy1 <= cy0)
        return;
    texturedQuad(texture, cx0, cy0, cx1 - cx0, cy1 - cy0, (cx0 - x) / w, (cy0 - y) / h,
                 (cx1 - x) / w, (cy1 - y) / h, colourOf(0xFFFFFF, float(alpha)),
                 _sAttribute::kBLEND_ALPHA, 512);
}

cTitleTex::cTitleTex(cEndRollPlayer* player, _sSerial::_sTexture* title)
    : owner(player), texture(title), created(player->now), lastTick(player->now)
{
    float ww = 0.0f, wh = 0.0f;
    windowSize(ww, wh);
    width = texWidth(title);
    height = texHeight(title);
    // Centred once, at creation; a later change of window size does not move the title.
    left = (ww - width) / 2.0f;
    top = (wh - height) / 2.0f;
}

void cTitleTex::onTick()
{
    const int32_t now = owner->now;
    const float dt = float(now - lastTick) / 1000.0f;
    lastTick = now;
    if (phase == 0) {
        alpha = flicker();
        spread += 30.0f * dt;
        echoAlpha -= 360.0f * dt;
        if (now - created > 6000) {
            alpha = 254;
            phase = 1;
        }
        return;
    }
    // After six seconds of flicker, 8 comes off per tick: from 254 the 32nd step gives -2 and ends
    // the title.
    alpha -= 8;
    if (alpha < 0)
        requestDelete();
}

void cTitleTex::onDraw()
{
    if (!texture)
        return;
    const auto colour = colourOf(cEndRollPlayer::WHITECYAN, float(alpha));
    texturedQuad(texture, left, top, width, height, 0.0f, 0.0f, 1.0f, 1.0f, colour,
                 _sAttribute::kBLEND_ALPHA, 512);
    if (echoAlpha > 0.0f) {
        const auto echo = colourOf(cEndRollPlayer::WHITECYAN, std::min(echoAlpha, 254.0f));
        texturedQuad(texture, left + spread, top - spread, width, height, 0.0f, 0.0f, 1.0f, 1.0f,
                     echo, _sAttribute::kBLEND_ADD, 514);
        texturedQuad(texture, left - spread, top + spread, width, height, 0.0f, 0.0f, 1.0f, 1.0f,
                     echo, _sAttribute::kBLEND_ADD, 515);
    }
}

void cRedDiamond::onTick()
{
    angle += kTURN;
    // Closes 12% of the remaining gap per tick, fast at first and then slower: a gap of 100
    // becomes 88, then 77.44. It does not pass the target.
    size += (kTARGET - size) * 0.12f;
    alpha -= 10;
    if (alpha < 0)
        requestDelete();
}

void cRedDiamond::onDraw()
{
    _sSceneManager* screen = rollScreen();
    if (!screen)
        return;
    const float c = std::cos(angle), s = std::sin(angle);
    // The corners run right, bottom, top, left, the zigzag of a triangle strip; going round the
    // outline instead would change which triangles a strip forms.
    const float points[4][2] = {{size, 0.0f}, {0.0f, size}, {0.0f, -size}, {-size, 0.0f}};
    cPrimitive::begin(cPrimitive::kPRIMITIVE_POLYGON_2D);
    cPrimitive::setSortGroup(512);
    cPrimitive::enableAlphaBlend(true);
    cPrimitive::setBlendMode(_sAttribute::kBLEND_ALPHA);
    cPrimitive::setColor(colourOf(0xFF0000, float(alpha)));
    for (const auto& p : points)
        cPrimitive::setVertex(kCENTRE_X + p[0] * c - p[1] * s, kCENTRE_Y + p[0] * s + p[1] * c, 0.5f);
    cPrimitive::end(screen);
}

} // namespace end_roll
