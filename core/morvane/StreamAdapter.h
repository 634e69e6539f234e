#pragma once
// A filter over another stream (the target) that transforms the bytes passing through it. Its
// mode and state are always those of its target. Set-up order: construct, initialise the
// subclass's buffers, attach the target, then initialise for reading or for writing.
#include "core/morvane/Stream.h"

namespace morvane {

class StreamAdapter : public Stream
{
public:
    StreamAdapter();
    // As detach(): flushes the target and deletes it when owned.
    ~StreamAdapter() override;

    bool isAvailable() const override;
    bool isTerminated() const override;
    STREAM_MODE getStreamMode() const override;
    void setStreamMode(STREAM_MODE mode) override;
    STREAM_STATE getStreamState() const override;
    void setStreamState(STREAM_STATE state) override;
    unsigned getStreamSize() const override;

    // detach() first, then keeps the target; owns: the adapter deletes it when letting go.
    virtual void attach(Stream* target, bool owns);
    // Flushes the target, deletes it when owned, and forgets it.
    virtual void detach();

    Stream* getTarget() const { return _pTarget; }
    bool isOwningTarget() const { return _bOwnsTarget; }
    bool isRefused() const { return _refused != 0; }

protected:
    // A refused adapter (wrong or missing header, target not ready) is neither available nor
    // readable.
    void setRefused(bool refused) { _refused = refused ? 1 : 0; }

    bool _bOwnsTarget;
    int _refused;
    Stream* _pTarget;
};

} // namespace morvane
