#pragma once
// Reads one object database from a stream or writes one to a stream in the serialised object
// stream format ("QKRX" little-endian, "XRKQ" big-endian). ChunkProcessor drives writing object
// by object and field by field and keeps the reader's tables; ChunkProcessorBinary is the
// binary format itself.

#include "core/morvane/Extensible.h"
#include "core/morvane/NonCopyable.h"
#include "core/morvane/StreamHeader.h"
#include "core/morvane/String.h"

#include <cstdint>

namespace morvane {

class ClassObject;
class FieldObject;
class LibraryBase;
class MemoryStream;
class Object;
class ObjectArrayFieldAbstract;
class ObjectDatabase;
class ObjectFieldAbstract;
class PrimitiveOperator;
class Stream;

// CRC-32/BZIP2 of a buffer; 0 for a length of 0.
uint32_t calc_crc(const void* data, unsigned length);

class ChunkProcessor : public NonCopyable
{
public:
    struct SymbolEntry
    {
        String symbol;
        int localNumber = 0;
    };

    ChunkProcessor();
    virtual ~ChunkProcessor();

    // A new database (owned by the caller) or null. After parseHeaderOnly it continues the
    // header's database and returns that one, or destroys it on failure and returns null.
    ObjectDatabase* parse(Stream* stream);
    // Reads meta texts and name only into a new database (owned by the caller, who keeps it
    // alive for the continuing parse); the processor keeps stream and operator for that parse.
    ObjectDatabase* parseHeaderOnly(Stream* stream);
    bool write(Stream* stream, ObjectDatabase* database);

    virtual void hintStreamSize(unsigned size);

    void allocLocalObjectList(int count);
    void unlinkLocalObjectAll();
    bool setLocalObject(int number, Object* object);
    Object* getLocalObject(int number);
    int getNumLocalObjects() const { return _nLocal; }
    // Queues a link that waits for local object number, not created yet: the slot (the address
    // of a field's object pointer) takes the current queue head and becomes the head. A strong
    // link adds one to the entry's count of links to take. expected is the class the field
    // takes; the object that arrives must be of it or below it.
    bool chainUnresolvedLocalObject(int number, Object** slot, bool strong,
                                    const ClassObject* expected);
    // Fills every queued slot with its object and links each object once per strong queued link;
    // false at the first entry without an object, or with an object of a class a link refuses
    // (nothing is filled then).
    bool resolveLocalObjectChain();
    // Nulls every slot still queued, so that nothing releases a queue link as an object.
    void clearLocalObjectChains();
    bool resolveObjectField(Object* object, const ObjectFieldAbstract* field, int reference);
    bool resolveObjectField(Object* object, const ObjectArrayFieldAbstract* field, int index,
                            int reference);
    // 0 for null, else the database number plus 10001; -1 (reported "localID was overflow.")
    // when that does not fit 16 signed bits.
    int getGlobalId(const Object* object) const;
    void appendExportSymbol(const char* symbol, int localNumber);
    bool registExportList();
    void appendImportSymbol(const char* symbol, int index);
    const char* getImportSymbol(int index) const;
    int getNumImportSymbols() const { return static_cast<int>(_imports.getSize()); }
    Object* getExternalObject(int index);

protected:
    virtual bool preParsing() = 0;
    virtual bool doParsing() = 0;
    virtual void postParsing() = 0;
    virtual bool preWriting() = 0;
    virtual bool postWriting() = 0;
    virtual bool writeObjectBegin(int reference) = 0;
    virtual void writeObjectEnd() = 0;
    virtual void writeFieldBegin() = 0;
    virtual void writeFieldEnd() = 0;
    virtual bool writePrimitiveValue() = 0;
    virtual bool writeObjectValue() = 0;
    virtual bool writePrimitiveArray() = 0;
    virtual bool writeObjectArray() = 0;

    // Refuses a database whose strong links form a cycle: the members of such a cycle hold each
    // other's counts, so none is ever freed. Every link that closes a cycle is reported and
    // cleared, so that the refused objects go with the database.
    bool refuseStrongCycles();

    // The links waiting for an entry are threaded through the waiting slots themselves: each
    // holds the address of the next waiting slot (null ends the queue), firstSlot the first.
    struct LocalEntry
    {
        Object* object;
        Object** firstSlot;
        int strongLinks;
        // The narrowest class the waiting links take; null while none waits.
        const ClassObject* expected;
    };

    Stream* _pStream;
    ObjectDatabase* _pDatabase;
    PrimitiveOperator* _pOperator;
    Object* _pCurrentObject;
    const FieldObject* _pCurrentField;
    bool _bHeaderOnly;
    bool _bContinuation;
    bool _bWriteFailed; // a step of the write failed: nothing reaches the stream
    LocalEntry* _pLocal;
    int _nLocal;
    // A strong link was set to an object already read (or to its own holder). Queued links lead
    // to later objects only, and a cycle needs a link back, so without one there is no cycle.
    bool _bStrongLinkBack;
    Extensible<SymbolEntry, 64> _exports;
    Extensible<String, 64> _imports;
};

class ChunkProcessorBinary : public ChunkProcessor
{
public:
    enum { FORMAT_DEFAULT = 0, FORMAT_LE = 1, FORMAT_BE = 2 };
    enum : uint32_t { MAGIC = StreamHeader::MAGIC };

    struct ClassTag
    {
        const ClassObject* classObject;
        int firstField;
        int numFields;
        int superNumber;
    };
    // How a stored field's value is read, decided once per stream from the live field's class
    // instead of once per value.
    enum FieldKind : unsigned char {
        FIELD_SKIPPED = 0, // no live field of the name, or one of no readable kind
        FIELD_PRIMITIVE,
        FIELD_OBJECT,
        FIELD_ARRAY,
        FIELD_OBJECT_ARRAY,
    };
    struct FieldTag
    {
        const FieldObject* field;
        unsigned storageSize;
        FieldKind kind;
    };

    explicit ChunkProcessorBinary(int format);
    ~ChunkProcessorBinary() override;

    static bool isMagicNumber(uint32_t word);

    static bool _verifyClass;
    static bool _verifyCRC;
    static bool _strictFieldSize;

protected:
    bool preParsing() override;
    bool doParsing() override;
    void postParsing() override;
    bool preWriting() override;
    bool postWriting() override;
    bool writeObjectBegin(int reference) override;
    void writeObjectEnd() override;
    void writeFieldBegin() override;
    void writeFieldEnd() override;
    bool writePrimitiveValue() override;
    bool writeObjectValue() override;
    bool writePrimitiveArray() override;
    bool writeObjectArray() override;

private:
    // Values up to this size are read straight from a stream of unknown length.
    static constexpr uint32_t kDIRECT_VALUE_SIZE = 65536;
    // A stored name's length is below 128, its zero included.
    static constexpr unsigned kNAME_BUFFER = 128;

    bool processHeader();
    bool readLibraries();
    bool readClasses();
    bool readSymbols();
    bool buildObjects(int count);
    bool processField(Object* object, const ClassTag& tag);
    bool processBufferedValue(Object* object, const FieldTag& tag, uint32_t size);
    bool processValue(Object* object, const FieldTag& tag, uint32_t size);
    bool skipBytes(uint32_t count);
    void addClassTag(int number, const ClassObject* classObject, int superNumber);
    void addFieldToClassTag(int number, const FieldObject* field, unsigned storageSize);
    bool readBytes(void* data, unsigned count);
    bool readU8(unsigned& value);
    bool readU16(unsigned& value);
    bool readU32(uint32_t& value);
    bool readShortName(String& text);
    // The same into a buffer of kNAME_BUFFER bytes, without an allocation: the name's bytes up
    // to its first zero, always zero-terminated; an empty text for an empty name.
    bool readShortName(char* text);
    bool readLongText(String& text);
    void putU16(unsigned value);
    void putU32(uint32_t value);
    void putU32At(unsigned position, uint32_t value);
    void writeShortName(const char* text);
    void writeLongText(const char* text);
    bool writeReference(const Object* target);
    void fillSize(unsigned position);
    // Reports a stream that ends early or holds a value outside its range; returns false.
    bool broken(const char* what);

    int _format;
    bool _bBigEndian;
    StreamHeader _header; // read by preParsing, used by the header's continuation
    Stream* _pInput;      // the stream or the in-memory body copy
    Extensible<ClassTag, 64> _classTags;
    Extensible<FieldTag, 64> _fieldTags;
    Extensible<const LibraryBase*, 64> _streamLibraries; // recorded from the stream
    MemoryStream* _pMemory;
    Extensible<unsigned char, 64> _body;
    unsigned _sizePosition;
    unsigned _objectPosition;
    unsigned _fieldPosition;
};

} // namespace morvane
