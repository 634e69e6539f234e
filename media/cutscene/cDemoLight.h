#pragma once
// The character light of a cut: the scene light until a light track is loaded, then the track's
// vector of each frame (a constant track keeps its one vector). Main thread only.
#include <cstdint>

#include "media/cutscene/cDemoResource.h"

class cDemoLight
{
public:
    static constexpr uint32_t kENDED = 1;
    static constexpr uint32_t kSCENE_LIGHT = 2;

    cDemoLightResource track;
    cDemoLightIterator iterator;
    int32_t frame = 0;
    uint32_t flags = kSCENE_LIGHT;
    float vector[3] = {0.0f, -1.0f, 0.0f}; // what the last update gave the renderer

    bool loadAnimation(const char* file);
    bool loadAnimation(const uint8_t* bytes, size_t length);
    // Sets the renderer's character light for the frame; returns the frame shown.
    int32_t update(int32_t f);
    void unloadAnimation();

private:
    bool takeTrack(bool loaded);
};
