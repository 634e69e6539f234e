#pragma once
// Stream adapter that compresses what is written to it with LZSS into its target and
// decompresses what is read through it: the 4-byte header "YS" 1 0, then the groups of
// LzssEncoder/LzssDecoder. Set-up: construct, initialize(0), attach(target, true), then
// initializeWrite or initializeRead.
//
// Beyond its target's state the adapter reports its own failures as STREAM_STATE_FAILED: data
// that ends inside a group, a target that took fewer bytes than given, a write after the data
// was ended, or buffers that could not be allocated.
#include "core/morvane/CodecStreamAdapterFor.h"
#include "core/morvane/LzssDecoder.h"
#include "core/morvane/LzssEncoder.h"

namespace morvane {

extern template class CodecStreamAdapterFor<LzssDecoder, LzssEncoder>;

class StreamAdapterLZSS : public CodecStreamAdapterFor<LzssDecoder, LzssEncoder>
{
public:
    static constexpr unsigned char kFORMAT = 1;

    // Destruction ends written data and frees the buffers before the target is let go.
    StreamAdapterLZSS();

    // Mode 1 continues as initializeRead, mode 2 as initializeWrite, others do nothing.
    void initialize(STREAM_MODE mode);
    // Frees every buffer; terminateWrite frees the encoder's only.
    void terminate();
};

} // namespace morvane
