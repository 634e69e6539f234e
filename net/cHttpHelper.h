#pragma once
// The minimal HTTP/1.0 GET client for the attract screen's news text and the developer car
// database. Callers run it inside jobs: it waits (10 ms between reads, 10 s at most in all, the
// host name's look-up included).
#include <cstddef>
#include <cstdint>

// A response taken in pieces as they arrive, into a buffer of the body's size plus room for the
// status line and headers. Complete on the Content-Length, or on a close after the header block
// when there is none; a status other than 2xx, a malformed header block, a Content-Length that
// does not fit, or a response that fills the buffer first is a failure.
class cHttpResponse
{
public:
    enum State : int32_t {
        STATE_RECEIVING = 0,
        STATE_COMPLETE = 1,
        STATE_FAILED = 2,
    };
    enum : size_t {
        kHEADER_ROOM = 1536,       // room beyond the body's size, as the buffer was always sized
        kMAX_BODY_SIZE = 1u << 26, // caller sizes above this are taken as this
    };

    // `bodySize` is the caller's body buffer size (one byte of it for the terminator).
    explicit cHttpResponse(size_t bodySize);
    ~cHttpResponse();
    cHttpResponse(const cHttpResponse&) = delete;
    cHttpResponse& operator=(const cHttpResponse&) = delete;

    // Bytes as received; the state after them.
    State feed(const char* data, size_t length);
    // The peer closed: complete only after the header block and without a Content-Length.
    State close();

    State state() const { return _state; }
    int32_t status() const { return _status; }
    // The body received (the Content-Length when there is one).
    size_t bodyLength() const;
    const char* bodyData() const;
    // Room left in the buffer; 0 once it is full.
    size_t space() const { return _capacity - _length; }
    bool valid() const { return _buffer != nullptr; }

private:
    State parseHeader();

    char* _buffer = nullptr;
    size_t _capacity = 0;
    size_t _length = 0;
    size_t _bodyStart = 0; // 0 until the header block ended
    bool _hasLength = false;
    size_t _contentLength = 0;
    int32_t _status = 0;
    State _state = STATE_RECEIVING;
};

class cHttpHelper
{
public:
    enum : long {
        kBAD_REQUEST = -94,   // not "http://host...", a bad port or character, no body buffer
        kNOT_SENT = -97,      // the request could not be sent whole
        kNOT_CONNECTED = -98, // the connection could not be made
        kBAD_RESPONSE = -96,  // failed, incomplete, not 2xx, or no answer in time
    };
    enum : uint32_t {
        kTIME_LIMIT_MS = 10000,
        kREAD_PAUSE_MS = 10,
        kCONNECT_POLLS = 11, // 5 ms apart
        kURL_LIMIT = 511,    // characters after "http://"
    };

    // GETs `url` into `body` (at most size - 1 bytes, terminated). The number of body bytes
    // received (more than were copied when the body did not fit), or a negative code above.
    static long openURL(const char* url, char* body, long size);

    // The pieces of a URL: false (kBAD_REQUEST) when it is not "http://" with a host, has a
    // space or control character, a port that is not 1-65535, or is too long.
    struct Target
    {
        char host[kURL_LIMIT + 1];
        uint16_t port;
        char path[kURL_LIMIT + 2]; // "/" when the URL has none
    };
    static bool parseURL(const char* url, Target* target);
};
