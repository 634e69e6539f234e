/*
 * Shows a cut's voice captions two lines at a time near the bottom of the window. setCaption
 * splits a caption into pages that point into its text, and each draw asks advance for the page to
 * show, then puts its lines through the outline font. The frame countdown runs even when the font
 * slot is not set up, because only drawOlfFont checks for it. initOlfFont has to run first, as it
 * sets the line positions and makes the text object.
 */
#include "media/cutscene/cDemoCaptionPlayer.h"

#include "engine/scene/math/sColor8.h"
#include "engine/scene/scene/sSceneManager.h"
#include "engine/system/sSystem.h"
#include "media/cutscene/cDemoDatabase.h"
#include "media/cutscene/cDemoResource.h"
#include "text/sOlfFont.h"
#include "text/sOlfFontManager.h"

float cDemoCaptionPlayer::xTxt = 0.0f;
float cDemoCaptionPlayer::yTxt[2] = {0.0f, 0.0f};

namespace {

// The printable ASCII glyphs rendered ahead, the underscore and the hyphen-minus in each
// other's place.
constexpr char kASCII[] = " !\"#$%&'()*+,_./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^-`"
                          "abcdefghijklmnopqrstuvwxyz{|}~";
static_assert(sizeof kASCII == 96, "95 characters and the terminator");

} // namespace

cDemoCaptionPlayer::cDemoCaptionPlayer() = default;
cDemoCaptionPlayer::~cDemoCaptionPlayer() = default;

void cDemoCaptionPlayer::initOlfFont(float windowW, float windowH, float trimLineWidth)
{
    xTxt = windowW / 2.0f;
    // Two lines of 22-pixel glyphs 16 apart, just above the lower bar.
    yTxt[0] = windowH - trimLineWidth - 64.0f - 4.0f;
    // With a 720-pixel window and an 80-pixel bar the lines start at 572 and 610; the second ends
    // at 632, 8 pixels above the bar.
    yTxt[1] = yTxt[0] + fontMargin + fontSize;
}

void cDemoCaptionPlayer::initOlfFont()
{
    initOlfFont(float(_sSystem::ulWindowSizeX), float(_sSystem::ulWindowSizeY),
                cDemoDatabase::trimLineWidth);
    if (text == nullptr)
        text = std::make_unique<_sOlfFont>(kFONT_SLOT);
    text->setAttribute(0x10003, unsigned(fontSize), unsigned(fontSize), 0, 0, -1, 2,
                       _sSerial::_sColor8::black);
    for (_sSerial::_sColor8& colour : text->aColor)
        colour = _sSerial::_sColor8::white;
    text->drawItem.pSceneManager = _sSceneManager::get(cDemoDatabase::kSCREEN_MANAGER);
    _sOlfFontManager* manager = _sOlfFontManager::_pInstance;
    if (manager != nullptr && manager->isSlotSetup(kFONT_SLOT)) {
        _sOlfFont::_nEncodingID = kENCODING_SJIS;
        text->cacheByString(kASCII, sizeof kASCII);
    }
}

const cDemoCaptionPlayer::PAGE* cDemoCaptionPlayer::draw(int32_t frame)
{
    const PAGE* page = advance(frame);
    if (page == nullptr)
        return nullptr;
    drawOlfFont(xTxt, yTxt[0], page->first);
    if (page->second != nullptr)
        drawOlfFont(xTxt, yTxt[1], page->second);
    return page;
}

void cDemoCaptionPlayer::drawOlfFont(float x, float y, const char* line)
{
    _sOlfFontManager* manager = _sOlfFontManager::_pInstance;
    if (text == nullptr || line == nullptr || manager == nullptr
        || !manager->isSlotSetup(kFONT_SLOT))
        return;
    // The layouts put their texts in encodings of their own: each put names its own.
    _sOlfFont::_nEncodingID = kENCODING_SJIS;
    long width = 0, height = 0, top = 0, left = 0;
    text->getBoundingInfoByString(line, width, height, top, left);
    const long windowW = long(_sSystem::ulWindowSizeX), windowH = long(_sSystem::ulWindowSizeY);
    text->mtxTransform = _sSerial::_sMatrix34::unit;
    // The origin is the window's centre, so half the window and half the line come off x: for x
    // 640, a 1280-pixel window and a 200-pixel line this gives -100, and the line spans -100 to
    // 100.
    text->mtxTransform.m[0][3] = x - float((width + windowW) / 2);
    text->mtxTransform.m[1][3] = float(windowH / 2) - y;
    text->fX = 0.0f;
    text->fY = 0.0f;
    for (_sSerial::_sColor8& colour : text->aColor)
        colour = _sSerial::_sColor8(255, 255, 255, opacity);
    text->putByString(line);
}

void cDemoCaptionPlayer::clear()
{
    for (PAGE& page : pages)
        page = PAGE();
    currentPage = 0;
    // The first draw at any frame above 0 therefore counts down at once, while one at frame 0
    // shows the page without counting.
    lastFrame = 0;
}

void cDemoCaptionPlayer::setCaption(const cDemoCaption* caption)
{
    clear();
    if (caption == nullptr || caption->text == nullptr || caption->lineCount <= 0)
        return;
    const int32_t lines = caption->lineCount;
    for (int32_t p = 0; p < kPAGES; ++p) {
        const int32_t line = 2 * p;
        if (line >= lines)
            break;
        PAGE& page = pages[p];
        page.first = caption->text + size_t(line) * cDemoCaptionResource::kLINE_BYTES;
        if (line + 1 < lines)
            page.second = caption->text + size_t(line + 1) * cDemoCaptionResource::kLINE_BYTES;
        // Lines past the eighth are never shown, so the fourth page then keeps 75 frames.
        const bool holdsLast = line + 2 >= lines;
        // Three lines give page 0 two lines for 75 frames and page 1 the third line for 150.
        page.framesLeft = holdsLast ? kLAST_PAGE_FRAMES : kPAGE_FRAMES;
    }
}

const cDemoCaptionPlayer::PAGE* cDemoCaptionPlayer::advance(int32_t frame)
{
    const PAGE* shown = nullptr;
    // Unused pages have framesLeft 0, so nothing shows once the last filled page has run out.
    if (currentPage < kPAGES && pages[currentPage].framesLeft > 0) {
        shown = &pages[currentPage];
        // A repeated or earlier frame does not count, and a jump ahead counts as one. shown was
        // taken before this, so a page is still returned on the call that uses up its last frame.
        if (frame > lastFrame && --pages[currentPage].framesLeft == 0)
            ++currentPage;
    }
    lastFrame = frame;
    return shown;
}
