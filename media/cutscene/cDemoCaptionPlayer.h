#pragma once
// The English caption lines of a cut's voices: a caption's lines are paired into up to four
// pages, each shown for 75 frames, the page with the last line for 150. The caption stays its
// caller's; the pages point into it.
#include <cstdint>
#include <memory>

struct cDemoCaption;
class _sOlfFont;

class cDemoCaptionPlayer
{
public:
    static constexpr int32_t kPAGES = 4;
    static constexpr int32_t kPAGE_FRAMES = 75;
    static constexpr int32_t kLAST_PAGE_FRAMES = 150;
    static constexpr float fontSize = 22.0f;
    static constexpr float fontMargin = 16.0f;
    // The outline-font slot the lines are set in (the layouts' first font).
    static constexpr unsigned short kFONT_SLOT = 0;
    static constexpr int kENCODING_SJIS = 1;

    struct PAGE
    {
        const char* first = nullptr;
        const char* second = nullptr; // null when the page holds one line
        int32_t framesLeft = 0;
    };

    PAGE pages[kPAGES];
    int32_t currentPage = 0;
    int32_t lastFrame = 0;
    // The outline-font text the lines are put with (made by initOlfFont), and the lines'
    // opacity, which the cut's fade lowers.
    std::unique_ptr<_sOlfFont> text;
    uint8_t opacity = 255;

    cDemoCaptionPlayer();
    ~cDemoCaptionPlayer();
    cDemoCaptionPlayer(const cDemoCaptionPlayer&) = delete;
    cDemoCaptionPlayer& operator=(const cDemoCaptionPlayer&) = delete;

    // Line positions: centre x, the two lines' y from the top (set by initOlfFont).
    static float xTxt;
    static float yTxt[2];

    // Places the lines for a window of windowW x windowH below the letterbox bar.
    void initOlfFont(float windowW, float windowH, float trimLineWidth);
    // The same for the window and the letterbox of the moment; makes the text object (22-pixel
    // white glyphs with a black edge, into scene manager 4) and renders the printable ASCII
    // glyphs ahead when the outline fonts are set up.
    void initOlfFont();
    // Puts the current page's lines, each centred across the window, then counts the frame;
    // the page put (null when none).
    const PAGE* draw(int32_t frame);
    // One line centred on x, y pixels from the top, in the outline fonts' centred y-up space.
    void drawOlfFont(float x, float y, const char* line);
    // Clears every page; a null caption or one without lines shows nothing.
    void setCaption(const cDemoCaption* caption);
    void clear();
    // The page shown at this call (null when none), then counts a new frame down.
    const PAGE* advance(int32_t frame);
};
