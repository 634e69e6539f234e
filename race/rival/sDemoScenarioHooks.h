#pragma once
// What the monologue asks of the story's cut-scene scenario tables, which lie above the race:
// the scenario's car and attribute numbers of a car's short name, and the stage number of a
// rival key. The scenario's owner fills the table; unset, every name is unknown.
struct sDemoScenarioHooks
{
    // Writes the car number (28 to 54) and up to four attribute numbers (55 to 65, -1 for none)
    // of a short name; writes nothing for a name not in the table.
    void (*getCarInfo)(const char* name, long& car, long* attributes) = nullptr;
    // The stage number (1 to 26) of a rival key, -1 when not found.
    long (*getStageInfo)(const char* key) = nullptr;
};

// Process-wide; main thread only.
extern sDemoScenarioHooks g_demoScenarioHooks;
