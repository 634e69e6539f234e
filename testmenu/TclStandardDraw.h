#pragma once
// The game's draw engine for the test menu: each line of text goes unformatted onto the debug
// text overlay at a character cell, white, or grey for a disabled item's colour. Alignment and
// option reach it through the interface and are ignored.
#include "testmenu/TclDraw.h"

class TclStandardDraw : public TCL_DRAW
{
public:
    TclStandardDraw() = default;
    ~TclStandardDraw() override = default;

    virtual void init(long mode);
    virtual void init(long mode, int columns, int rows);

    void DrawText(int x, int y, uint32_t colour, const char* text) override;
    void DrawText(const TCL_LOCATOR& loc, const char* text, uint32_t colour, TCL_TEXT_ALIGN align,
                  uint32_t option) override;

    // Puts the text on the overlay, grey for kCOLOR_DISABLED and white otherwise (PutLines).
    static void DrawTextFunc(int x, int y, const char* text, uint32_t colour);

    // The overlay colour ids used.
    enum : unsigned long { kOVERLAY_WHITE = 7, kOVERLAY_GREY = 8 };
    static unsigned long OverlayColourFor(uint32_t colour)
    {
        return colour == kCOLOR_DISABLED ? kOVERLAY_GREY : kOVERLAY_WHITE;
    }
    using PutProc = void (*)(long x, long y, unsigned long colourId, const char* text, void* data);
    // Splits the text (cut to 2047 characters) at line breaks, skipping empty lines, and puts
    // the lines on rows y, y + 1, ...; a text without any line is put once as it is. Returns
    // the number of puts.
    static int PutLines(int x, int y, const char* text, unsigned long colourId, PutProc put,
                        void* data);
};
