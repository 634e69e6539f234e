#pragma once
// A screen pack: the layout effects of one phase of the game (attract, entry and selection,
// story rival scenes, race, shop) behind one object with its own clock. The pack manager
// updates and draws only the current pack, and only while it is initialised. The base pack has
// no screens; the pack classes extend initialize, destroy, onUpdate and onDraw.
#include <cstdint>

class cVeloPack
{
public:
    uint8_t initialised = 0;
    uint8_t spare = 0;
    int32_t timerId = -1; // slot in the timer pool, -1 when none was free
    float frameStep = 0.0f;

    // Takes a timer slot; its start is the frame clock now.
    cVeloPack();
    virtual ~cVeloPack();
    cVeloPack(const cVeloPack&) = delete;
    cVeloPack& operator=(const cVeloPack&) = delete;

    // Cancels the global fade.
    virtual void initialize();
    virtual void destroy();
    // The frames (1/60 s) between the two latest frames on the pack's clock, unclamped.
    virtual float onUpdate();
    virtual void onDraw() {}

    // The step of a timer slot: (now - prev) x 0.001 x 60 frames, 0 while the slot or the pool
    // is paused; the slot's elapsed time is brought up to date. Without a slot (-1, or a slot
    // since freed) the pool's own clock gives the step.
    static float measureStep(int32_t slot);
};
