#pragma once
// The GLX side of the render targets: the window's own context, pbuffers with contexts that share
// objects with it, and switching the current context between them. Records are the targets'
// pbuffer records (_sSceneFrameBuffer::PBuffer); a record whose display is null is the window's,
// whose display is g_pDisplay. Main thread only.
#include <cstdint>

#include "engine/render/gl/sSceneFrameBuffer.h"

namespace ko::platform {

typedef _sSceneFrameBuffer::PBuffer SurfaceRecord;

// What a pbuffer is asked for: the colour bits of its format, and the record's depth, stencil and
// multisample counts.
struct SurfaceFormat
{
    int red;
    int green;
    int blue;
    int alpha;
    bool floating;
    int depth;
    int stencil;
    int samples;
};

// The context current on the calling thread, with its drawable and display (all null or 0 when
// none is).
struct CurrentSurface
{
    _XDisplay* display;
    unsigned long drawable;
    __GLXcontextRec* context;
};

// A direct context for the window's visual, made current on the window: fills drawable, a null
// display and the context. False, the record untouched, when there is no visual or the context
// cannot be made or made current.
bool createWindowContext(SurfaceRecord* surface, uint32_t fsaaSamples);
// A pbuffer of the record's width and height on the current display (else the window's), with
// a direct context sharing objects with shareWith: fills drawable, display and context. A
// request that no configuration meets exactly is reported ("can't Find PBuffer pixelformat") and
// takes the first configuration offered. False, the record untouched, when none is offered or
// the pbuffer or its context cannot be made.
bool createPbuffer(SurfaceRecord* surface, const SurfaceFormat& format, __GLXcontextRec* shareWith);
// Destroys a pbuffer record's context and pbuffer on its display.
void destroyPbuffer(const SurfaceRecord& surface);
// Releases the window record's context when it is current, then destroys it; nothing while the
// window's display is closed.
void destroyWindowContext(const SurfaceRecord& surface);

// True when the record's context is the current one.
bool isContextCurrent(const SurfaceRecord& surface);
// True when the record's context and drawable are the current ones.
bool isCurrent(const SurfaceRecord& surface);
// Makes the record's context current on its drawable. An X error raised by the switch (a drawable
// that is gone) counts as failure even when the call returned success; on failure the previous
// context is current again (or none, when there was none).
bool makeCurrent(const SurfaceRecord& surface);

CurrentSurface currentSurface();
// Makes a remembered context current again; false when that fails.
bool makeCurrent(const CurrentSurface& surface);

} // namespace ko::platform
