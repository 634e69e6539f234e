#include "fontraster/fFcPort.h"

#include "fontraster/CgOutline.h"
#include "fontraster/ffSH.h"

namespace {

int32_t portUnits(int64_t v)
{
    if (v > kPortCoordLimit)
        return kPortCoordLimit;
    if (v < -kPortCoordLimit)
        return -kPortCoordLimit;
    return int32_t(v);
}

// A point in font units (x 64 here); controls only for the curve types.
struct tagPortPoint
{
    int32_t type;
    int32_t x, y;
    int32_t c1x = 0, c1y = 0, c2x = 0, c2y = 0;
};

void portStore(const tagPortPoint& p, tagCgPoint* to)
{
    to->type = p.type;
    to->x = p.x * 64;
    to->y = p.y * 64;
    to->c1x = p.c1x * 64;
    to->c1y = p.c1y * 64;
    to->c2x = p.c2x * 64;
    to->c2y = p.c2y * 64;
}

void portAppend(fFcPort* port, const tagPortPoint& p)
{
    // A refused point (contour beyond the store's 72, or no memory) leaves its trace in the
    // store: -108 in the array's status, which the glyph fetch reports; beyond 72 the contour
    // is lost by design of the store.
    if (port->outline != nullptr) {
        // Stored straight into the outline where it has room, from the values themselves: a
        // point built in memory first would be read back wider than it was written, which
        // stalls the processor.
        if (tagCgPoint* slot = fgOutReservePoints(port->outline, uint32_t(port->contour), 1)) {
            portStore(p, slot);
        } else {
            tagCgPoint point;
            portStore(p, &point);
            fgOutInsertPoint(port->outline, uint32_t(port->contour), 0xFFFFFFFF, &point, nullptr);
        }
    }
    ++port->point;
}

void portCloseOpen(fFcPort* port)
{
    if (!port->open)
        return;
    if (port->drawn && (port->x != port->startX || port->y != port->startY))
        portAppend(port, tagPortPoint{kGlPtLine, port->startX, port->startY});
    ++port->contour;
}

void portStem(fFcPort* port, int32_t position, int32_t width, int32_t direction)
{
    if (port->hints == nullptr)
        return;
    fStem s;
    s.position = portUnits(position) * 64;
    s.width = portUnits(width) * 64;
    // An edge hint states the edge 21 units above (or right of) where it lies.
    if (s.width == kStemEdgeWidth)
        s.position += kStemEdgeWidth;
    ffSHAppendStem(port->hints, s, direction); // a 65th stem is dropped
}

} // namespace

void fFcPort_ct(fFcPort* port, tagCgOutline* outline, ffSH* hints)
{
    *port = fFcPort{};
    port->outline = outline;
    port->hints = hints;
    port->width = 1000;
}

void fFcPort_width(fFcPort* port, int32_t width)
{
    port->width = width;
}

void fFcPort_hstem(fFcPort* port, int32_t position, int32_t width)
{
    portStem(port, position, width, 0);
}

void fFcPort_vstem(fFcPort* port, int32_t position, int32_t width)
{
    portStem(port, position, width, 1);
}

void fFcPort_hintmask(fFcPort* port, const uint8_t* mask)
{
    if (port->hints != nullptr)
        ffSHRecordMask(port->hints, port->contour, port->point, mask);
}

void fFcPort_rmoveto(fFcPort* port, int32_t x, int32_t y)
{
    portCloseOpen(port);
    port->x = port->startX = portUnits(x);
    port->y = port->startY = portUnits(y);
    port->open = 1;
    port->point = 0;
    if (port->outline != nullptr)
        fgOutAddContour(port->outline);
    portAppend(port, tagPortPoint{kGlPtMove, port->x, port->y});
}

void fFcPort_rlineto(fFcPort* port, int32_t x, int32_t y)
{
    port->x = portUnits(x);
    port->y = portUnits(y);
    port->drawn = 1;
    portAppend(port, tagPortPoint{kGlPtLine, port->x, port->y});
}

void fFcPort_rrcurveto(fFcPort* port, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3,
                       int32_t y3)
{
    port->x = portUnits(x3);
    port->y = portUnits(y3);
    port->drawn = 1;
    portAppend(port, tagPortPoint{kGlPtCubic, port->x, port->y, portUnits(x1), portUnits(y1),
                                  portUnits(x2), portUnits(y2)});
}

void fFcPort_closepath(fFcPort* port)
{
    portCloseOpen(port);
    port->startX = 0;
    port->startY = 0;
    port->open = 0;
    port->point = 0;
}

void fFcPort_noOp(fFcPort*) {}

void fF1cPort_ct(fFcPort* port, tagCgOutline* outline, ffSH* hints)
{
    fFcPort_ct(port, outline, hints);
}

void fF1cPort_width(fFcPort* port, int32_t width)
{
    fFcPort_width(port, width);
}

void fF1cPort_hstem(fFcPort* port, int32_t position, int32_t width)
{
    portStem(port, position, width, 0);
}

void fF1cPort_vstem(fFcPort* port, int32_t position, int32_t width)
{
    portStem(port, position, width, 1);
}

void fF1cPort_hintmask(fFcPort* port, const uint8_t* mask)
{
    fFcPort_hintmask(port, mask);
}

void fF1cPort_rmoveto(fFcPort* port, int32_t dx, int32_t dy)
{
    fFcPort_rmoveto(port, portUnits(int64_t(port->x) + dx), portUnits(int64_t(port->y) + dy));
}

void fF1cPort_rlineto(fFcPort* port, int32_t dx, int32_t dy)
{
    fFcPort_rlineto(port, portUnits(int64_t(port->x) + dx), portUnits(int64_t(port->y) + dy));
}

void fF1cPort_rrcurveto(fFcPort* port, int32_t dx1, int32_t dy1, int32_t dx2, int32_t dy2,
                        int32_t dx3, int32_t dy3)
{
    const int32_t x1 = portUnits(int64_t(port->x) + dx1);
    const int32_t y1 = portUnits(int64_t(port->y) + dy1);
    const int32_t x2 = portUnits(int64_t(x1) + dx2);
    const int32_t y2 = portUnits(int64_t(y1) + dy2);
    fFcPort_rrcurveto(port, x1, y1, x2, y2, portUnits(int64_t(x2) + dx3),
                      portUnits(int64_t(y2) + dy3));
}

void fF1cPort_closepath(fFcPort* port)
{
    fFcPort_closepath(port);
}

void fF1cPort_noOp(fFcPort*) {}
