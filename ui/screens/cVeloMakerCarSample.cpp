/*
 * Picks a maker's offered cars into nine slots and writes them to the layout as three rows of
 * three. setMaker fills the slots, and tick reorders each row through placeRow and writes it to
 * both modules, so a new maker appears at the next tick.
 */
#include "ui/screens/cVeloMakerCarSample.h"

#include "ui/screens/CarOrder.h"
#include "ui/screens/SelectScreen.h"

namespace {
constexpr uint32_t kVALUE_TABLE_WORD = 12;
}

void cVeloMakerCarSample::setMaker(long m)
{
    maker = int32_t(m);
    sampleCount = 0;
    // Stops at the ninth offered car; later ones in the table are not shown.
    for (int flat = 0; flat < car_order::kCARS && sampleCount < kSLOTS; ++flat) {
        if (car_order::makerOf(flat) != m || !car_order::isOffered(car_order::ausCarID[flat]))
            continue;
        slots[sampleCount++] = int32_t(flat);
    }
    for (int s = sampleCount; s < kSLOTS; ++s)
        slots[s] = int32_t(car_order::kEMPTY_SLOT);
}

void cVeloMakerCarSample::start()
{
    select_screen::listSwitch(*this, 0, 0, 0);
}

void cVeloMakerCarSample::end()
{
    select_screen::listSwitch(*this, 0, 0, 3);
}

void cVeloMakerCarSample::placeRow(const int32_t in[3], int32_t out[3])
{
    // Counts on slots being filled from the left, as setMaker does. Five cars a to e give the rows
    // c b a, then e d empty, then three empty.
    int filled = 0;
    for (int i = 0; i < 3; ++i)
        filled += in[i] != int32_t(car_order::kEMPTY_SLOT) ? 1 : 0;
    out[0] = in[0];
    out[1] = in[1];
    out[2] = in[2];
    if (filled == 2) {
        out[0] = in[1];
        out[1] = in[0];
    } else if (filled == 3) {
        out[0] = in[2];
        out[2] = in[0];
    }
}

void cVeloMakerCarSample::tick(float)
{
    if (!getMom(kCODE_FIRST) || !getMom(kCODE_SECOND))
        return;
    for (int row = 0; row < 3; ++row) {
        int32_t placed[3];
        placeRow(&slots[3 * row], placed);
        for (int i = 0; i < 3; ++i) {
            for (long code : {long(kCODE_FIRST), long(kCODE_SECOND)}) {
                if (uint32_t* value = getMomTableValue(code, kVALUE_TABLE_WORD, 3 * row + i))
                    *value = uint32_t(placed[i]);
            }
        }
    }
}
