#pragma once
// The English caption lines of a cut's voices: a caption's lines are paired into up to four
// pages, each shown for 75 frames, the page with the last line for 150. The caption stays its
// caller's; the pages point into it.
#include <cstdint>

struct cDemoCaption;

class cDemoCaptionPlayer
{
public:
    static constexpr int32_t kPAGES = 4;
    static constexpr int32_t kPAGE_FRAMES = 75;
    static constexpr int32_t kLAST_PAGE_FRAMES = 150;
    static constexpr float fontSize = 22.0f;
    static constexpr float fontMargin = 16.0f;

    struct PAGE
    {
        const char* first = nullptr;
        const char* second = nullptr; // null when the page holds one line
        int32_t framesLeft = 0;
    };

    PAGE pages[kPAGES];
    int32_t currentPage = 0;
    int32_t lastFrame = 0;

    // Line positions: centre x, the two lines' y from the top (set by initOlfFont).
    static float xTxt;
    static float yTxt[2];

    // Places the lines for a window of windowW x windowH below the letterbox bar.
    void initOlfFont(float windowW, float windowH, float trimLineWidth);
    // Clears every page; a null caption or one without lines shows nothing.
    void setCaption(const cDemoCaption* caption);
    void clear();
    // The page shown at this call (null when none), then counts a new frame down.
    const PAGE* advance(int32_t frame);
};
