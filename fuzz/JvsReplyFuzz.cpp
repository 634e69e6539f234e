// The JVS reply decoder: bytes off the bus split into frames, each good frame parsed as a poll
// reply against a layout taken from the input, as a feature report and as an identification.
// Every good frame must encode back to a frame that decodes to the same content, every refusal
// must move on, and nothing read may leave its bounds. Seeds are written by
// tests/platform/baseboard/JvsCorpusTest.cpp.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "fuzz/JvsReplyFuzz.h"
#include "platform/baseboard/amJvs.h"

namespace {

void checkRoundTrip(const amJvsFrame& frame)
{
    uint8_t wire[kAM_JVS_MAX_FRAME];
    const int n = amJvsEncode(frame.node, frame.data, frame.count, wire, sizeof wire);
    if (frame.count == 0) {
        if (n != -1)
            std::abort();
        return;
    }
    amJvsFrame again;
    size_t used = 0;
    if (n <= 0 || amJvsDecode(wire, size_t(n), &again, &used, nullptr) != AM_JVS_DECODE_OK
        || used != size_t(n) || again.node != frame.node || again.count != frame.count
        || std::memcmp(again.data, frame.data, frame.count) != 0)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < kJVS_FUZZ_LAYOUT_BYTES)
        return 0;
    const amJvsPollLayout layout = jvsFuzzLayout(data);
    const uint8_t* wire = data + kJVS_FUZZ_LAYOUT_BYTES;
    const size_t wireSize = size - kJVS_FUZZ_LAYOUT_BYTES;

    amJvsCounters counters;
    size_t at = 0;
    while (at < wireSize) {
        amJvsFrame frame;
        size_t used = 0;
        const amJvsDecodeResult result =
            amJvsDecode(wire + at, wireSize - at, &frame, &used, &counters);
        if (used == 0 && result != AM_JVS_DECODE_NO_FRAME)
            std::abort(); // a refusal that does not move on would loop for ever
        if (used > wireSize - at)
            std::abort();
        at += used;
        if (result == AM_JVS_DECODE_NO_FRAME)
            break;
        if (result != AM_JVS_DECODE_OK)
            continue;
        checkRoundTrip(frame);

        amJvsInputs inputs;
        const bool inBounds = layout.players <= kAM_JVS_MAX_PLAYERS
                              && layout.switchBytes <= kAM_JVS_SWITCH_BYTES
                              && layout.coinSlots <= kAM_JVS_MAX_COIN_SLOTS
                              && layout.analogChannels <= kAM_JVS_MAX_ANALOG
                              && layout.outputCount <= kAM_JVS_MAX_OUTPUT_BYTES;
        if (amJvsParsePoll(layout, frame.data, frame.count, &inputs) && !inBounds)
            std::abort(); // a layout past the bounds must never be accepted
        amJvsFeatures features;
        amJvsParseFeatures(frame.data, frame.count, &features);
        char id[kAM_JVS_ID_SIZE];
        if (amJvsParseId(frame.data, frame.count, id) && std::strlen(id) >= kAM_JVS_ID_SIZE)
            std::abort();
        uint8_t request[kAM_JVS_MAX_DATA];
        amJvsBuildPoll(layout, frame.data, request, sizeof request);
    }
    return 0;
}
