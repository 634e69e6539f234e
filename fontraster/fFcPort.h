#pragma once
// The port through which the charstring interpreters report a glyph: moves, lines and curves
// become contours and points of an outline store, stems and hint masks entries of a stem-hint
// store. Coordinates arrive in font units and are stored x 64 (26.6). The fFcPort_ functions
// serve the normal coding (absolute coordinates), the fF1cPort_ ones the 1K coding (relative).
// Both stores are optional; the counters advance without them.
#include <cstdint>

struct tagCgOutline;
struct ffSH;

struct fFcPort
{
    int32_t x, y;           // current point, font units
    int32_t startX, startY; // first point of the open contour
    uint8_t open;           // a contour is started and not closed
    uint8_t drawn;          // a line or curve was drawn in this glyph
    int32_t contour;        // current contour of the outline store
    int32_t point;          // points appended to the current contour
    tagCgOutline* outline;
    ffSH* hints;
    int32_t width; // advance width, font units; 1000 until the charstring sets it
};

// Font-unit coordinates are kept within +-kPortCoordLimit so that every later product (x 64,
// x pixels per em) stays in range whatever a file's deltas add up to.
enum : int32_t { kPortCoordLimit = 0x7FFF };

void fFcPort_ct(fFcPort* port, tagCgOutline* outline, ffSH* hints);
void fFcPort_width(fFcPort* port, int32_t width);
void fFcPort_hstem(fFcPort* port, int32_t position, int32_t width);
void fFcPort_vstem(fFcPort* port, int32_t position, int32_t width);
void fFcPort_hintmask(fFcPort* port, const uint8_t* mask); // 8 bytes
void fFcPort_rmoveto(fFcPort* port, int32_t x, int32_t y);
void fFcPort_rlineto(fFcPort* port, int32_t x, int32_t y);
void fFcPort_rrcurveto(fFcPort* port, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3,
                       int32_t y3);
void fFcPort_closepath(fFcPort* port);
void fFcPort_noOp(fFcPort* port);

// The 1K coding: moves, lines and curve legs are deltas from the current point.
void fF1cPort_ct(fFcPort* port, tagCgOutline* outline, ffSH* hints);
void fF1cPort_width(fFcPort* port, int32_t width);
void fF1cPort_hstem(fFcPort* port, int32_t position, int32_t width);
void fF1cPort_vstem(fFcPort* port, int32_t position, int32_t width);
void fF1cPort_hintmask(fFcPort* port, const uint8_t* mask);
void fF1cPort_rmoveto(fFcPort* port, int32_t dx, int32_t dy);
void fF1cPort_rlineto(fFcPort* port, int32_t dx, int32_t dy);
void fF1cPort_rrcurveto(fFcPort* port, int32_t dx1, int32_t dy1, int32_t dx2, int32_t dy2,
                        int32_t dx3, int32_t dy3);
void fF1cPort_closepath(fFcPort* port);
void fF1cPort_noOp(fFcPort* port);
