#pragma once
// A timed full-screen layout of the attract loop: a warning, a logo, a notice or an information
// screen. Trunk 0 of the layout plays as the screen, every further trunk as a back layer. The
// mask says which of the loop's signals end it at once; it ends by itself after its show time,
// with 5 when the last signal it kept was the live race's.
#include <cstdint>
#include <vector>

#include "app/cSequence.h"

class cRawVeloEffect;
class cResourceStorage;

class seqLogo : public cSequence
{
public:
    // Mask bits: the signal each one lets end the screen.
    enum : uint32_t {
        MASK_COIN = 1,   // signal 4
        MASK_PLAY = 2,   // signal 1
        MASK_LIVE = 4,   // signal 5
        MASK_RANKING = 8, // signal 6; also lights the attract lamp while the screen is up
        MASK_ALL = 0xFFFFFFFFu,
    };
    static constexpr uint32_t kLAMP_BIT = 0x40;
    static constexpr long kBACK_SCENE_MANAGER = 12;
    enum : int32_t { kNAME_SIZE = 260 };

    uint32_t mask = 0;
    uint32_t showTimeMs = 0;
    float speed = 1.0f;
    int32_t remembered = 0;
    char layoutName[kNAME_SIZE] = {};
    int32_t timer = -1;
    cResourceStorage* storage = nullptr;
    std::vector<cRawVeloEffect*> effects; // trunk order

    seqLogo(const char* layout, unsigned long signalMask, unsigned long showMs, float layoutSpeed);
    ~seqLogo() override;

    void onCreate(void* arg) override;
    void onTick(void* arg) override;
    void onExit(void* arg) override;
    void onDraw(void*) override {}
    bool parentSignalHandler(long senderSlot, long signal, void* data) override;
    void makeName() override;

    // The mask bit that lets signal end the screen; 0 for a signal no bit names.
    static uint32_t maskBitOf(long signal);
};
