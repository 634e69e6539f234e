#pragma once
// The tool sequences the developer program holds, by their menu id. Each tool registers its
// maker from its own source file with a DevToolRegistrar, so a tool joins the menu by being
// linked into the program (whole archive) and the menu's table never names a class:
//
//     namespace {
//     const DevToolRegistrar kSampleTool(1, "seqSample",
//                                        []() -> cSequence* { return new seqSample; });
//     }
//
// The registrar's name must be unique in the library: unity batches join files' anonymous
// namespaces.
// Ids 1 to 19 are the menu's rows (seqTest), 20 to 25 the tools without a row, reached by -d N.
#include <cstdint>

class cSequence;

struct sDevTool
{
    int32_t id = 0;
    const char* name = nullptr; // the sequence's class, for messages
    cSequence* (*make)() = nullptr;
};

class DevToolRegistry
{
public:
    static constexpr int32_t kMAX_ID = 25;

    // False (and nothing changes) for an id outside 1 to kMAX_ID, a null maker or an id taken.
    static bool add(int32_t id, const char* name, cSequence* (*make)());
    // The tool of an id, or null when none is registered.
    static const sDevTool* find(int32_t id);
    // A new sequence of the tool, or null when the id has none.
    static cSequence* create(int32_t id);
    // How many ids have a tool.
    static int32_t count();
    // Puts a tool on an id whatever it held (a null maker empties it) and returns what it
    // held: tests stand probe tools in for the real ones and put those back.
    static sDevTool swap(int32_t id, const char* name, cSequence* (*make)());
};

struct DevToolRegistrar
{
    DevToolRegistrar(int32_t id, const char* name, cSequence* (*make)());
};
