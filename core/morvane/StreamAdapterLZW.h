#pragma once
// Stream adapter that compresses what is written to it with LZW into its target and
// decompresses what is read through it: the 4-byte header "YS" 2 0, then the code stream of
// LzwEncoder/LzwDecoder. Set-up: construct, initialize, attach(target, true), then
// initializeRead or initializeWrite (initializeRead may also come before attach).
//
// Beyond its target's state the adapter reports its own failures as STREAM_STATE_FAILED: a code
// stream that is corrupt or ends inside a code, a target that took fewer bytes than given, a
// write after the code stream was ended, or tables that could not be allocated.
#include "core/morvane/CodecStreamAdapterFor.h"
#include "core/morvane/LzwDecoder.h"
#include "core/morvane/LzwEncoder.h"

namespace morvane {

extern template class CodecStreamAdapterFor<LzwDecoder, LzwEncoder>;

class StreamAdapterLZW : public CodecStreamAdapterFor<LzwDecoder, LzwEncoder>
{
public:
    static constexpr unsigned char kFORMAT = 2;

    // Destruction ends a written code stream and frees the tables before the target is let go.
    StreamAdapterLZW();

    // Frees the tables, then prepares the direction of the attached target (none: nothing).
    void initialize(STREAM_MODE mode);
    // Frees what the direction of the attached target uses.
    void terminate();
    using CodecStreamAdapter::terminateRead;
};

} // namespace morvane
