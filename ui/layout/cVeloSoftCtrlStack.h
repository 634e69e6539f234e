#pragma once
// The soft-control stack: values game code pushed through the effect setters, kept per trunk,
// module code and index, so that they can be written again into a module the runtime makes anew
// (a leaf its branch creates, a module list switched by the layout itself). The packets form one
// array allocated once; a fill reuses the packet of the same (trunk, index, code) or takes a free
// one, and a packet's text buffer is kept while later texts fit.
//
//     cVeloSoftCtrlStack stack;
//     stack.initialize(512);
//     sSoftCtrlPacket* p = stack.getStack(trunk, index, code);   // match, else a free one
//     ... fill p ...
//     stack.executeStack(trunk, code);   // the module of code was made again: replay
//     stack.erase(trunk);                // the trunk switched module lists or went away
//
// Main thread only.
#include <cstdint>

class cVeloEffect;
struct _vlkTrunkStatus;

// One stored value. Type 0 marks a free packet.
struct sSoftCtrlPacket
{
    enum : int32_t {
        kFREE = 0,
        kLAYER_DRAW = 1,
        kPATTERN_LIST = 2,
        kOLF_TEXT = 3,
        kOLF_TEXT_EX = 4,
        kOLF_TEXT_ARRAY = 5,
        kOLF_TEXT_ARRAY_EX = 6,
        kPRIMITIVE_TEXTURE = 8,
        kUV_CONTROL = 11,
    };

    uint8_t written = 0; // 1 once filled
    int32_t type = kFREE;
    const _vlkTrunkStatus* owner = nullptr;
    cVeloEffect* effect = nullptr; // whose setter replays it
    int32_t spare[2] = {0, 0};     // -1 on every fill
    int32_t code = 0;
    int32_t index = 0;             // layer, entry or text slot; 0 for single values
    int32_t value = 0;             // the number to replay; 0 for texts and textures
    uint8_t* buffer = nullptr;     // owned: a text with its terminator, or a texture pointer
    uint32_t bufferLength = 0;     // bytes of buffer, 0 without one

    bool inUse() const { return type != kFREE; }
};

class cVeloSoftCtrlStack
{
public:
    cVeloSoftCtrlStack() = default;
    ~cVeloSoftCtrlStack();
    cVeloSoftCtrlStack(const cVeloSoftCtrlStack&) = delete;
    cVeloSoftCtrlStack& operator=(const cVeloSoftCtrlStack&) = delete;

    // count free packets (a previous array is destroyed first); false when they cannot be had.
    bool initialize(unsigned long count);
    // The packet in use of that owner, index and code (the type is not compared), else the free
    // packet with the highest position, else null.
    sSoftCtrlPacket* getStack(const _vlkTrunkStatus* trunk, long index, long code);
    // Replays every packet of that owner and code, in array order, through its effect's setter
    // with push false.
    void executeStack(const _vlkTrunkStatus* trunk, long code);
    // The setters sit above the stack: the effects install the call that replays one packet
    // (every packet is filled by an effect, so one exists before any packet does).
    typedef void (*Replayer)(const sSoftCtrlPacket& packet);
    static void setReplayer(Replayer replayer) { s_replayer = replayer; }
    static Replayer getReplayer() { return s_replayer; }
    // Frees the packet's buffer and marks it free (a position past the array: nothing).
    void erase(unsigned long position);
    void erase(const _vlkTrunkStatus* trunk);
    long getSoftCtrlPacketCount() const;
    // Frees every buffer and the array.
    void destroy();

    unsigned long length() const { return _length; }
    const sSoftCtrlPacket* packet(unsigned long position) const
    {
        return position < _length ? &_pPackets[position] : nullptr;
    }

    // Buffer handling of a fill (the effect setters): makes the buffer hold at least bytes,
    // reusing one that is large enough; false when it cannot be allocated (packet unchanged).
    static bool reserve(sSoftCtrlPacket& packet, uint32_t bytes);
    static void freeBuffer(sSoftCtrlPacket& packet);

private:
    static Replayer s_replayer;

    sSoftCtrlPacket* _pPackets = nullptr;
    unsigned long _length = 0;
};
