#pragma once
// The force-feedback board's frames on its serial line, in both directions: four bytes,
//
//     opcode | arg1 | arg2 | sum = (opcode + arg1 + arg2) & 0xFF
//
// Opcodes have bit 7 set and arguments have it clear, so a reader that lost a byte finds the
// next frame start by itself: it drops bytes until an opcode byte is followed by two argument
// bytes and the right sum.
#include <cstddef>
#include <cstdint>

namespace arcade {

// clang-format off
enum SerialOpcode : uint8_t {
    //                          arg1                             arg2
    SERIAL_SERVO_OFF  = 0x80, // 0                                0
    SERIAL_SERVO_ON   = 0x81, // 0                                0
    SERIAL_CENTERING  = 0x82, // 0                                0
    SERIAL_TORQUE     = 0x83, // 0: -1 (wheel right), 1: +1 (left) amount 0-127
    SERIAL_VIBRATION  = 0x84, // level 0-127                      period 0-127
    SERIAL_VISCOSITY  = 0x85, // first value                      second value
    SERIAL_REQUEST    = 0x86, // request value 0-127              0
    SERIAL_STATUS     = 0x87, // request 0; reply: status         request 0; reply: the last
                              // (0 fine, else the board's fault) command's opcode & 0x7F
};
// clang-format on

enum : uint8_t {
    kSERIAL_OPCODE_FIRST = SERIAL_SERVO_OFF,
    kSERIAL_OPCODE_LAST = SERIAL_STATUS,
    kSERIAL_ARG_MAX = 0x7F,
};
enum : size_t { kSERIAL_FRAME_SIZE = 4 };

struct SerialFrame
{
    uint8_t opcode = 0;
    uint8_t arg1 = 0;
    uint8_t arg2 = 0;
};

// The frame's four bytes. False (out untouched) for an unknown opcode or an argument above 0x7F.
bool encodeSerialFrame(const SerialFrame& frame, uint8_t out[kSERIAL_FRAME_SIZE]);
// True for a known opcode, arguments in range and the right sum.
bool decodeSerialFrame(const uint8_t in[kSERIAL_FRAME_SIZE], SerialFrame* frame);
// The sum byte of the three leading bytes.
inline uint8_t serialFrameSum(uint8_t opcode, uint8_t arg1, uint8_t arg2)
{
    return static_cast<uint8_t>(opcode + arg1 + arg2);
}

// Cuts frames out of a byte stream that arrives in pieces of any size. Keeps at most one partial
// frame between calls.
class SerialFrameReader
{
public:
    // Feeds bytes; every whole, valid frame found is passed to sink(context, frame) in order.
    // Returns the number of frames passed.
    size_t feed(const uint8_t* bytes, size_t count, void (*sink)(void*, const SerialFrame&),
                void* context);

    // Bytes dropped while looking for a frame start (garbage, bad sums, unknown opcodes).
    uint64_t droppedBytes() const { return _dropped; }
    uint64_t framesRead() const { return _frames; }
    void reset();

private:
    uint8_t _pending[kSERIAL_FRAME_SIZE] = {};
    size_t _pendingCount = 0;
    uint64_t _dropped = 0;
    uint64_t _frames = 0;
};

} // namespace arcade
