#include "core/morvane/StreamAdapterLZW.h"

namespace morvane {

StreamAdapterLZW::StreamAdapterLZW() : CodecStreamAdapterFor(kFORMAT) {}

void StreamAdapterLZW::initialize(STREAM_MODE)
{
    releaseAll();
    if (!_pTarget) {
        return;
    }
    switch (_pTarget->getStreamMode()) {
    case STREAM_MODE_READ:
        initializeRead();
        break;
    case STREAM_MODE_WRITE:
        initializeWrite();
        break;
    default:
        break;
    }
}

void StreamAdapterLZW::terminate()
{
    if (!_pTarget) {
        return;
    }
    if (_pTarget->getStreamMode() == STREAM_MODE_READ) {
        terminateRead();
    } else if (_pTarget->getStreamMode() == STREAM_MODE_WRITE) {
        terminateWrite();
    }
}

} // namespace morvane
