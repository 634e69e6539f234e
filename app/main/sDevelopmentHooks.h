#pragma once
// How the root sequence reaches the developer tools, which sit above it and ship only in the
// developer program. That program fills the table before the engine starts; the game leaves it
// null, so the root starts the game flow and links nothing of the tools.
#include <cstdint>

class cSequence;

struct sDevelopmentHooks
{
    // The developer menu, seqTest. decideId: the id to decide at its first tick (-d N), or -1.
    cSequence* (*makeMenu)(int32_t decideId);
    // Runs once, right before the menu starts: the development keyboard and mouse on, the
    // renderer's debug output to standard output.
    void (*enter)();
};

// Process-wide, null entries at start; main thread only.
extern sDevelopmentHooks g_developmentHooks;

// The line torvane writes to standard error for -d.
constexpr const char* kNO_DEVELOPER_TOOLS = "developer tools are not in this program";
