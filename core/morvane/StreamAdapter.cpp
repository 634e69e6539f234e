#include "core/morvane/StreamAdapter.h"

namespace morvane {

StreamAdapter::StreamAdapter() : _bOwnsTarget(false), _refused(0), _pTarget(nullptr) {}

StreamAdapter::~StreamAdapter()
{
    StreamAdapter::detach();
}

bool StreamAdapter::isAvailable() const
{
    if (_refused || !_pTarget)
        return false;
    return _pTarget->isAvailable();
}

bool StreamAdapter::isTerminated() const
{
    if (_refused || !_pTarget)
        return true;
    return _pTarget->isTerminated();
}

Stream::STREAM_MODE StreamAdapter::getStreamMode() const
{
    return _pTarget ? _pTarget->getStreamMode() : STREAM_MODE_NONE;
}

void StreamAdapter::setStreamMode(STREAM_MODE) {}

Stream::STREAM_STATE StreamAdapter::getStreamState() const
{
    return _pTarget ? _pTarget->getStreamState() : STREAM_STATE_IDLE;
}

void StreamAdapter::setStreamState(STREAM_STATE) {}

unsigned StreamAdapter::getStreamSize() const
{
    return 0;
}

void StreamAdapter::attach(Stream* target, bool owns)
{
    detach();
    _bOwnsTarget = owns;
    _pTarget = target;
}

void StreamAdapter::detach()
{
    if (!_pTarget)
        return;
    Stream* target = _pTarget;
    _pTarget = nullptr;
    target->flush();
    if (_bOwnsTarget)
        delete target;
    _bOwnsTarget = false;
}

} // namespace morvane
