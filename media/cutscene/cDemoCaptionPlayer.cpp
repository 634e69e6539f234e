#include "media/cutscene/cDemoCaptionPlayer.h"

#include "media/cutscene/cDemoResource.h"

float cDemoCaptionPlayer::xTxt = 0.0f;
float cDemoCaptionPlayer::yTxt[2] = {0.0f, 0.0f};

void cDemoCaptionPlayer::initOlfFont(float windowW, float windowH, float trimLineWidth)
{
    xTxt = windowW / 2.0f;
    // Two lines of 22-pixel glyphs 16 apart, just above the lower bar.
    yTxt[0] = windowH - trimLineWidth - 64.0f - 4.0f;
    yTxt[1] = yTxt[0] + fontMargin + fontSize;
}

void cDemoCaptionPlayer::clear()
{
    for (PAGE& page : pages)
        page = PAGE();
    currentPage = 0;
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
        page.framesLeft = holdsLast ? kLAST_PAGE_FRAMES : kPAGE_FRAMES;
    }
}

const cDemoCaptionPlayer::PAGE* cDemoCaptionPlayer::advance(int32_t frame)
{
    const PAGE* shown = nullptr;
    if (currentPage < kPAGES && pages[currentPage].framesLeft > 0) {
        shown = &pages[currentPage];
        if (frame > lastFrame && --pages[currentPage].framesLeft == 0)
            ++currentPage;
    }
    lastFrame = frame;
    return shown;
}
