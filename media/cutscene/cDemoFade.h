#pragma once
// A cut's balloon file at play: its balloons, screen shakes and fades, and the fade they run.
// A fade record starts a fade on its start frame only (played once per frame): bit 0 a fade in,
// bit 1 a fade out, over end - start + 1 ticks; a fade out ends opaque and stays so.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "media/cutscene/cDemoBalloon.h"

class cDemoFade : public cDemoFrameRange
{
public:
    static constexpr size_t kRECORD_BYTES = 12;
    static constexpr uint32_t kIN = 1, kOUT = 2;
    const uint8_t* record = nullptr; // start frame, end frame, flags

    int32_t getStartFrame() const override;
    int32_t getEndFrame() const override;
    uint32_t getFlags() const;
    // The fade's length on its start frame, else 0.
    int32_t update(int32_t frame) override;
};

// The fade quad's state: colour 0xAARRGGBB whose alpha is the current opacity, a counter
// (> 0 fading out, < 0 fading in) and the length (0: no fade).
struct cDemoFadeState
{
    uint32_t color = 0;
    int32_t counter = 0;
    int32_t length = 0;

    void clear() { *this = cDemoFadeState(); }
    void startIn(int32_t ticks);
    void startOut(int32_t ticks);
    // One step per play of the cut (per game tick).
    void step();
    uint8_t opacity() const { return uint8_t(color >> 24); }
    // 255 when no fade runs.
    int32_t getFadeRate() const;
};

class cDemoBalloonFile
{
public:
    std::vector<uint8_t> file;
    std::vector<std::unique_ptr<cDemoBalloon>> balloons;
    // The file's record index of each balloon, rising: a damaged record has no balloon.
    std::vector<uint32_t> recordIndex;
    std::vector<cDemoVibScreen> vibrations;
    std::vector<cDemoFade> fades;
    cDemoFadeState fade;
    int32_t previousFrame = -1;

    // Takes the file whole; false (no balloons, shakes or fades) when its counts or offsets run
    // past it. A balloon record that fails its own check is left out.
    bool create(std::vector<uint8_t> bytes);
    void destroy();
    // Writes a new fixed part (cDemoBalloon::kFIXED_BYTES) over record `index` and lays that
    // balloon out anew (its characters and shakes are read again after it). False, the file
    // untouched, for an index past the file's records or a record too near the file's end;
    // a record the new part makes damaged leaves its balloon out, as create does.
    bool update(uint32_t index, const uint8_t* fixed);
    // Balloons, shakes and fades of a frame, then one fade step.
    void play(int32_t frame);
};
