#include "cabinet/SerialFrame.h"

namespace arcade {

namespace {

bool knownOpcode(uint8_t opcode)
{
    return opcode >= kSERIAL_OPCODE_FIRST && opcode <= kSERIAL_OPCODE_LAST;
}

} // namespace

bool encodeSerialFrame(const SerialFrame& frame, uint8_t out[kSERIAL_FRAME_SIZE])
{
    if (!knownOpcode(frame.opcode) || frame.arg1 > kSERIAL_ARG_MAX || frame.arg2 > kSERIAL_ARG_MAX)
        return false;
    out[0] = frame.opcode;
    out[1] = frame.arg1;
    out[2] = frame.arg2;
    out[3] = serialFrameSum(frame.opcode, frame.arg1, frame.arg2);
    return true;
}

bool decodeSerialFrame(const uint8_t in[kSERIAL_FRAME_SIZE], SerialFrame* frame)
{
    if (!knownOpcode(in[0]) || in[1] > kSERIAL_ARG_MAX || in[2] > kSERIAL_ARG_MAX
        || in[3] != serialFrameSum(in[0], in[1], in[2]))
        return false;
    frame->opcode = in[0];
    frame->arg1 = in[1];
    frame->arg2 = in[2];
    return true;
}

size_t SerialFrameReader::feed(const uint8_t* bytes, size_t count,
                               void (*sink)(void*, const SerialFrame&), void* context)
{
    // Invariant: _pending[0] is a known opcode and the bytes after it are arguments (bit 7 clear).
    size_t passed = 0;
    for (size_t i = 0; i < count; ++i) {
        uint8_t byte = bytes[i];
        bool argumentSlot = _pendingCount == 1 || _pendingCount == 2;
        if (_pendingCount == 0 || (argumentSlot && (byte & 0x80))) {
            // A byte with bit 7 set where an argument belongs ends the try; it may start the next.
            _dropped += _pendingCount;
            _pendingCount = 0;
            if (!knownOpcode(byte)) {
                ++_dropped;
                continue;
            }
        }
        _pending[_pendingCount++] = byte;
        if (_pendingCount < kSERIAL_FRAME_SIZE)
            continue;
        SerialFrame frame;
        _pendingCount = 0;
        if (decodeSerialFrame(_pending, &frame)) {
            ++_frames;
            ++passed;
            if (sink)
                sink(context, frame);
            continue;
        }
        // A bad sum: the start was wrong or a byte was lost. The arguments cannot start a frame;
        // the sum byte can.
        if (knownOpcode(_pending[3])) {
            _dropped += 3;
            _pending[0] = _pending[3];
            _pendingCount = 1;
        } else {
            _dropped += 4;
        }
    }
    return passed;
}

void SerialFrameReader::reset()
{
    _pendingCount = 0;
    _dropped = 0;
    _frames = 0;
}

} // namespace arcade
