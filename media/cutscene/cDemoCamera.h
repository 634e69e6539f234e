#pragma once
// The camera of a cut: plays the cut's camera track (eye, interest, field of view of each frame)
// and is the free development camera while no track is loaded. The cut seeks the iterator to its
// frame; the camera channel calls update.
#include <cstdint>

#include "media/cutscene/cDemoRain.h"
#include "media/cutscene/cDemoResource.h"
#include "race/camera/cXsiCamera.h"

class cDemoCamera : public cXsiCamera
{
public:
    bool loaded = false;
    cDemoCameraResource track;
    cDemoCameraIterator iterator;
    bool rain = false; // set by the cut on wet courses

    ~cDemoCamera() override;
    bool loadAnimation(const char* file);
    bool loadAnimation(const uint8_t* bytes, size_t length);
    void unloadAnimation();
    // The track's record (stepping one unless paused), else the free camera.
    void update(bool paused) override;
    // What a raindrop needs of this camera: its view rows and its position.
    cDemoRainView rainView() const;

private:
    bool takeTrack(bool ok);
};
