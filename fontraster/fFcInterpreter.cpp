#include "fontraster/fFcInterpreter.h"

#include "fontraster/PIHooks.h"
#include "fontraster/fFcPort.h"
#include "fontraster/ffSH.h"

namespace {

// The masks that split accumulated nibbles into packed-curve fields.
constexpr uint32_t sBitsMasks[9] = {0, 1, 3, 7, 0xF, 0x1F, 0x3F, 0x7F, 0xFF};

// A nibble stream over [data, end): high nibble of each byte first. remaining() is exact, so
// every operand list is checked against it before it is read. The position counts nibbles, so
// that a read takes no branch on which half comes next.
struct NibbleReader
{
    const uint8_t* data;
    int64_t next;  // the next nibble's index
    int64_t total; // nibbles in the stream

    NibbleReader(const uint8_t* begin, const uint8_t* end)
        : data(begin), next(0), total((end - begin) * 2)
    {}

    int64_t remaining() const { return total - next; }

    // The nibble at index i, 0 <= i < total.
    uint32_t at(int64_t i) const
    {
        const uint32_t shift = (static_cast<uint32_t>(i & 1) ^ 1u) * 4;
        return (data[i >> 1] >> shift) & 0xFu;
    }

    uint32_t nibble() { return at(next++); }

    uint32_t byte()
    {
        const uint32_t high = nibble();
        return (high << 4) | nibble();
    }
};

// Nibbles of a hint mask, stem 0 in bit 7 of byte 0. Only the first 64 stems fit the buffer;
// the nibbles of further stems (which the store refuses anyway) are read and dropped.
void storeMaskNibble(uint8_t* mask, int64_t i, uint32_t value)
{
    if (i >= kStemMaskBytes * 2)
        return;
    if ((i & 1) == 0)
        mask[i / 2] = uint8_t(value << 4);
    else
        mask[i / 2] = uint8_t(mask[i / 2] | value);
}

int64_t maskNibbles(int64_t stems)
{
    return stems == 0 ? 1 : ((stems - 1) >> 2) + 1;
}

// ---- normal coding

int32_t tableWidth(const int32_t* table, uint32_t nibble)
{
    return table != nullptr ? table[nibble] : 0;
}

} // namespace

int32_t fFcInterpreterShowChar(const uint8_t* data, int32_t length, fFcPort* port,
                               int32_t verticalOffset, const int32_t* widthTable)
{
    if (data == nullptr || length < 1)
        return kFgErrGeneral;
    fFcPort_width(port, data[0]);
    NibbleReader in(data + 1, data + length);
    if (in.remaining() == 0)
        return kFgErrGeneral;
    uint32_t op = in.nibble();

    int32_t result = kFgErrNone;
    int64_t declared = 0;
    while (op == 0 || op == 1) {
        if (in.remaining() < 2)
            return kFgErrGeneral;
        const uint32_t count = in.byte();
        declared += count;
        for (uint32_t i = 0; i < count; ++i) {
            if (in.remaining() < 3) {
                result = kFgErrGeneral;
                break;
            }
            const int32_t position = int32_t(in.byte());
            const uint32_t w = in.nibble();
            int32_t stemWidth;
            if (w == 15) {
                if (in.remaining() < 2) {
                    result = kFgErrGeneral;
                    break;
                }
                stemWidth = int32_t(in.byte());
            } else {
                stemWidth = tableWidth(widthTable, w);
            }
            if (op == 0)
                fFcPort_hstem(port, position - verticalOffset, stemWidth);
            else
                fFcPort_vstem(port, position, stemWidth);
        }
        if (in.remaining() == 0)
            return kFgErrGeneral;
        op = in.nibble();
    }
    if (result != kFgErrNone)
        return result;

    const int64_t maskSize = maskNibbles(declared);
    uint8_t mask[kStemMaskBytes] = {};
    for (;;) {
        // Operand nibbles of each opcode: one byte operand is two nibbles.
        switch (op) {
        case 0:
        case 1:
            break;
        case 2:
            fFcPort_closepath(port);
            return kFgErrNone;
        case 3:
        case 5: {
            if (in.remaining() < 2)
                return kFgErrGeneral;
            const int32_t x = int32_t(in.byte());
            if (op == 3)
                fFcPort_rmoveto(port, x, port->y);
            else
                fFcPort_rlineto(port, x, port->y);
            break;
        }
        case 4:
        case 6: {
            if (in.remaining() < 2)
                return kFgErrGeneral;
            const int32_t y = int32_t(in.byte()) - verticalOffset;
            if (op == 4)
                fFcPort_rmoveto(port, port->x, y);
            else
                fFcPort_rlineto(port, port->x, y);
            break;
        }
        case 7:
        case 8: {
            if (in.remaining() < 4)
                return kFgErrGeneral;
            const int32_t x = int32_t(in.byte());
            const int32_t y = int32_t(in.byte()) - verticalOffset;
            if (op == 7)
                fFcPort_rmoveto(port, x, y);
            else
                fFcPort_rlineto(port, x, y);
            break;
        }
        case 9: {
            if (in.remaining() < 8)
                return kFgErrGeneral;
            const int32_t y1 = int32_t(in.byte()) - verticalOffset;
            const int32_t x2 = int32_t(in.byte());
            const int32_t y2 = int32_t(in.byte()) - verticalOffset;
            const int32_t x3 = int32_t(in.byte());
            fFcPort_rrcurveto(port, port->x, y1, x2, y2, x3, y2);
            break;
        }
        case 10: {
            if (in.remaining() < 8)
                return kFgErrGeneral;
            const int32_t x1 = int32_t(in.byte());
            const int32_t x2 = int32_t(in.byte());
            const int32_t y2 = int32_t(in.byte()) - verticalOffset;
            const int32_t y3 = int32_t(in.byte()) - verticalOffset;
            fFcPort_rrcurveto(port, x1, port->y, x2, y2, x2, y3);
            break;
        }
        case 11: {
            if (in.remaining() < 12)
                return kFgErrGeneral;
            int32_t v[6];
            for (int32_t i = 0; i < 6; ++i)
                v[i] = int32_t(in.byte()) - ((i & 1) != 0 ? verticalOffset : 0);
            fFcPort_rrcurveto(port, v[0], v[1], v[2], v[3], v[4], v[5]);
            break;
        }
        case 12:
        case 13:
        case 14: {
            const uint32_t n = 19 - op; // field width in bits, and nibbles in the packed field
            if (in.remaining() < 4 + int64_t(n))
                return kFgErrGeneral;
            const int32_t x1 = int32_t(in.byte());
            const int32_t y1 = int32_t(in.byte()) - verticalOffset;
            // Four n-bit fields in n nibbles, most significant bit first.
            uint32_t accumulator = 0;
            uint32_t bits = 0;
            int32_t field[4];
            int32_t fields = 0;
            for (uint32_t i = 0; i < n; ++i) {
                accumulator = (accumulator << 4) | in.nibble();
                bits += 4;
                while (bits >= n && fields < 4) {
                    bits -= n;
                    field[fields++] =
                        int32_t((accumulator >> bits) & sBitsMasks[n]) - int32_t(1u << (n - 1));
                    accumulator &= sBitsMasks[bits];
                }
            }
            const int32_t x2 = x1 + field[0];
            const int32_t y2 = y1 + field[1];
            fFcPort_rrcurveto(port, x1, y1, x2, y2, x2 + field[2], y2 + field[3]);
            break;
        }
        case 15: {
            if (in.remaining() < maskSize)
                return kFgErrGeneral;
            for (int64_t i = 0; i < maskSize; ++i)
                storeMaskNibble(mask, i, in.nibble());
            fFcPort_hintmask(port, mask);
            break;
        }
        default:
            break;
        }
        if (in.remaining() == 0)
            return kFgErrGeneral;
        op = in.nibble();
    }
}

// ---- 1K coding

namespace {

// A 1K number: two nibbles (7-bit two's complement) when the first has bit 3 clear, else three
// (11-bit two's complement). A number cut off by the end reads as 0 and marks the reader.
struct NumberReader
{
    NibbleReader in;
    bool truncated;

    int32_t number()
    {
        if (in.remaining() < 1) {
            truncated = true;
            return 0;
        }
        const uint32_t first = in.nibble();
        const int64_t more = (first & 8) != 0 ? 2 : 1;
        if (in.remaining() < more) {
            while (in.remaining() > 0)
                in.nibble();
            truncated = true;
            return 0;
        }
        // Both lengths are formed and one is chosen: the length varies from number to number,
        // and a branch on it would be mispredicted as often as not. Sign extension by shifts.
        const uint32_t two = (first << 4) | in.nibble();
        // Read where it lies inside the stream either way, counted only for the long form.
        const uint32_t peek = in.at(in.remaining() > 0 ? in.next : in.next - 1);
        const uint32_t third = more == 2 ? peek : 0u;
        in.next += more - 1;
        const int32_t short7 = static_cast<int32_t>(two << 25) >> 25;
        const int32_t long11 = static_cast<int32_t>(((two << 4) | third) << 21) >> 21;
        return more == 2 ? long11 : short7;
    }
};

int32_t width1K(uint32_t w)
{
    if ((w & 0x400) != 0)
        return int32_t(w & 0x3FF) - 1024;
    if ((w & 0x800) != 0)
        return int32_t(w) - 4096;
    return int32_t(w);
}

} // namespace

int32_t fF1cInterpreterShowChar(const uint8_t* data, int32_t length, fFcPort* port,
                                int32_t /*verticalOffset*/, const int32_t* widthTable)
{
    if (data == nullptr || length <= 2) {
        fF1cPort_width(port, 0);
        return kFgErrGeneral;
    }
    fF1cPort_width(port, width1K((uint32_t(data[1]) << 4) | (data[2] >> 4)));
    uint32_t op = data[2] & 0xFu;
    NumberReader r{NibbleReader(data + 3, data + length), false};
    NibbleReader& in = r.in;

    int64_t declared = 0;
    while (op == 0 || op == 1) {
        if (in.remaining() < 2)
            return kFgErrGeneral;
        const uint32_t count = in.byte();
        declared += count;
        for (uint32_t i = 0; i < count; ++i) {
            if (in.remaining() == 0)
                return kFgErrGeneral;
            const int32_t position = r.number();
            const uint32_t w = in.remaining() > 0 ? in.nibble() : (r.truncated = true, 0u);
            const int32_t stemWidth = w == 15 ? r.number() : tableWidth(widthTable, w);
            if (op == 0)
                fF1cPort_hstem(port, position, stemWidth);
            else
                fF1cPort_vstem(port, position, stemWidth);
            if (r.truncated)
                return kFgErrGeneral;
        }
        if (in.remaining() == 0)
            return kFgErrGeneral;
        op = in.nibble();
    }

    const int64_t maskSize = maskNibbles(declared);
    uint8_t mask[kStemMaskBytes] = {};
    for (;;) {
        switch (op) {
        case 2:
            fF1cPort_closepath(port);
            return kFgErrNone;
        case 3:
            fF1cPort_rmoveto(port, r.number(), 0);
            break;
        case 4:
            fF1cPort_rmoveto(port, 0, r.number());
            break;
        case 5:
            fF1cPort_rlineto(port, r.number(), 0);
            break;
        case 6:
            fF1cPort_rlineto(port, 0, r.number());
            break;
        case 7:
        case 8: {
            const int32_t dx = r.number();
            const int32_t dy = r.number();
            if (op == 7)
                fF1cPort_rmoveto(port, dx, dy);
            else
                fF1cPort_rlineto(port, dx, dy);
            break;
        }
        case 9:
        case 10: {
            const int32_t a = r.number();
            const int32_t b = r.number();
            const int32_t c = r.number();
            const int32_t d = r.number();
            if (op == 9)
                fF1cPort_rrcurveto(port, 0, a, b, c, d, 0);
            else
                fF1cPort_rrcurveto(port, a, 0, b, c, 0, d);
            break;
        }
        case 11: {
            int32_t v[6];
            for (int32_t& x : v)
                x = r.number();
            fF1cPort_rrcurveto(port, v[0], v[1], v[2], v[3], v[4], v[5]);
            break;
        }
        case 12: {
            // Nibbles past the end leave their mask bytes as they were.
            for (int64_t i = 0; i < maskSize; ++i) {
                if (in.remaining() == 0) {
                    r.truncated = true;
                    break;
                }
                storeMaskNibble(mask, i, in.nibble());
            }
            fF1cPort_hintmask(port, mask);
            break;
        }
        default: // 0, 1, 13, 14, 15: no effect
            break;
        }
        // The data can only end at a byte boundary: a started byte still holds its low nibble.
        if (in.remaining() == 0 || r.truncated)
            return kFgErrGeneral;
        op = in.nibble();
    }
}
