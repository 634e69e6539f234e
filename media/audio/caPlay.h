#pragma once
// The player records of the audio manager's pools. The pools own them; a cue sheet borrows them
// (owner set) and callers apply the kit's controls to the handle, the first field, directly.
#include "platform/soundkit/CueKit.h"

#include <cstdint>

class caCueSheetAudio;
class caCueSheetADX;

// A cue player of the kit's cue layer.
struct caPlayAudio
{
    CriAuPlayer handle = nullptr;     // made in the manager's heap when first needed
    caCueSheetAudio* owner = nullptr; // null: free in the pool
    uint8_t reserved = 0;             // set: never handed out as a free player
};

// A stream player (handle: AdxtHandle) and an AHX player (handle: AdxcsHandle), made with the
// manager in work memory they own.
struct caPlayADX
{
    void* handle = nullptr;
    caCueSheetADX* owner = nullptr;
    void* work = nullptr;
    uint8_t reserved = 0;
};

struct caPlayAHX
{
    void* handle = nullptr;
    caCueSheetADX* owner = nullptr;
    void* work = nullptr;
    uint8_t reserved = 0;
};
