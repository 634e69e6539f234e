#pragma once
// The attract loop's movie: the attract movie full-window with its sound, at most 110 s. The
// application's movie player brings each picture as Y, U and V planes; three one-channel
// textures take them and one window-sized quad, drawn with the primitive preset that composes
// the colour, shows them in the 2D screen pass. Ends with 0 when the movie ends, fails or runs
// out of time, or with the number of a signal its parent relays. The frame pass keeps its
// background colour and clear switch and the lamp bit 0x40 only while the movie runs.
#include <cstdint>

#include "app/cSequence.h"
#include "engine/scene/math/sColor8.h"

class _sAttribute;
namespace _sSerial {
class _sTexture;
}

class seqGameAdvertise : public cSequence
{
public:
    enum : int32_t { STATE_START = 0, STATE_PLAY = 1 };
    static constexpr const char* kMOVIE_PATH = "./data/ADVERTISE/movie45_j.sfd";
    static constexpr int kMOVIE_WIDTH = 1360;
    static constexpr int kMOVIE_HEIGHT = 768;
    static constexpr int32_t kTIME_LIMIT_MS = 110000;
    static constexpr uint32_t kLAMP_BIT = 0x40;
    static constexpr uint32_t kTEXTURES = 3;

    int32_t timer = 0;   // slot of the running timer, -1 when none was free
    int32_t elapsed = 0; // milliseconds since the movie started
    _sAttribute* attribute = nullptr;
    float lumaExtent = 1.0f;   // texture s at the right edge of the Y texture
    float chromaExtent = 1.0f; // the same for the U and V textures
    _sSerial::_sColor8 savedBackground = _sSerial::_sColor8::zero;
    bool savedClear = false;

    seqGameAdvertise() = default;
    ~seqGameAdvertise() override;

    void onCreate(void* arg) override;
    void onTick(void* arg) override;
    void onExit(void* arg) override;
    void onUpdate(void* arg) override;
    void onDraw(void* arg) override;
    bool parentSignalHandler(long senderSlot, long signal, void* data) override;
    void makeName() override;

    // The queued draw of the quad (scene manager 4's draw phase).
    static void drawCallback(void* sequence);

private:
    void tickStart();
    void tickPlay();
    void finish(int32_t code);
    // The first picture's textures in the cloned state; false when one cannot be made.
    bool makeTextures(int32_t widths[kTEXTURES], int32_t heights[kTEXTURES]);
    // Destroys the plane textures, the cloned state and the attribute.
    void releaseAttribute();
    void draw() const;

    // Whether onCreate ran: a signal can end the sequence before its first tick, and then there
    // is nothing of the frame pass to put back.
    bool created = false;
};
