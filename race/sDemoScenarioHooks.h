#pragma once
// The story cut scenes' scenario tables as the rival's lines read them: a car's number and
// attributes by the car's short name, a stage by a rival key. The cut-scene player lies above
// the race and fills the table; unset, every name is unknown.
#include <cstdint>

struct sDemoScenarioHooks
{
    // The car number (28..54) and up to four attribute numbers (55..65, -1 none) of a car's short
    // name; a name not in the table writes nothing.
    void (*pGetCarInfo)(const char* name, long& car, long* attributes) = nullptr;
    // The stage number (1..26) of a rival key, -1 when not found.
    long (*pGetStageInfo)(const char* key) = nullptr;
};

// Process-wide; main thread only.
extern sDemoScenarioHooks g_demoScenarioHooks;

inline void demoScenarioCarInfo(const char* name, long& car, long* attributes)
{
    if (g_demoScenarioHooks.pGetCarInfo != nullptr && name != nullptr)
        g_demoScenarioHooks.pGetCarInfo(name, car, attributes);
}

inline long demoScenarioStageInfo(const char* key)
{
    return g_demoScenarioHooks.pGetStageInfo != nullptr && key != nullptr
               ? g_demoScenarioHooks.pGetStageInfo(key)
               : -1;
}
