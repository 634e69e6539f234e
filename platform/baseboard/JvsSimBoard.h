#pragma once
// A simulated JVS I/O board on the bus behind the baseboard: it takes request frames as they go
// over the wire and answers in real JVS framing, so the codec is exercised end to end. Its
// switches, analogue channels and coin chutes come from a scripted panel (tests, or a development
// feeder above); the general-output bytes it receives are recorded. Modes: one board (the
// cabinet's), no board (nothing ever answers) and a deficient board whose feature report lacks
// what the game needs. Thread-safe: the panel may be scripted while the baseboard services it.
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/baseboard/amJvs.h"

class amJvsSimBoard
{
public:
    enum class Mode { Present, Absent, Deficient };

    // The panel: what the cabinet's controls read now. Switch bytes in JVS order.
    struct Panel
    {
        uint8_t system = 0; // bit 7 TEST
        uint8_t switches[kAM_JVS_MAX_PLAYERS][kAM_JVS_SWITCH_BYTES] =
            {};                                   // byte 0: 7 START, 6 SERVICE ...
        uint16_t analog[kAM_JVS_MAX_ANALOG] = {}; // upper byte used
    };

    // Controls pressed by a script on top of the panel: its switch bits are ORed into the
    // panel's, and each analogue channel with its bit in analogSet reads the overlay's value
    // instead of the panel's. The development feeder writes only the panel, so the two never
    // overwrite each other.
    struct Overlay
    {
        Panel panel;
        uint16_t analogSet = 0;
    };

    explicit amJvsSimBoard(Mode mode = Mode::Present);

    Mode mode() const;
    // The features this board reports (the deficient board's fall short of the game's needs).
    amJvsFeatures features() const;

    // The bus side: one request frame in, the reply frame out. Returns the reply's size, 0 when
    // the board does not answer (no board, not addressed, a broadcast, a damaged request).
    size_t exchange(const uint8_t* request, size_t size, uint8_t* reply, size_t capacity);

    // Panel script.
    void setPanel(const Panel& panel);
    Panel panel() const;
    void setOverlay(const Overlay& overlay);
    Overlay overlay() const;
    void setSystem(uint8_t bits);
    void setSwitchByte(size_t player, size_t byte, uint8_t bits);
    void setAnalog(size_t channel, uint16_t value);
    void insertCoins(size_t slot, uint16_t count); // the chute's 14-bit counter wraps
    // Top two bits of a coin slot (0 normal, 1 jam, 2 counter disconnected, 3 busy).
    void setCoinCondition(size_t slot, uint8_t condition);

    // Recorded general outputs: the bytes of the last write and how many writes arrived.
    std::vector<uint8_t> lastOutput() const;
    uint32_t outputWrites() const;

    // Address assigned by the master, 0 before.
    uint8_t address() const;
    // Requests addressed to this board and answered.
    uint32_t answered() const;

    // Fault injection for the next `count` replies: a wrong sum, or a frame cut in half.
    void injectBadSum(uint32_t count);
    void injectCutReply(uint32_t count);

private:
    size_t answer(const amJvsFrame& request, uint8_t* reply, size_t capacity);

    mutable std::mutex mMutex;
    Mode mMode;
    Panel mPanel;
    Overlay mOverlay;
    uint16_t mCoins[kAM_JVS_MAX_COIN_SLOTS] = {};
    uint8_t mCoinCondition[kAM_JVS_MAX_COIN_SLOTS] = {};
    std::vector<uint8_t> mLastOutput;
    uint32_t mOutputWrites = 0;
    uint8_t mAddress = 0;
    uint32_t mAnswered = 0;
    uint32_t mBadSums = 0;
    uint32_t mCutReplies = 0;
};
