#pragma once
// The progress bar of the card print and the model preload: "Common_progress_bar_m" on trunk 0.
// Layer 1 of its layer-draw module is the bar; its width is the authored width times the
// fraction done. Branch 0, leaf 0 shows on module list 0 and closes on 3.
#include "ui/layout/cVeloEffect.h"

class cVeloProgressBar : public cVeloEffect
{
public:
    static constexpr const char* kSTEM = "Common_progress_bar_m";
    static constexpr long kTRUNK = 0;
    static constexpr long kBAR_CODE = 1;
    static constexpr long kBAR_LAYER = 1;

    // The bar's authored width, read when it opens.
    float fullWidth = 0.0f;

    cVeloProgressBar();

    // Shows the bar (module list 0, layer 1 on) and reads its width.
    void open();
    // The drawn share of a percentage: 0.01 at 0 or less, 1 above 100, else percent / 100.
    static float fraction(int percent);
    void setPercent(int percent);
    void close();
};
