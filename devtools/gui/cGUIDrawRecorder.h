#pragma once
// A recorder of the GUI controls' drawing, for tests and the fuzz target: installed, it sees each
// primitive a control draws (after the primitive work buffer granted its room) and each text it
// queues, and says whether GL draws the primitive too. Null unless installed; main thread only.
#include <cstdint>

#include "engine/render/sFix.h"
#include "engine/scene/math/sColor8.h"

class cGUIDrawRecorder
{
public:
    struct Draw
    {
        uint32_t primitiveType;
        uint32_t vertexFormat;
        uint32_t matrixMode;
        uint32_t count;
        const void* vertices; // valid during the call only
        _sSerial::_sColor8 colour;
        bool alphaBlend;
        uint8_t blendMode;
        uint16_t depthBias;
    };

    virtual ~cGUIDrawRecorder() = default;
    // True: the primitive also goes on to GL.
    virtual bool onDraw(const Draw& draw) = 0;
    // Seen before the text is queued on the overlay; the text is valid during the call only.
    virtual void onText(long x, long y, _sFix::FIX_COLOR_TYPE colour, const char* text) = 0;

    // The recorder installed before is returned; null uninstalls.
    static cGUIDrawRecorder* install(cGUIDrawRecorder* recorder);
    static cGUIDrawRecorder* get() { return s_pInstalled; }

private:
    static cGUIDrawRecorder* s_pInstalled;
};
