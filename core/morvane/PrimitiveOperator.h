#pragma once
// The typed reader and writer through which every reflected value travels between memory and a
// serialised object stream. Reads come straight from the input stream; writes never touch a
// stream but append to the operator's own byte buffer, which its owner completes and writes out.
//
// The error state is 0 while every transfer went well. A read that meets the end of the data, a
// length that is negative or larger than the data left, and a write beyond a length limit set it
// (the first cause is kept) and leave a defined value: zero for numbers, an empty string, no
// block. Owners check it after a transfer.
#include "core/morvane/Extensible.h"
#include "core/morvane/NonCopyable.h"

namespace morvane {

class Image;
class ObjectDatabase;
class Stream;
class String;

// Opaque description of an enumeration type, passed along with enumerated values.
struct EnumTag;

class PrimitiveOperator : public NonCopyable
{
public:
    enum ERROR_STATE {
        ERROR_NONE = 0,
        ERROR_SHORT_READ = 1, // the input ended (or there is no input stream)
        ERROR_BAD_LENGTH = 2, // negative, beyond the data left, or a string without its zero
        ERROR_TOO_LONG = 3,   // a written text beyond its length limit; it was cut
    };
    // Length limits, terminating zero included.
    static constexpr int STRING_LIMIT = 32767;
    static constexpr int BYTE_STRING_LIMIT = 127;

    PrimitiveOperator();
    virtual ~PrimitiveOperator();

    virtual void writeEnum(const EnumTag* tag, int value) = 0;
    virtual void readEnum(const EnumTag* tag, int& value) = 0;
    // The size as a signed 32-bit length, then the bytes unchanged.
    virtual void writeRawData(const void* data, unsigned int size) = 0;
    // A block from the platform allocator that the caller frees with raw_free; null (and size 0)
    // for a length of 0 and on error.
    virtual void* readRawData(unsigned int& size) = 0;
    virtual PrimitiveOperator& operator<<(const int& value) = 0;
    virtual PrimitiveOperator& operator>>(int& value) = 0;
    virtual PrimitiveOperator& operator<<(const unsigned int& value) = 0;
    virtual PrimitiveOperator& operator>>(unsigned int& value) = 0;
    virtual PrimitiveOperator& operator<<(const short& value) = 0;
    virtual PrimitiveOperator& operator>>(short& value) = 0;
    virtual PrimitiveOperator& operator<<(const unsigned short& value) = 0;
    virtual PrimitiveOperator& operator>>(unsigned short& value) = 0;
    virtual PrimitiveOperator& operator<<(const signed char& value) = 0;
    virtual PrimitiveOperator& operator>>(signed char& value) = 0;
    virtual PrimitiveOperator& operator<<(const unsigned char& value) = 0;
    virtual PrimitiveOperator& operator>>(unsigned char& value) = 0;
    virtual PrimitiveOperator& operator<<(const float& value) = 0;
    virtual PrimitiveOperator& operator>>(float& value) = 0;
    // Written as 0x00 or 0xFF; every non-zero byte reads as true.
    virtual PrimitiveOperator& operator<<(const bool& value) = 0;
    virtual PrimitiveOperator& operator>>(bool& value) = 0;
    // A signed 16-bit length counting the terminating zero, then the text and its zero.
    virtual PrimitiveOperator& operator<<(const String& value) = 0;
    virtual PrimitiveOperator& operator>>(String& value) = 0;

    int getError() const { return _error; }
    // Keeps the first cause: a state already set stays.
    void setError(int error);
    void clearError() { _error = ERROR_NONE; }

    Stream* getInputStream() const { return _pStream; }
    void setInputStream(Stream* stream) { _pStream = stream; }
    ObjectDatabase* getDatabase() const { return _pDatabase; }
    void setDatabase(ObjectDatabase* database) { _pDatabase = database; }

    // The bytes written so far. The owner may overwrite bytes already written.
    Extensible<unsigned char, 64>& getOutputBuffer() { return _buffer; }
    const Extensible<unsigned char, 64>& getOutputBuffer() const { return _buffer; }

    // Checks an element count read from the input before it sizes an allocation: false (and
    // the error state set) when it is negative, when count times the least number of stream
    // bytes per element overflows 32 bits, or when the input cannot hold that many bytes.
    bool checkArrayCount(int count, unsigned int bytesPerElement);

    // Reads count scalars of width 1, 2 or 4 bytes into host order in one piece, exactly as
    // count single typed reads would. Operators without such a form read nothing and answer
    // false from canReadScalarBlock; the caller then reads one value at a time.
    virtual bool canReadScalarBlock() const { return false; }
    // False, out zeroed and the error state set on a short read (or without a block form).
    virtual bool readScalarBlock(void* out, unsigned count, unsigned width);
    // The same for count records of mixed scalars: widths[0] to widths[scalars - 1], each 1, 2
    // or 4, are the scalars of one record in order, side by side in the stream and in memory.
    virtual bool readScalarRecords(void* out, unsigned count, const unsigned char* widths,
                                   unsigned scalars);

protected:
    // Appends count bytes to the output buffer.
    void put(const void* bytes, unsigned count);
    // Reads exactly count bytes from the input; on a short read all count bytes are zeroed,
    // the error state is set and the result is false (also kept in _bLastReadShort).
    bool get(void* bytes, unsigned count);
    // Reads a block of length bytes from the input into a platform allocation; null on error.
    // Never allocates more than the input turns out to hold (twice that at most while growing).
    void* getBlock(unsigned length);
    // True when the input cannot hold length more bytes; sets the error state.
    bool isBeyondInput(uint64_t length);

    int _error;
    Stream* _pStream;
    ObjectDatabase* _pDatabase;
    Extensible<unsigned char, 64> _buffer;
    bool _bLastReadShort;
};

// The image's size and bytes, as raw data.
PrimitiveOperator& operator<<(PrimitiveOperator& op, const Image& image);
// Frees the image's bytes, then reads it anew; an error or a length of 0 leaves it empty.
PrimitiveOperator& operator>>(PrimitiveOperator& op, Image& image);

} // namespace morvane
