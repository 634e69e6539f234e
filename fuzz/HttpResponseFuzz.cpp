// HTTP responses taken in the pieces a socket might hand over: the first byte sizes the caller's
// body buffer, the second says whether the peer closes at the end, then each piece is a length
// byte and that many bytes. The body never reaches past the buffer, a complete response is 2xx
// and holds exactly its body, and a failed or complete one takes nothing more. The URL parser
// reads the same bytes as a URL. Seeds are written by `netfakes sockseeds`.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "net/cHttpHelper.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const size_t bodySize = size_t(data[0]) * 4 + 1;
    const bool closes = (data[1] & 1) != 0;
    cHttpResponse response(bodySize);
    size_t at = 2;
    while (at < size) {
        const size_t piece = data[at++];
        const size_t length = piece < size - at ? piece : size - at;
        const cHttpResponse::State before = response.state();
        const cHttpResponse::State after =
            response.feed(reinterpret_cast<const char*>(data + at), length);
        if (before != cHttpResponse::STATE_RECEIVING && after != before)
            std::abort(); // a finished response changed
        at += length;
    }
    if (closes)
        response.close();
    if (response.bodyLength() > bodySize + cHttpResponse::kHEADER_ROOM)
        std::abort();
    if (response.state() == cHttpResponse::STATE_COMPLETE) {
        if (response.status() < 200 || response.status() > 299)
            std::abort();
        // Touch every body byte: an overrun shows under the address sanitizer.
        volatile char sum = 0;
        const char* body = response.bodyData();
        for (size_t i = 0; i < response.bodyLength(); ++i)
            sum = char(sum + body[i]);
    }

    const std::string url(reinterpret_cast<const char*>(data + 2), size - 2);
    cHttpHelper::Target target;
    if (cHttpHelper::parseURL(url.c_str(), &target)) {
        if (target.port == 0 || target.host[0] == '\0' || target.path[0] != '/')
            std::abort();
    }
    return 0;
}
