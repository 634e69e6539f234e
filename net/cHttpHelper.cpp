/*
 * Fetches a text over HTTP/1.0 in one blocking call. The URL is split into host, port and path, a
 * non-blocking socket is connected by polling, one GET is sent, and each received chunk goes to a
 * response object that decides when the answer is whole. That object leaves its receiving state
 * once and then keeps its result, so the read loop tests only that state. One start time bounds
 * the look-up and the reading; the wait for the connection is bounded by a count of polls.
 */
#include "net/cHttpHelper.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <new>

#include "net/cNetClock.h"
#include "net/cTCPSocket.h"

namespace {

const char kSCHEME[] = "http://";
const char kSEPARATOR[] = "\r\n\r\n";
const useconds_t kCONNECT_PAUSE_US = 5000;

bool isUrlCharacter(unsigned char c)
{
    // Refusing blanks, CR and LF keeps the path a single word of the request line. Bytes from 0x80
    // up pass, which is why the parameter is unsigned.
    return c > 0x20 && c != 0x7F;
}

// Case-insensitive match of a header name at the start of a line.
bool headerIs(const char* line, size_t length, const char* name)
{
    const size_t nameLength = std::strlen(name);
    // Strictly greater, because the colon is read at line[nameLength]: a line that is only the
    // name has no such character.
    return length > nameLength && strncasecmp(line, name, nameLength) == 0
           && line[nameLength] == ':';
}

// A decimal value after a header's colon, blanks around it; false when it is not one or does not
// fit `limit`.
bool headerNumber(const char* value, size_t length, size_t limit, size_t* number)
{
    size_t at = 0;
    while (at < length && (value[at] == ' ' || value[at] == '\t'))
        ++at;
    size_t digits = 0;
    size_t parsed = 0;
    for (; at < length && value[at] >= '0' && value[at] <= '9'; ++at, ++digits) {
        parsed = parsed * 10 + size_t(value[at] - '0');
        // Tested after each digit, so the value stays near the limit and the multiplication cannot
        // overflow. With a limit of 2000, "20000" is refused at its fifth digit.
        if (parsed > limit)
            return false;
    }
    while (at < length && (value[at] == ' ' || value[at] == '\t'))
        ++at;
    // Text after the trailing blanks fails too, so "12 3" is not a number.
    if (digits == 0 || at != length)
        return false;
    *number = parsed;
    return true;
}

} // namespace

cHttpResponse::cHttpResponse(size_t bodySize)
{
    const size_t body = bodySize > kMAX_BODY_SIZE ? size_t(kMAX_BODY_SIZE) : bodySize;
    _capacity = body + kHEADER_ROOM;
    // The extra byte is not counted in _capacity, so feed() never writes it and the zero set below
    // stays behind the data.
    _buffer = new (std::nothrow) char[_capacity + 1];
    if (!_buffer) {
        _capacity = 0;
        _state = STATE_FAILED;
        return;
    }
    std::memset(_buffer, 0, _capacity + 1);
}

cHttpResponse::~cHttpResponse()
{
    delete[] _buffer;
}

cHttpResponse::State cHttpResponse::feed(const char* data, size_t length)
{
    if (_state != STATE_RECEIVING)
        return _state;
    // A chunk that does not fit is refused whole; nothing of it is copied.
    if (length > space()) {
        _state = STATE_FAILED; // the response does not fit what the caller can take
        return _state;
    }
    std::memcpy(_buffer + _length, data, length);
    _length += length;
    // parseHeader() returns STATE_RECEIVING both for an unfinished header block and for a good
    // one; _bodyStart tells the two apart. Once it is set the header is not parsed again.
    if (_bodyStart == 0 && parseHeader() != STATE_RECEIVING)
        return _state;
    // A Content-Length of 0 completes as soon as the header block ends. A full buffer without
    // completion fails, because the rest could not be stored.
    if (_bodyStart != 0 && _hasLength && _length - _bodyStart >= _contentLength)
        _state = STATE_COMPLETE;
    else if (space() == 0)
        _state = STATE_FAILED;
    return _state;
}

cHttpResponse::State cHttpResponse::close()
{
    if (_state != STATE_RECEIVING)
        return _state;
    // With a Content-Length, a close before that many bytes means a cut-off body, hence a failure.
    _state = (_bodyStart != 0 && !_hasLength) ? STATE_COMPLETE : STATE_FAILED;
    return _state;
}

cHttpResponse::State cHttpResponse::parseHeader()
{
    // The search covers the whole buffer each time, since the four separator bytes may be split
    // between two chunks.
    const char* end = static_cast<const char*>(memmem(_buffer, _length, kSEPARATOR, 4));
    if (!end)
        return _state;
    const size_t headerLength = size_t(end - _buffer);
    _bodyStart = headerLength + 4;

    // Status line: "HTTP/1.x ddd ..."; only 2xx carries the text.
    const char* lineEnd = static_cast<const char*>(memmem(_buffer, headerLength + 2, "\r\n", 2));
    // The search took in the first line end of the separator, so lineEnd is found even when no
    // header follows the status line.
    const size_t statusLength = size_t(lineEnd - _buffer);
    // "HTTP/1.0 200" is 12 characters: the blank is at index 8, the status at 9 to 11, and a
    // reason text must begin with a blank at 12.
    if (statusLength < 12 || std::strncmp(_buffer, "HTTP/1.", 7) != 0 || _buffer[8] != ' '
        || (statusLength > 12 && _buffer[12] != ' ')) {
        _state = STATE_FAILED;
        return _state;
    }
    int32_t status = 0;
    for (int i = 9; i < 12; ++i) {
        if (_buffer[i] < '0' || _buffer[i] > '9') {
            _state = STATE_FAILED;
            return _state;
        }
        status = status * 10 + (_buffer[i] - '0');
    }
    _status = status;
    if (status < 200 || status > 299) {
        _state = STATE_FAILED;
        return _state;
    }

    // Headers: Content-Length bounds the body by the buffer; a coded transfer is not read.
    const size_t room = _capacity - _bodyStart;
    for (const char* line = lineEnd + 2; line < end;) {
        const char* next =
            static_cast<const char*>(memmem(line, size_t(end - line) + 2, "\r\n", 2));
        const size_t length = size_t(next - line);
        if (headerIs(line, length, "Content-Length")) {
            const char* value = line + 15;
            size_t number = 0;
            // A repeated Content-Length fails even when both values agree. The 15 skipped
            // characters are the name and its colon.
            if (_hasLength || !headerNumber(value, length - 15, room, &number)) {
                _state = STATE_FAILED;
                return _state;
            }
            _hasLength = true;
            _contentLength = number;
        } else if (headerIs(line, length, "Transfer-Encoding")) {
            _state = STATE_FAILED;
            return _state;
        }
        line = next + 2;
    }
    return _state;
}

size_t cHttpResponse::bodyLength() const
{
    if (_bodyStart == 0)
        return 0;
    const size_t received = _length - _bodyStart;
    return _hasLength && received > _contentLength ? _contentLength : received;
}

const char* cHttpResponse::bodyData() const
{
    return _buffer ? _buffer + _bodyStart : nullptr;
}

bool cHttpHelper::parseURL(const char* url, Target* target)
{
    if (!url || !target || std::strncmp(url, kSCHEME, sizeof kSCHEME - 1) != 0)
        return false;
    const char* rest = url + sizeof kSCHEME - 1;
    // Reads at most one character past the limit, enough to tell that a URL is too long.
    const size_t length = strnlen(rest, kURL_LIMIT + 1);
    if (length == 0 || length > kURL_LIMIT)
        return false;
    for (size_t i = 0; i < length; ++i) {
        if (!isUrlCharacter(static_cast<unsigned char>(rest[i])))
            return false;
    }
    const size_t hostLength = std::strcspn(rest, ":/");
    if (hostLength == 0)
        return false;
    std::memcpy(target->host, rest, hostLength);
    target->host[hostLength] = '\0';
    target->port = 80;
    const char* at = rest + hostLength;
    if (*at == ':') {
        ++at;
        unsigned long port = 0;
        int digits = 0;
        for (; *at >= '0' && *at <= '9'; ++at) {
            port = port * 10 + unsigned(*at - '0');
            // The digit count bounds leading zeros: "00080" is port 80, "000080" is refused.
            if (++digits > 5 || port > 65535)
                return false;
        }
        if (digits == 0 || port == 0 || (*at != '\0' && *at != '/'))
            return false;
        target->port = uint16_t(port);
    }
    // An empty path would make the request line malformed: the root is asked instead.
    std::snprintf(target->path, sizeof target->path, "%s", *at == '/' ? at : "/");
    return true;
}

long cHttpHelper::openURL(const char* url, char* body, long size)
{
    Target target;
    if (!body || size <= 0 || !parseURL(url, &target))
        return kBAD_REQUEST;

    // One limit for the whole exchange, the host name's look-up included: a name server that
    // never answers costs no more than a peer that never answers.
    const uint32_t start = netMilliseconds();
    cTCPSocket socket(kSOCK_NONBLOCKING);
    if (socket._hostEntry.determine(target.host, target.port, start, kTIME_LIMIT_MS)
            != cHostEntry::kOK
        || socket.open())
        return kNOT_CONNECTED;
    int connected = socket.connect();
    // Eleven polls 5 ms apart give the peer about 55 ms to accept the connection.
    for (uint32_t polls = 0; connected == cTCPSocket::kIN_PROGRESS; ++polls) {
        if (polls >= kCONNECT_POLLS)
            return kNOT_CONNECTED;
        usleep(kCONNECT_PAUSE_US);
        connected = socket.checkConnect();
    }
    if (connected != cTCPSocket::kCONNECTED)
        return kNOT_CONNECTED;

    // The fixed parts of the request take 17 of the 32 extra characters, so the longest path still
    // fits.
    char request[sizeof target.path + 32];
    const int requestLength =
        std::snprintf(request, sizeof request, "GET %s HTTP/1.0\r\n\r\n", target.path);
    if (socket.send(request, requestLength) != requestLength)
        return kNOT_SENT;

    cHttpResponse response{size_t(size)};
    if (!response.valid())
        return kBAD_RESPONSE;
    char chunk[4096];
    while (response.state() == cHttpResponse::STATE_RECEIVING) {
        if (netElapsed(start) >= kTIME_LIMIT_MS)
            return kBAD_RESPONSE; // accepted but neither answered nor closed in time
        // One byte more than the space left: the response fails when it overfills.
        const size_t want =
            response.space() + 1 < sizeof chunk ? response.space() + 1 : sizeof chunk - 1;
        const long count = socket.receive(chunk, long(want) + 1);
        // A negative count ends the response through close(), which completes one without a
        // Content-Length; a count of 0 means nothing has arrived yet.
        if (count < 0) {
            response.close();
            break;
        }
        if (count == 0) {
            usleep(kREAD_PAUSE_MS * 1000);
            continue;
        }
        response.feed(chunk, size_t(count));
    }
    if (response.state() != cHttpResponse::STATE_COMPLETE)
        return kBAD_RESPONSE;
    const size_t received = response.bodyLength();
    // With size 100 and a body of 250 bytes, 99 are copied and 250 is returned, so the caller can
    // see that the text was cut.
    const size_t copied = received < size_t(size - 1) ? received : size_t(size - 1);
    std::memcpy(body, response.bodyData(), copied);
    body[copied] = '\0';
    return long(received);
}
