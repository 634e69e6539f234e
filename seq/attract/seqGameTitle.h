#pragma once
// The game's title screen of the attract loop: 5 s, ended at once by every signal of the loop
// but the coin and the live race's, which it keeps to end with 5.
#include <cstdint>

#include "app/cSequence.h"

class cVeloEffect;

class seqGameTitle : public cSequence
{
public:
    static constexpr const char* kLAYOUT = "A060_4kai_title_m";
    static constexpr int32_t kSHOW_MS = 5000;
    static constexpr uint32_t kLAMP_BIT = 0x40;

    int32_t timer = -1;
    int32_t elapsed = 0;
    cVeloEffect* effect = nullptr;

    seqGameTitle() = default;
    ~seqGameTitle() override;

    void onCreate(void* arg) override;
    void onTick(void* arg) override;
    void onExit(void* arg) override;
    void onUpdate(void*) override {}
    void onDraw(void*) override {}
    bool parentSignalHandler(long senderSlot, long signal, void* data) override;
    void makeName() override;
};
