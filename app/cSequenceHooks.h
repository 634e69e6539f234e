#pragma once
// What the sequence manager calls of the layers above it: the renderer's update and draw
// brackets, the camera channels and the layout managers. Each of those fills its entries when it
// is created and clears them when it goes; a null entry is skipped, so the sequence tree runs on
// its own (as in the tests).

struct cSequenceHooks
{
    // Renderer: around the update pass and around the draw pass.
    void (*pRendererBeginUpdate)();
    void (*pRendererEndUpdate)();
    void (*pRendererBeginDraw)();
    void (*pRendererEndDraw)();

    // Camera interface: updates every camera channel; set only while the interface exists.
    void (*pUpdateCameraChannels)(bool paused);

    // Layout managers: the pack manager and the manager update after the update pass; the draw
    // runs begin, pack draw, draw, end after the draw pass.
    void (*pLayoutPackUpdate)();
    void (*pLayoutUpdate)();
    void (*pLayoutBegin)();
    void (*pLayoutPackDraw)();
    void (*pLayoutDraw)();
    void (*pLayoutEnd)();
};

// Process-wide, zero at start; main thread only.
extern cSequenceHooks g_sequenceHooks;
