#include "core/morvane/StreamAdapterLZSS.h"

namespace morvane {

StreamAdapterLZSS::StreamAdapterLZSS() : CodecStreamAdapterFor(kFORMAT) {}

void StreamAdapterLZSS::initialize(STREAM_MODE mode)
{
    // The buffers of a direction are allocated when it is chosen, so mode 0 allocates nothing.
    if (mode == STREAM_MODE_READ) {
        initializeRead();
    } else if (mode == STREAM_MODE_WRITE) {
        initializeWrite();
    }
}

void StreamAdapterLZSS::terminate()
{
    releaseAll();
}

} // namespace morvane
