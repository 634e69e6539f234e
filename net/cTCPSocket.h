#pragma once
// The stream socket: connects to its member peer, sends whole small messages and receives what
// is there, never waiting on readiness unless it was opened blocking.
#include "net/cSocket.h"

class cTCPSocket : public cSocket
{
public:
    enum : int {
        kCONNECTED = 0,
        kIN_PROGRESS = 2,
        kFAILED = 3,
    };

    // The address connect uses; set with determine or copied in by the owner.
    cHostEntry _hostEntry;

    explicit cTCPSocket(SOCK_BLOCK_MODE mode);

    // The descriptor, non-blocking for block mode 1; 1 when it could not be created, else 0.
    bool open() override;
    // 0 connected; 2 in progress (non-blocking); 3 any other failure.
    int connect();
    // The outcome of a connection in progress, from the socket's pending error: 0 connected,
    // 2 still in progress, 3 failed (refused, unreachable, timed out, closed).
    int checkConnect() const;
    // One send without a signal and without waiting; bytes sent or -1. No partial-send loop.
    long send(const char* data, long length);
    // When readable: one recv of at most size - 1 bytes, the byte after them set to 0, the count
    // returned. -1 when the peer closed, on an error, or when size is below 2 (no room for a byte
    // and the terminator). 0 when nothing is pending (nothing read).
    long receive(char* buffer, long size);
    // Writable (or failed: a pending error also wakes a writer); 1 or 0.
    int sendPolling() const;
    // Readable, closed by the peer or failed; 1 or 0.
    int receivePolling() const;
};
