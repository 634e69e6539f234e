#pragma once
// The debug text overlay: lines of text over the finished frame (diagnostics, test screens,
// developer readouts). Code in the update phase queues strings with a position, a colour id and
// the current priority and transparencies; the next draw phase (_sScene::execute) draws the whole
// queue in one pass with a bitmap font, ascending priority, each character with a drop shadow or
// a background box, and empties it. Static members only; main thread only.
//
//     _sFix::initialize(true, "./data/FONT/");    // font from NUVO_DIR, else the built-in one
//     _sFix::setEncoding(_sFix::FIX_ENCODING_SJIS);
//     _sFix::clear();                               // every frame, before the update
//     _sFix::put(2, 3, _sFix::FIX_COLOR_YELLOW, "lap %d", lap);
//     _sFix::putPlain(2, 4, playerName);           // foreign text: never a format
//
// The overlay is on while engine flag 0x200 is set; queueing and drawing do nothing while it is
// clear, the settings are kept all the same. It stays off when no font can be loaded, which
// includes a program without the text library (see sFixFontHooks.h).
//
// Limits: a text buffer of 16384 bytes of UCS-2 (each string with its terminator) and 512 entries
// per frame; a string that would pass either is dropped whole. Formatted text is cut at 4095
// bytes. Characters the font lacks are drawn as '?', or skipped when it lacks that too.
#include <cstdarg>

class _sFix
{
public:
    // Source encoding of queued byte strings. Any other value (the type holds every int) queues
    // nothing.
    enum FIX_ENCODING_TYPE : int {
        FIX_ENCODING_UTF8 = 0,
        FIX_ENCODING_SJIS = 1,
        FIX_ENCODING_EUC = 2
    };

    // Colour ids, taken modulo 9 for the colour; ids from 9 up draw a background box in the back
    // colour instead of a drop shadow.
    enum FIX_COLOR_TYPE : unsigned long {
        FIX_COLOR_BLACK = 0,
        FIX_COLOR_BLUE = 1,
        FIX_COLOR_GREEN = 2,
        FIX_COLOR_RED = 3,
        FIX_COLOR_CYAN = 4,
        FIX_COLOR_YELLOW = 5,
        FIX_COLOR_MAGENTA = 6,
        FIX_COLOR_WHITE = 7,
        FIX_COLOR_GREY = 8,
        FIX_COLOR_BOX_BLACK = 9,
        FIX_COLOR_BOX_BLUE = 10,
        FIX_COLOR_BOX_GREEN = 11,
        FIX_COLOR_BOX_RED = 12,
        FIX_COLOR_BOX_CYAN = 13,
        FIX_COLOR_BOX_YELLOW = 14,
        FIX_COLOR_BOX_MAGENTA = 15,
        FIX_COLOR_BOX_WHITE = 16,
        FIX_COLOR_BOX_GREY = 17,
    };

    enum : unsigned long {
        kTEXT_BYTES = 16384,
        kENTRIES = 512,
        kGLYPHS = 8192,       // one glyph record per character of the longest string
        kFORMAT_BYTES = 4096, // formatted text, terminator included
        kCELL_WIDTH = 8,      // cell positions in pixels at scale 1
        kCELL_HEIGHT = 16,
        kCOLORS = 9,
        kFONT_SLOT = 511, // scene-database table slot of the font's glyph pages
    };

    // Life cycle.
    // Starts the overlay (flag 0x200) unless it is on: the font "fix_pc_k.sfz" from
    // "<NUVO_DIR or .>/<folder or fix/>" when loadFont is true, else (or when that fails) the
    // built-in ASCII font. Without any font the overlay stays off.
    static void initialize(bool loadFont, const char* folder);
    // Switches the overlay off and releases its font.
    static void terminate();
    // Empties the queue.
    static void clear();
    // Draws and empties the queue; the draw phase calls it after the scene managers.
    static void execute();

    // Settings, kept for later puts.
    static void setEncoding(FIX_ENCODING_TYPE encoding);
    static void setScale(long scale);
    static void setPosition(long x, long y);
    static void getPosition(long* x, long* y);
    static void setColor(FIX_COLOR_TYPE colour);
    static void setPriority(float priority);
    static void setTransparency(float transparency);
    static void setTransparencyFront(float transparency);
    static void setTransparencyBack(float transparency);

    // Queueing at a cell (x * 8, y * 16 pixels times the scale, from the start position), with
    // colour id 7 where none is given. The format strings are the program's own: text from
    // outside (names, network or layout text) goes through putPlain or setPutString.
    static void put(long x, long y, FIX_COLOR_TYPE colour, const char* format, ...)
        __attribute__((format(printf, 4, 5)));
    static void put(long x, long y, const char* format, ...) __attribute__((format(printf, 3, 4)));
    static void putVaList(long x, long y, FIX_COLOR_TYPE colour, const char* format, va_list args)
        __attribute__((format(printf, 4, 0)));
    static void putVaList(long x, long y, const char* format, va_list args)
        __attribute__((format(printf, 3, 0)));
    static void putPlain(long x, long y, FIX_COLOR_TYPE colour, const char* text);
    static void putPlain(long x, long y, const char* text);
    // At a pixel position relative to the window's top-left corner.
    static void put2(long x, long y, FIX_COLOR_TYPE colour, const char* format, ...)
        __attribute__((format(printf, 4, 5)));
    // The shared step: text as given, at a cell or (pixel true) at a pixel position.
    static void setPutString(long x, long y, unsigned long colour, const char* text, bool pixel);

    // State, for performance displays and tests.
    static bool isActive();
    static bool hasFont();
    static unsigned long getEntryCount();
    static unsigned long getTextBytesUsed(); // terminators included
};
