#pragma once
// What the game session needs of the match interface, which lies above this library: the
// interface's library fills the table (null entries: nothing is asked, nothing is deleted).
#include <cstdint>

class cMatchInterface;

struct sSessionHooks
{
    int32_t (*getProgress)(cMatchInterface* match) = nullptr;
    // Stops the matching and waits for its job.
    int32_t (*leave)(cMatchInterface* match) = nullptr;
    // Releases the interface's clients and deletes it.
    void (*destroy)(cMatchInterface* match) = nullptr;
};
extern sSessionHooks g_sessionHooks;
