/*
 * Runs the play phase as a state machine, one step per tick. A tick first carries out the pending
 * prePlay step, then works out the frame from the clock, plays it, and sets the step or flags that
 * follow from it. startTime and clockRunning make up the clock: a start of 0 is not started, and a
 * start with clockRunning false is frozen. begin must come first, and the cuts it is given must
 * outlive playback, since only their pointers are kept.
 */
#include "media/cutscene/cDemoPlayback.h"

#include <cmath>

void cDemoPlayback::begin(const std::vector<cDemoPlayCut*>& list, bool withFadeIn,
                          bool withFadeOut)
{
    cuts = list;
    cutIndex = 0;
    currentFrame = previousFrame = 0;
    clockRunning = false;
    startTime = 0.0f;
    counter = 0;
    snapshots = 0;
    fadeIn = withFadeIn;
    fadeOut = withFadeOut;
    prePlay = withFadeIn ? Step::FADE_IN : Step::FIRST_FRAME;
    flags = kPACK | kHELD | kACTIVE;
}

cDemoPlayCut* cDemoPlayback::current() const
{
    return cutIndex >= 0 && size_t(cutIndex) < cuts.size() ? cuts[size_t(cutIndex)] : nullptr;
}

// Rounds to the nearest frame: 100 ms is 2.997 and gives frame 3, 1000 ms is 29.97 and gives frame
// 30. Times past the end stay on last, which tick takes as the end of the cut.
int32_t cDemoPlayback::frameAt(float elapsedMs, int32_t last, int32_t frameCount)
{
    const double frame = std::floor(double(elapsedMs) * double(kFPS) / 1000.0 + 0.5);
    if (frame < 0.0)
        return 0;
    if (frame >= double(frameCount))
        return last;
    return int32_t(frame);
}

void cDemoPlayback::startClock(const cDemoGameClock& clock)
{
    clockRunning = true;
    // Start time 0 means the clock has not started: a start at game time 0 is nudged off it.
    startTime = clock.now > 0.0f ? clock.now : 1e-3f;
}

void cDemoPlayback::runPrePlay(const cDemoGameClock& clock)
{
    cDemoPlayCut* cut = current();
    switch (prePlay) {
    case Step::FIRST_FRAME:
        if (cut != nullptr)
            cut->activate();
        startClock(clock);
        prePlay = Step::NONE;
        flags &= ~kCUT_END;
        break;
    case Step::FADE_IN:
        if (counter == 0 && cut != nullptr) {
            cut->activate();
            cut->setFadeBlack();
        }
        // The clock hasn't started yet, so frame 0 is held under the black. The 11th tick starts
        // the fade, and the next one starts the clock while the picture is still brightening.
        if (++counter > kBLACK_TICKS) {
            if (cut != nullptr)
                cut->startFadeIn(kFADE_TICKS);
            counter = 0;
            prePlay = Step::FIRST_FRAME;
        }
        break;
    case Step::FADE_OUT:
        if (cut != nullptr)
            cut->startFadeOut(kFADE_TICKS);
        counter = 0;
        prePlay = Step::BLACK_OUT;
        break;
    case Step::BLACK_OUT:
        if (cut == nullptr || cut->getFadeRate() > 254) {
            if (++counter >= kBLACK_TICKS)
                flags |= kBLACK;
        }
        break;
    case Step::TOGGLE_CUT:
        // Finished before cutIndex moves on, as current() would then return the next cut.
        if (cut != nullptr)
            cut->finish();
        ++cutIndex;
        currentFrame = 0;
        cut = current();
        if (cut != nullptr) {
            cut->activate();
            cut->clearFade();
        }
        startClock(clock);
        prePlay = Step::NONE;
        flags &= ~kCUT_END;
        break;
    case Step::NONE:
        break;
    }
}

void cDemoPlayback::tick(const cDemoGameClock& clock)
{
    if ((flags & kACTIVE) == 0)
        return;
    if (cuts.empty()) {
        // A talk without cuts has nothing to show: it is over at once.
        flags |= kFINISHED;
        return;
    }
    runPrePlay(clock);
    cDemoPlayCut* cut = current();
    const bool last = cutIndex == int32_t(cuts.size()) - 1;
    int32_t frameCount = 0;
    if (cut != nullptr)
        frameCount = cut->isValid() ? cut->getFrameCount() : kINVALID_FRAMES;
    const int32_t lastFrame = frameCount - 1;
    if (startTime > 0.0f) {
        if (clockRunning) {
            previousFrame = currentFrame;
            currentFrame = frameAt(clock.now - startTime, lastFrame, frameCount);
        } else {
            // Moving the start along with game time keeps the elapsed time, so a restart would go
            // on from the same frame.
            startTime += clock.frameTime;
            previousFrame = currentFrame;
        }
    }
    if (cut != nullptr && cut->isValid())
        cut->play(currentFrame);
    // Tests for crossing the mark rather than hitting it, so skipped frames don't matter and it
    // fires once. With 100 frames the mark is 99 - 19 = 80, and going from 79 to 82 starts the
    // fade.
    if (last && fadeOut && previousFrame < lastFrame - kFADE_OUT_LEAD
        && currentFrame >= lastFrame - kFADE_OUT_LEAD)
        prePlay = Step::FADE_OUT;
    if (currentFrame >= lastFrame) {
        flags |= kCUT_END;
        if (cut != nullptr && !last) {
            prePlay = Step::TOGGLE_CUT;
        } else if ((flags & kPLAY_END) == 0) {
            flags |= kPLAY_END;
            clockRunning = false;
            if (!fadeOut)
                flags |= kSNAPSHOT;
            else if (prePlay == Step::NONE)
                prePlay = Step::FADE_OUT; // a cut of 19 frames or fewer never crossed L - 19
        }
    }
    if ((flags & kCLOSE_REQUEST) != 0) {
        // A fade-out under way already leads to the end, so the request is dropped. During a
        // fade-in or cut change it stays set and is tried again on the next tick.
        if (prePlay == Step::FADE_OUT || prePlay == Step::BLACK_OUT) {
            flags &= ~kCLOSE_REQUEST;
        } else {
            clockRunning = false;
            if (cut != nullptr)
                cut->stopAudio();
            if (!fadeOut) {
                flags = (flags & ~kCLOSE_REQUEST) | kCLOSING | kSNAPSHOT;
            } else if (prePlay == Step::NONE) {
                flags = (flags & ~kCLOSE_REQUEST) | kCLOSING;
                prePlay = Step::FADE_OUT;
            }
        }
    }
    // Tested before kSNAPSHOT, which sets kBLACK below: in the other order playback would finish
    // in the very tick that asks for the snapshot.
    if ((flags & kBLACK) != 0) {
        flags &= ~(kBLACK | kCLOSING);
        flags |= kFINISHED;
    }
    if ((flags & kSNAPSHOT) != 0) {
        flags &= ~kSNAPSHOT;
        flags |= kBLACK;
        ++snapshots;
    }
}

void cDemoPlayback::requestClose()
{
    if ((flags & (kCLOSE_REQUEST | kCLOSING)) == 0)
        flags |= kCLOSE_REQUEST;
}
