/*
 * Turns request data into escaped wire frames and back, and builds and reads the payloads that
 * those frames carry. Encoding and decoding mirror each other through putEscaped and takeByte and
 * share amJvsSum, so the sum and the parsers work on unescaped bytes. A poll passes through
 * amJvsBuildPoll, amJvsEncode, the bus, amJvsDecode and amJvsParsePoll; both poll functions need
 * the same layout, because the answers in a reply carry no command codes. Nothing is kept between
 * calls, and the caller's frame, features and inputs are written only on success.
 */
#include "platform/baseboard/amJvs.h"

#include <cstring>

namespace {

// Appends one byte after the sync, escaped; false when it does not fit.
bool putEscaped(uint8_t value, uint8_t* out, size_t capacity, size_t* at)
{
    if (value == kAM_JVS_SYNC || value == kAM_JVS_ESCAPE) {
        // An escaped byte needs room for both halves. *at never passes capacity, so the
        // subtraction cannot wrap.
        if (capacity - *at < 2)
            return false;
        out[(*at)++] = kAM_JVS_ESCAPE;
        // takeByte adds the 1 back: 0xE0 goes out as D0 DF and 0xD0 as D0 CF, so no bare sync
        // appears inside a frame.
        out[(*at)++] = uint8_t(value - 1);
        return true;
    }
    if (capacity - *at < 1)
        return false;
    out[(*at)++] = value;
    return true;
}

// Only Byte means a value was stored. Sync and BadEscape leave the position on the sync itself, so
// decoding can resume there.
enum class Take { Byte, End, Sync, BadEscape };

// Takes the next byte of a frame body, undoing an escape. A sync is left unconsumed: it starts
// the next frame.
Take takeByte(const uint8_t* in, size_t size, size_t* at, uint8_t* value)
{
    if (*at >= size)
        return Take::End;
    const uint8_t byte = in[*at];
    if (byte == kAM_JVS_SYNC)
        return Take::Sync;
    ++*at;
    if (byte != kAM_JVS_ESCAPE) {
        *value = byte;
        return Take::Byte;
    }
    // An escape with nothing after it cannot be undone, so the frame counts as cut short.
    if (*at >= size)
        return Take::End;
    const uint8_t escaped = in[*at];
    // A sync always starts a frame, even after an escape.
    if (escaped == kAM_JVS_SYNC)
        return Take::BadEscape;
    ++*at;
    // Any byte may be escaped, though writers escape only the two framing bytes.
    *value = uint8_t(escaped + 1);
    return Take::Byte;
}

size_t nextSync(const uint8_t* in, size_t size, size_t from)
{
    while (from < size && in[from] != kAM_JVS_SYNC)
        ++from;
    return from;
}

void count(amJvsCounters* counters, uint32_t amJvsCounters::*field, uint32_t by = 1)
{
    // A null counters pointer switches counting off.
    if (counters)
        counters->*field += by;
}

// A reply starts with status and report bytes, both normal.
bool normalReply(const uint8_t* data, size_t count)
{
    // The count is tested first, so a reply of fewer than two bytes is refused without being read.
    return count >= 2 && data[0] == AM_JVS_STATUS_NORMAL && data[1] == AM_JVS_REPORT_NORMAL;
}

// Both poll functions check this before touching their fixed arrays: the request buffer in one,
// the tables of amJvsInputs in the other.
bool layoutInBounds(const amJvsPollLayout& layout)
{
    return layout.players <= kAM_JVS_MAX_PLAYERS && layout.switchBytes <= kAM_JVS_SWITCH_BYTES
           && layout.coinSlots <= kAM_JVS_MAX_COIN_SLOTS
           && layout.analogChannels <= kAM_JVS_MAX_ANALOG
           && layout.outputCount <= kAM_JVS_MAX_OUTPUT_BYTES;
}

} // namespace

uint8_t amJvsSum(uint8_t node, const uint8_t* data, size_t count)
{
    // The length byte, count + 1, is part of the sum: node 1 with the single data byte 0x10 gives
    // 1 + 2 + 0x10 = 0x13. The cast at the end keeps the low 8 bits.
    uint32_t sum = node + uint32_t(count + 1);
    for (size_t i = 0; i < count; ++i)
        sum += data[i];
    return uint8_t(sum);
}

int amJvsEncode(uint8_t node, const uint8_t* data, size_t count, uint8_t* out, size_t capacity)
{
    if (count == 0 || count > kAM_JVS_MAX_DATA || !data || !out || capacity < 1)
        return -1;
    size_t at = 0;
    // The sync is the one byte written raw; everything after it goes through putEscaped.
    out[at++] = kAM_JVS_SYNC;
    bool fits =
        putEscaped(node, out, capacity, &at) && putEscaped(uint8_t(count + 1), out, capacity, &at);
    for (size_t i = 0; fits && i < count; ++i)
        fits = putEscaped(data[i], out, capacity, &at);
    // The sum can itself come out as 0xE0 or 0xD0, so it is escaped like the rest.
    fits = fits && putEscaped(amJvsSum(node, data, count), out, capacity, &at);
    return fits ? int(at) : -1;
}

amJvsDecodeResult amJvsDecode(const uint8_t* in, size_t size, amJvsFrame* frame, size_t* consumed,
                              amJvsCounters* counters)
{
    // A null input is handled as bytes without a sync.
    const size_t start = in ? nextSync(in, size, 0) : size;
    count(counters, &amJvsCounters::noise, uint32_t(start));
    if (start >= size) {
        *consumed = size;
        return AM_JVS_DECODE_NO_FRAME;
    }
    size_t at = start + 1;
    // Where a refused frame leaves the caller: at the sync that cut it, or past it.
    auto refuse = [&](Take how, amJvsDecodeResult result, uint32_t amJvsCounters::*field) {
        // A bad escape can turn up at any byte of the frame, so it replaces the result and counter
        // named by the caller.
        if (how == Take::BadEscape) {
            result = AM_JVS_DECODE_BAD_ESCAPE;
            field = &amJvsCounters::badEscape;
        }
        count(counters, field);
        *consumed = how == Take::Byte ? at : nextSync(in, size, at);
        return result;
    };

    uint8_t node = 0;
    uint8_t length = 0;
    Take how = takeByte(in, size, &at, &node);
    if (how == Take::Byte)
        how = takeByte(in, size, &at, &length);
    if (how != Take::Byte)
        return refuse(how, AM_JVS_DECODE_TRUNCATED, &amJvsCounters::truncated);
    // A zero length does not tell where the frame ends, so Take::Sync is passed to make refuse
    // search for the next sync.
    if (length == 0)
        return refuse(Take::Sync, AM_JVS_DECODE_BAD_LENGTH, &amJvsCounters::badLength);

    // length - 1 <= 254 data bytes: the frame's own buffer always holds them.
    uint8_t data[kAM_JVS_MAX_DATA];
    // A length of 1 means no data and still decodes, with count 0; the parsers refuse such a reply
    // by their own count checks.
    const size_t dataCount = size_t(length) - 1;
    for (size_t i = 0; i < dataCount; ++i) {
        how = takeByte(in, size, &at, &data[i]);
        if (how != Take::Byte)
            return refuse(how, AM_JVS_DECODE_TRUNCATED, &amJvsCounters::truncated);
    }
    uint8_t sum = 0;
    how = takeByte(in, size, &at, &sum);
    if (how != Take::Byte)
        return refuse(how, AM_JVS_DECODE_TRUNCATED, &amJvsCounters::truncated);
    // The frame has been read to its end here, so Take::Byte leaves consumed just after the sum
    // instead of searching on.
    if (sum != amJvsSum(node, data, dataCount))
        return refuse(Take::Byte, AM_JVS_DECODE_BAD_SUM, &amJvsCounters::badSum);

    // Reached only when the sum matches, so a refused frame leaves *frame untouched. Bytes of its
    // data beyond count keep their old contents.
    frame->node = node;
    frame->count = uint8_t(dataCount);
    std::memcpy(frame->data, data, dataCount);
    count(counters, &amJvsCounters::frames);
    *consumed = at;
    return AM_JVS_DECODE_OK;
}

bool amJvsParseFeatures(const uint8_t* data, size_t count, amJvsFeatures* features)
{
    if (!normalReply(data, count))
        return false;
    // Collected in a local, so a report that breaks off before its end code does not change the
    // caller's features.
    amJvsFeatures found;
    for (size_t at = 2; at < count; at += 4) {
        const uint8_t code = data[at];
        if (code == AM_JVS_FEATURE_END)
            return *features = found, true;
        // Tested after the end code, which may stand alone as the last byte; any other entry needs
        // its full four bytes.
        if (count - at < 4)
            return false;
        const uint8_t* p = data + at + 1;
        switch (code) {
        case AM_JVS_FEATURE_SWITCHES:
            found.players = p[0];
            found.switchesPerPlayer = p[1];
            break;
        case AM_JVS_FEATURE_COINS:
            found.coinSlots = p[0];
            break;
        case AM_JVS_FEATURE_ANALOG:
            found.analogChannels = p[0];
            found.analogBits = p[1];
            break;
        case AM_JVS_FEATURE_GENERAL_OUTPUT:
            found.generalOutputs = p[0];
            break;
        default: // features the game does not use
            break;
        }
    }
    return false;
}

bool amJvsParseId(const uint8_t* data, size_t count, char (&text)[kAM_JVS_ID_SIZE])
{
    if (!normalReply(data, count))
        return false;
    size_t length = 0;
    // Stops at a NUL, at the end of the data or at 99 characters, which leaves room for the
    // terminator. A text without a NUL is therefore accepted.
    while (2 + length < count && data[2 + length] != 0 && length < kAM_JVS_ID_SIZE - 1)
        ++length;
    std::memcpy(text, data + 2, length);
    text[length] = '\0';
    return true;
}

int amJvsBuildPoll(const amJvsPollLayout& layout, const uint8_t* outputs, uint8_t* data,
                   size_t capacity)
{
    if (!layoutInBounds(layout) || (layout.outputCount && !outputs))
        return -1;
    // Sized for the largest layout in bounds, 3 + 2 + 2 + 2 + 16 = 25 bytes, so the parts can be
    // added before capacity is checked.
    uint8_t request[3 + 2 + 2 + 2 + kAM_JVS_MAX_OUTPUT_BYTES];
    size_t at = 0;
    // The order of the parts is fixed: amJvsParsePoll reads the answers in this same order and
    // skips a part under the same conditions.
    if (layout.players && layout.switchBytes) {
        request[at++] = AM_JVS_CMD_READ_SWITCHES;
        request[at++] = layout.players;
        request[at++] = layout.switchBytes;
    }
    if (layout.coinSlots) {
        request[at++] = AM_JVS_CMD_READ_COINS;
        request[at++] = layout.coinSlots;
    }
    if (layout.analogChannels) {
        request[at++] = AM_JVS_CMD_READ_ANALOG;
        request[at++] = layout.analogChannels;
    }
    if (layout.outputCount) {
        request[at++] = AM_JVS_CMD_WRITE_OUTPUT;
        request[at++] = layout.outputCount;
        std::memcpy(request + at, outputs, layout.outputCount);
        at += layout.outputCount;
    }
    // A layout that asks for nothing is refused, as amJvsEncode takes no empty data.
    if (at == 0 || at > capacity)
        return -1;
    std::memcpy(data, request, at);
    return int(at);
}

bool amJvsParsePoll(const amJvsPollLayout& layout, const uint8_t* data, size_t count,
                    amJvsInputs* inputs)
{
    if (!layoutInBounds(layout) || count < 1 || data[0] != AM_JVS_STATUS_NORMAL)
        return false;
    // Starts from the caller's values, so parts missing from the layout keep what they held
    // before.
    amJvsInputs parsed = *inputs;
    size_t at = 1;
    // Each answer: a normal report byte, then exactly `size` bytes.
    auto answer = [&](size_t size) -> const uint8_t* {
        // at moves only after this check has passed, so it never exceeds count and count - at
        // cannot wrap.
        if (count - at < 1 + size || data[at] != AM_JVS_REPORT_NORMAL)
            return nullptr;
        const uint8_t* p = data + at + 1;
        at += 1 + size;
        return p;
    };
    if (layout.players && layout.switchBytes) {
        // The system byte comes once, before the players: 2 players with 2 bytes each make 1 + 4 =
        // 5 bytes after the report.
        const uint8_t* p = answer(1 + size_t(layout.players) * layout.switchBytes);
        if (!p)
            return false;
        parsed.system = *p++;
        for (size_t player = 0; player < layout.players; ++player)
            for (size_t byte = 0; byte < layout.switchBytes; ++byte)
                parsed.switches[player][byte] = *p++;
    }
    if (layout.coinSlots) {
        const uint8_t* p = answer(2 * size_t(layout.coinSlots));
        if (!p)
            return false;
        for (size_t slot = 0; slot < layout.coinSlots; ++slot, p += 2) {
            // The first byte holds the condition in its top two bits and the high six bits of the
            // count: 0x41 0x05 gives condition 1 and count 0x105, or 261.
            parsed.coinCondition[slot] = uint8_t(p[0] >> 6);
            parsed.coins[slot] = uint16_t(((p[0] & 0x3F) << 8) | p[1]);
        }
    }
    if (layout.analogChannels) {
        const uint8_t* p = answer(2 * size_t(layout.analogChannels));
        if (!p)
            return false;
        for (size_t channel = 0; channel < layout.analogChannels; ++channel, p += 2)
            parsed.analog[channel] = uint16_t((p[0] << 8) | p[1]);
    }
    parsed.outputAcknowledged = false;
    if (layout.outputCount) {
        // A write is answered by its report byte alone, hence a size of 0.
        if (!answer(0))
            return false;
        parsed.outputAcknowledged = true;
    }
    // Bytes left over mean that the reply does not match the layout, so none of it is taken.
    if (at != count)
        return false;
    *inputs = parsed;
    return true;
}
