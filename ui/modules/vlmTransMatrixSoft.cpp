/*
 * Moves a cursor over a grid and fades its alpha, with a small state machine for each axis. An
 * axis at rest may take one step, which marks it busy and restarts its clock; the slide or fade
 * code then derives the offset and alpha from the clocks and marks the axis at rest when the
 * transition is over. The clocks advance after use, so a move is first shown at time 0. Exec
 * copies the stored colour to the leaf.
 */
#include "ui/modules/vlmTransMatrixSoft.h"

#include <cmath>

#include "layout/VlkStatus.h"
#include "layout/adaptor/OvAttribute.h"

_vlkMomBase* _vlmTransMatrixSoft::SetUp(_vlkTrunkStatus* trunk, _vlkBranchStatus* branch,
                                        _vlkLeafStatus* leaf)
{
    return VlkMomCreate<_vlmTransMatrixSoft>(trunk, branch, leaf);
}

_vlmTransMatrixSoft::_vlmTransMatrixSoft(_vlkTrunkStatus* trunk, _vlkBranchStatus* branch,
                                         _vlkLeafStatus* leaf)
    : cVlmGameMom(trunk, branch, leaf, kFOUND)
{
    const OvColorReal& c = leafColor();
    saved[0] = c.r;
    saved[1] = c.g;
    saved[2] = c.b;
    saved[3] = c.a;
}

int32_t _vlmTransMatrixSoft::cellPosition(int32_t cell, int32_t pitch, int32_t group,
                                          int32_t gap)
{
    // In 64 bits, wrapped to 32 as the layout's whole numbers are.
    int64_t x = int64_t(cell) * pitch;
    // A gap is added after each full group: with pitch 10, group 3 and gap 4, cell 7 lies at 70 +
    // 2 x 4 = 78. A group of 0 means no gaps and must not reach the division.
    if (group != 0)
        x += (int64_t(cell) / group) * gap;
    return int32_t(uint32_t(uint64_t(x)));
}

bool _vlmTransMatrixSoft::stepAxis(int32_t& current, int32_t& previous, uint8_t& atRest,
                                   float& axisClock, int32_t target, int32_t last)
{
    // An axis in motion refuses a new step, so a changed target waits until the present transition
    // ends.
    if (!atRest || current == target)
        return false;
    previous = current;
    // The two ends count as neighbours when the target is the opposite end: with last 4, going
    // from 0 to 4 is one step, but from 0 to 3 takes three.
    if (current < target)
        current = current == 0 && target == last ? last : current + 1;
    else
        current = current == last && target == 0 ? 0 : current - 1;
    atRest = 0;
    axisClock = 0.0f;
    return true;
}

void _vlmTransMatrixSoft::ExecCalling1st(ZrMatrix*, float)
{
    setActive(true);
}

void _vlmTransMatrixSoft::ExecCallingNow(ZrMatrix* matrix, float step)
{
    const VlkMomParamView& p = param();
    const int32_t columns = p.s32(kCOLUMNS), rows = p.s32(kROWS);
    if (columns < 1 || rows < 1)
        return;
    const int32_t maxColumn = columns - 1, maxRow = rows - 1;
    // A target past the end is set to 0 in the record itself. A negative one is left, and the wrap
    // further down turns a column of -1 into the last column.
    if (p.s32(kTARGET_COLUMN) > maxColumn)
        writeWord(kTARGET_COLUMN, 0);
    if (p.s32(kTARGET_ROW) > maxRow)
        writeWord(kTARGET_ROW, 0);
    const int32_t targetColumn = p.s32(kTARGET_COLUMN), targetRow = p.s32(kTARGET_ROW);
    const float T = p.f32(kTRANSITION);
    const bool fade = p.s32(kFADE) != 0;
    bool began = stepAxis(column, previousColumn, columnAtRest, columnClock, targetColumn,
                          maxColumn);
    // The |= form still calls stepAxis for the row when the column has begun, so both axes can
    // start together.
    began |= stepAxis(row, previousRow, rowAtRest, rowClock, targetRow, maxRow);
    // A fade starts from its beginning with each step.
    if (began && fade)
        transitionClock = 0.0f;
    // The negated test also counts a NaN duration as instant.
    const bool instant = !(std::fabs(T) >= kVLM_EPSILON);
    if (instant) {
        column = targetColumn;
        row = targetRow;
    }
    if (column < 0)
        column = maxColumn;
    else if (column > maxColumn)
        column = 0;
    if (row < 0)
        row = maxRow;
    else if (row > maxRow)
        row = 0;
    const float tx = float(cellPosition(column, p.s32(kCOLUMN_PITCH), p.s32(kCOLUMN_GROUP),
                                        p.s32(kCOLUMN_GAP)));
    const float ty = float(cellPosition(row, p.s32(kROW_PITCH), p.s32(kROW_GROUP),
                                        p.s32(kROW_GAP)));
    const float px = float(cellPosition(previousColumn, p.s32(kCOLUMN_PITCH),
                                        p.s32(kCOLUMN_GROUP), p.s32(kCOLUMN_GAP)));
    const float py = float(cellPosition(previousRow, p.s32(kROW_PITCH), p.s32(kROW_GROUP),
                                        p.s32(kROW_GAP)));
    if (!fade) {
        // When the time is up the axis may step again. Its clock is held at T once the target is
        // reached; otherwise the next step sets it back to 0.
        if (columnClock >= T) {
            columnAtRest = 1;
            if (column == targetColumn)
                columnClock = T;
        }
        if (rowClock >= T) {
            rowAtRest = 1;
            if (row == targetRow)
                rowClock = T;
        }
        float kx, ky;
        if (instant) {
            saved[3] = 1.0f;
            kx = ky = 1.0f;
        } else {
            // The clock may stand past T for the step that ends a move: no overshoot.
            auto curve = [&](float u) {
                u = u < 0.0f ? 0.0f : u > 1.0f ? 1.0f : u;
                // Half way through, codes 0 to 3 give 0.5, about 0.71, 0.75 and 0.25. Any other
                // code keeps the cursor at the previous cell.
                switch (p.s32(kSLIDE_CURVE)) {
                case 0:
                    return u;
                case 1:
                    return std::sin(u * 1.5707964f);
                case 2:
                    return 1.0f - (1.0f - u) * (1.0f - u);
                case 3:
                    return u * u;
                default:
                    return 0.0f;
                }
            };
            kx = curve(columnClock / T);
            ky = curve(rowClock / T);
        }
        offset[0] = px + (tx - px) * kx;
        offset[1] = py + (ty - py) * ky;
        offset[2] = 0.0f;
    } else if (columnAtRest && rowAtRest) {
        // At rest the offset stays as the last fade left it. With a blink period of 2, alpha falls
        // from 1 to 0 over the first unit of time and rises back over the second, then the clock
        // restarts.
        if (p.s32(kBLINK) != 0) {
            const float half = p.f32(kBLINK_PERIOD) / 2.0f;
            if (std::fabs(half) < kVLM_EPSILON) {
                if (blinkClock > half) {
                    saved[3] = 1.0f;
                    blinkClock = 0.0f;
                } else {
                    saved[3] = 0.0f;
                }
            } else if (blinkClock > half) {
                saved[3] = (blinkClock - half) / half;
                if (saved[3] >= 1.0f) {
                    saved[3] = 1.0f;
                    blinkClock = 0.0f;
                }
            } else {
                const float a = 1.0f - blinkClock / half;
                saved[3] = a < 0.0f ? 0.0f : a;
            }
        }
    } else {
        const float half = T / 2.0f;
        const bool noHalf = std::fabs(half) < kVLM_EPSILON;
        // The position changes where alpha is 0, so the jump is not seen. With T = 2, clock 0.5
        // gives alpha 0.5 at the previous position and clock 1.5 gives 0.5 at the new one.
        if (!noHalf && transitionClock <= half) {
            const float a = 1.0f - transitionClock / half;
            saved[3] = a < 0.0f ? 0.0f : a;
            offset[0] = px;
            offset[1] = py;
            offset[2] = 0.0f;
        } else {
            offset[0] = tx;
            offset[1] = ty;
            offset[2] = 0.0f;
            saved[3] = noHalf ? 1.0f : (transitionClock - half) / half;
            if (saved[3] >= 1.0f) {
                saved[3] = 1.0f;
                transitionClock = 0.0f;
                // One clock serves the whole fade, so both axes are released together.
                columnAtRest = rowAtRest = 1;
            }
        }
    }
    blinkClock += step;
    transitionClock += step;
    columnClock += step;
    rowClock += step;
    if (matrix)
        mulTranslate(matrix, offset[0], offset[1], offset[2]);
}

void _vlmTransMatrixSoft::ExecCallingFinished(ZrMatrix*, float) {}

void _vlmTransMatrixSoft::ExecCallingAfter(ZrMatrix*, float) {}

void _vlmTransMatrixSoft::Exec(ZrMatrix*, float)
{
    if (!isActive() || !_pLeafStatus)
        return;
    _pLeafStatus->color = {saved[0], saved[1], saved[2], saved[3]};
}
