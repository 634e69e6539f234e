#pragma once
// The model boot step: builds and paints every car of the car database once through the car
// model cacher, advancing it once a frame, and blinks "Initializing Model... NNN %" on the debug
// text overlay meanwhile. It ends 2000 ms of the game clock after the cacher completes (the
// cacher's own load limit keeps that from waiting for ever on a file that never arrives).
//
// The progress bar is the 2D-screen effect on "Common_progress_bar_m": shown when loading
// starts, its layer 1 drawn at the completed share of the bar's full width, closed when the
// cacher completes. Without the layout (no handle, not loaded) the arithmetic still runs and
// nothing shows.
#include <cstdint>

#include "app/cSequence.h"

class cVeloProgressBar;

class seqInitModel : public cSequence
{
public:
    enum : int32_t {
        kSTEP_SHOW = 0,
        kSTEP_LOADING = 1,
        kSTEP_FINISHED = 2,
    };
    static constexpr int32_t kHOLD_MS = 2000; // the full bar stays this long

    cVeloProgressBar* progressBar = nullptr;
    int32_t step = kSTEP_SHOW;
    int32_t finishTime = 0; // game clock when the cacher completed
    float barU = 0.0f, barV = 0.0f, barWidth = 0.0f, barHeight = 0.0f; // the bar's layer 1
    float drawWidth = 0.0f; // of layer 1, set every loading tick

    seqInitModel();
    ~seqInitModel() override;
    void onCreate(void* arg) override;
    void onTick(void* arg) override;
    void onDraw(void* arg) override;
    void onExit(void* arg) override;
    void makeName() override;

    // The drawn share of the bar for a completed rate: whole percents, never below 1 % (the bar
    // is never empty) nor above 100 %.
    static float barFraction(float completedRate);
    // The line shows while bit 9 or 10 of the game clock is set: hidden 512 ms in every 2048.
    static bool isTextShown(int32_t clockMs) { return (clockMs & 0x600) != 0; }

private:
    void showRate();
};
