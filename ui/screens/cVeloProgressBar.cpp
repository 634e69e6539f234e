/*
 * Draws a progress bar as a layer whose width is the width read by open times the fraction done,
 * so open has to run before setPercent.
 */
#include "ui/screens/cVeloProgressBar.h"

#include "ui/layout/cVeloData.h"

cVeloProgressBar::cVeloProgressBar() : cVeloEffect(VELO_GAMEPATH(kSTEM)) {}

void cVeloProgressBar::open()
{
    if (!registered)
        initialize(kTRUNK);
    active = 1;
    visible = 1;
    swapMomlist(0, 0, 0, 1);
    setLayerDrawEnable(kBAR_CODE, true);
    float u = 0.0f;
    float v = 0.0f;
    float h = 0.0f;
    if (!getLayerDrawUVWH(kBAR_CODE, kBAR_LAYER, u, v, fullWidth, h))
        fullWidth = 0.0f;
}

float cVeloProgressBar::fraction(int percent)
{
    // Zero still shows a one percent sliver, the same as percent 1.
    if (percent <= 0)
        return 0.01f;
    if (percent > 100)
        return 1.0f;
    return float(percent) / 100.0f;
}

void cVeloProgressBar::setPercent(int percent)
{
    setLayerDrawW(kBAR_CODE, kBAR_LAYER, fraction(percent) * fullWidth);
}

void cVeloProgressBar::close()
{
    swapMomlist(0, 0, 3, 1);
}
