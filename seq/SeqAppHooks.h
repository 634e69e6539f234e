#pragma once
// What the scene sequences ask of the application above them: its test flag, its error code,
// its game phase and mode word and its sound. The application fills the table before it starts
// a sequence that reads it; a null entry answers false, 0 or does nothing, so the sequences run
// on their own in tests.
#include <cstdint>

struct sSeqAppHooks
{
    bool (*isTestMode)() = nullptr;
    int32_t (*errorCode)() = nullptr;
    // The phase in bits 16 and up, the mode in bits 0-15 (0xFFFF: none).
    void (*setPhaseMode)(int32_t word) = nullptr;
    // Stops the stream players and the cue players, so that nothing sounds.
    void (*stopSound)() = nullptr;
};

extern sSeqAppHooks g_seqAppHooks;

inline bool seqAppTestMode()
{
    return g_seqAppHooks.isTestMode != nullptr && g_seqAppHooks.isTestMode();
}

inline int32_t seqAppErrorCode()
{
    return g_seqAppHooks.errorCode != nullptr ? g_seqAppHooks.errorCode() : 0;
}

inline void seqAppSetPhaseMode(int32_t word)
{
    if (g_seqAppHooks.setPhaseMode != nullptr)
        g_seqAppHooks.setPhaseMode(word);
}
