#pragma once
// What the course model asks of the navigation map, which the race HUD above it builds: the HUD
// fills the table when it starts and clears it when it goes. While pCreate is empty no map is
// made, and a model without a map skips every map step.
class cNavimap;

struct cNavimapHooks
{
    // A new map initialised from the (redirected) file name; null when none could be made.
    cNavimap* (*pCreate)(const char* fileName);
    void (*pUpdate)(cNavimap* map);
    void (*pDraw)(cNavimap* map);
    void (*pSetVisible)(cNavimap* map, bool visible);
    // Destroys and deletes a map pCreate made.
    void (*pDelete)(cNavimap* map);
};

// Process-wide, zero at start; main thread only.
extern cNavimapHooks g_navimapHooks;
