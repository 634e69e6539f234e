#pragma once
// A free viewer camera a tool adds to a camera channel and takes away again.
class cCameraChannel;

namespace DevCamera {

// The main channel of the camera interface (the current one), or channel 0; null without one.
cCameraChannel* mainChannel();
cCameraChannel* channel0();
// A new viewer camera in the channel, made current: its slot, or -1 (no channel, no free slot).
long addViewer(cCameraChannel* channel);
// Removes the camera of the slot (nothing for -1) and sets it to -1.
void remove(cCameraChannel* channel, long& slot);

} // namespace DevCamera
