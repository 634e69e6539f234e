#pragma once
// A baseboard command region in System V shared memory, for a baseboard that runs in another
// process, as the cabinet's does. The creator marks the segment for removal at once, so it goes
// away with the last process that has it attached, even after a kill; a child made by fork
// keeps the creator's attachment.
#include "platform/baseboard/bcCmd.h"

class bcShmRegion
{
public:
    bcShmRegion() = default;
    ~bcShmRegion();
    bcShmRegion(const bcShmRegion&) = delete;
    bcShmRegion& operator=(const bcShmRegion&) = delete;

    // Makes a private segment the size of a region, attaches it and initialises the region.
    // False (and nothing attached) when the system refuses.
    bool create();
    // Attaches an existing segment; false when it cannot be attached, is too small, or does not
    // hold a region (its header is checked).
    bool attach(int id);
    void detach();

    bcRegion* region();
    int id() const;

private:
    bcRegion* mRegion = nullptr;
    int mId = -1;
};
