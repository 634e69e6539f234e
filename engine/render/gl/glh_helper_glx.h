#pragma once
// The GLX half of the GL extension helper: the core GLX entry points, looked up by name at program
// start, and the frame-synchronisation, frame-buffer-configuration and pbuffer extensions. GLX
// types stay out of this header; the calls are made in platform/linux/glh_helper_glx.cpp.
#include <cstdint>

namespace ko {

// The address lookup behind every entry-point search (glXGetProcAddressARB; tests replace it).
typedef void* (*GetProcAddressProc)(const char* name);
extern GetProcAddressProc g_pGetProcAddress;

// Looks the name up with "ARB" appended, then with "EXT", then plain, and stores the first address
// found, or null, into the slot. Nothing for a null slot or name; a name too long for the 128-byte
// work buffer finds nothing.
void sGLH_GET_EXTPROC_notype(void** slot, const char* name);

// True when the blank-separated extension list names the extension as a whole word.
bool hasExtension(const char* list, const char* name);

class glh_helper_glx
{
public:
    enum { kCORE_ENTRY_POINTS = 37 };
    static const char* const kCoreEntryNames[kCORE_ENTRY_POINTS];

    void* apCoreEntry[kCORE_ENTRY_POINTS];

    // Frame synchronisation.
    bool bSwapControl;
    void* pglXSwapIntervalSGI;
    bool bVideoSync;
    void* pglXGetVideoSyncSGI;
    void* pglXWaitVideoSyncSGI;

    // Frame-buffer configurations and pbuffers.
    bool bFBConfig;
    void* apFBConfigEntry[6];
    bool bPBuffer;
    void* apPBufferEntry[5];

    // Diagnostic strings of the last init_glx_extensions ("" for a missing one).
    const char* strServerVendor;
    const char* strServerVersion;
    const char* strServerExtensions;
    const char* strClientVendor;
    const char* strClientVersion;
    const char* strClientExtensions;
    const char* strScreenExtensions;

    void create_glx();
    void destroy_glx();
    // Once the display is open: reads the GLX strings and decides the capabilities. A capability
    // needs its entry points and its extension in the screen's GLX extension string (a loader may
    // hand out an address for any name, so a found address alone proves nothing).
    void init_glx_extensions();
    void term_glx_extensions();

    // The frame-wait calls (nothing without the capability). waitVideoSync returns false when the
    // wait was refused or not possible.
    bool waitVideoSync(uint32_t interval);
    bool swapInterval(uint32_t interval);
};

extern glh_helper_glx g_glh_helper_glx;

} // namespace ko
