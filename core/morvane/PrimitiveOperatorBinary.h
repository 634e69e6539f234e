#pragma once
// The shared layer of the binary operators: raw data and raw strings, and the typed transfers
// of one byte order. Single bytes, booleans and the bytes of texts and raw data are never
// reordered; 16- and 32-bit values are stored in the operator's byte order.
#include "core/morvane/PrimitiveOperator.h"

namespace morvane {

class PrimitiveOperatorBinary : public PrimitiveOperator
{
public:
    void writeRawData(const void* data, unsigned int size) override;
    void* readRawData(unsigned int& size) override;

    // Length n = strlen + 1 (0 for a null text, the end mark of name lists) through the
    // signed char operator when byteLength, else the short operator, then the n bytes.
    void writeRawString(const char* text, bool byteLength);
    // Reads a length written by writeRawString and that many bytes into out; returns the
    // length. A bad length or a short read empties out, sets the error state and returns 0.
    int readRawString(String& out, bool byteLength);

protected:
    // Reads a text of the given length (its zero included) into out; false, out empty and the
    // error state set when the length is bad or the input ends.
    bool getText(String& out, int length);
};

// The typed transfers of one byte order (BIG: most significant byte first).
template <bool BIG>
class PrimitiveOperatorOrdered : public PrimitiveOperatorBinary
{
public:
    void writeEnum(const EnumTag* tag, int value) override;
    void readEnum(const EnumTag* tag, int& value) override;
    PrimitiveOperator& operator<<(const int& value) override;
    PrimitiveOperator& operator>>(int& value) override;
    PrimitiveOperator& operator<<(const unsigned int& value) override;
    PrimitiveOperator& operator>>(unsigned int& value) override;
    PrimitiveOperator& operator<<(const short& value) override;
    PrimitiveOperator& operator>>(short& value) override;
    PrimitiveOperator& operator<<(const unsigned short& value) override;
    PrimitiveOperator& operator>>(unsigned short& value) override;
    PrimitiveOperator& operator<<(const signed char& value) override;
    PrimitiveOperator& operator>>(signed char& value) override;
    PrimitiveOperator& operator<<(const unsigned char& value) override;
    PrimitiveOperator& operator>>(unsigned char& value) override;
    PrimitiveOperator& operator<<(const float& value) override;
    PrimitiveOperator& operator>>(float& value) override;
    PrimitiveOperator& operator<<(const bool& value) override;
    PrimitiveOperator& operator>>(bool& value) override;
    PrimitiveOperator& operator<<(const String& value) override;
    PrimitiveOperator& operator>>(String& value) override;
    bool canReadScalarBlock() const override { return true; }
    bool readScalarBlock(void* out, unsigned count, unsigned width) override;
    bool readScalarRecords(void* out, unsigned count, const unsigned char* widths,
                           unsigned scalars) override;

private:
    void put16(unsigned short value);
    void put32(unsigned int value);
    unsigned short get16();
    unsigned int get32();
};

extern template class PrimitiveOperatorOrdered<false>;
extern template class PrimitiveOperatorOrdered<true>;

} // namespace morvane
