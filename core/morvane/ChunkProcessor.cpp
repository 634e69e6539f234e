/*
 * Turns a database of objects into one binary stream and back. The ChunkProcessor part holds what
 * does not depend on the byte layout: the sequence of a read or write, the table of local objects,
 * links waiting for objects not yet read, the search for strong cycles, and the symbol lists.
 * ChunkProcessorBinary supplies the layout, in either byte order. A read takes the header,
 * libraries, classes, symbols and objects in that order, then resolves links, refuses cycles, lets
 * the objects finish and registers the exports. A write builds the whole stream in the operator's
 * output buffer and passes it on once the sizes and checksum are filled in.
 */
#include "core/morvane/ChunkProcessor.h"

#include "core/morvane/ArrayField.h"
#include "core/morvane/ClassObject.h"
#include "core/morvane/FieldObject.h"
#include "core/morvane/LibraryBase.h"
#include "core/morvane/MemoryStream.h"
#include "core/morvane/Object.h"
#include "core/morvane/ObjectArrayField.h"
#include "core/morvane/ObjectDatabase.h"
#include "core/morvane/ObjectField.h"
#include "core/morvane/ObjectSystem.h"
#include "core/morvane/PrimitiveField.h"
#include "core/morvane/PrimitiveOperatorBE.h"
#include "core/morvane/PrimitiveOperatorLE.h"
#include "core/morvane/Stream.h"
#include "core/morvane/StreamAdapter.h"
#include "core/nuvoset/ByteOrder.h"
#include "core/nuvoset/Platform.h"

#include <cstring>

namespace morvane {

namespace {

// Table for a CRC taken from the highest bit down with the polynomial 0x04C11DB7. Entry i is what
// byte i leaves after its eight bits are shifted out at the top. For i = 1 the value 0x01000000
// reaches 0x80000000 after seven shifts, and the eighth shifts it out and leaves the polynomial,
// so entry 1 is 0x04C11DB7.
struct CrcTable
{
    uint32_t entry[256];
    CrcTable()
    {
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t value = i << 24;
            for (int bit = 0; bit < 8; ++bit)
                value = (value & 0x80000000u) ? (value << 1) ^ 0x04C11DB7u : value << 1;
            entry[i] = value;
        }
    }
};

// The table is built on the first call and kept; the language makes that first construction happen
// once even when threads race for it.
const CrcTable& crcTable()
{
    static const CrcTable table;
    return table;
}

// The most objects one stream can number: the last local reference is 32766.
const int MAX_STREAM_OBJECTS = 32766 - ObjectDatabase::REFERENCE_BASE + 1;

} // namespace

// The register starts as all ones and is inverted at the end. Zero bytes give 0, the same value
// the loop would give, and data is then not touched, so it may be null. Reader and writer both use
// this function, so a change here makes stored checksums fail.
uint32_t calc_crc(const void* data, unsigned length)
{
    if (length == 0)
        return 0;
    const CrcTable& table = crcTable();
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    uint32_t crc = 0xFFFFFFFFu;
    for (unsigned i = 0; i < length; ++i)
        crc = (crc << 8) ^ table.entry[((crc >> 24) ^ bytes[i]) & 0xFF];
    return crc ^ 0xFFFFFFFFu;
}

// ---------------------------------------------------------------------------------------------
// ChunkProcessor

ChunkProcessor::ChunkProcessor()
    : _pStream(nullptr), _pDatabase(nullptr), _pOperator(nullptr), _pCurrentObject(nullptr),
      _pCurrentField(nullptr), _bHeaderOnly(false), _bContinuation(false), _bWriteFailed(false),
      _pLocal(nullptr), _nLocal(0), _bStrongLinkBack(false)
{}

// The database is left alone here, and the local table holds plain pointers, so no object is
// released by this destructor.
ChunkProcessor::~ChunkProcessor()
{
    unlinkLocalObjectAll();
    delete _pOperator;
}

// After parseHeaderOnly the stream argument is ignored and the read goes on with the stream,
// operator and database already held. The caller owns the result. On failure the result is null
// and the database is deleted, also when it is the one parseHeaderOnly handed out, so the caller
// must drop that pointer too.
ObjectDatabase* ChunkProcessor::parse(Stream* stream)
{
    bool ok = true;
    if (!_bContinuation) {
        _pStream = stream;
        _pDatabase = new ObjectDatabase;
        ok = stream && preParsing();
    }
    // Cleared also on a continuing read, or doParsing would take the stream for a header-only one.
    _bHeaderOnly = false;
    ok = ok && doParsing();
    if (!ok) {
        // Queued slots hold queue links, not objects: the objects' release must not see them.
        clearLocalObjectChains();
        // A read that fails part way can already hold strong links that close a cycle, and the
        // database's release would never free those objects: break them first.
        if (_pDatabase) {
            // refuseStrongCycles skips its walk while this flag is clear, so it is set by hand.
            // The walk must come after the chains are cleared: it reads the same slots and would
            // follow a queue link as if it were an object.
            _bStrongLinkBack = true;
            refuseStrongCycles();
        }
        delete _pDatabase;
        _pDatabase = nullptr;
    }
    _bContinuation = false;
    postParsing();
    // Kept aside because the members are cleared next; from here the processor no longer refers to
    // the database.
    ObjectDatabase* result = _pDatabase;
    _pStream = nullptr;
    _pDatabase = nullptr;
    unlinkLocalObjectAll();
    return result;
}

// On success the stream, operator and database stay in place, so the stream must live until parse
// has been called to read the rest. On failure everything is put back and null is returned. When
// the checksum is verified, the whole body is read already in this step.
ObjectDatabase* ChunkProcessor::parseHeaderOnly(Stream* stream)
{
    _bHeaderOnly = true;
    _pStream = stream;
    _pDatabase = new ObjectDatabase;
    if (!stream || !preParsing() || !doParsing()) {
        delete _pDatabase;
        _pDatabase = nullptr;
        postParsing();
        _pStream = nullptr;
        _bHeaderOnly = false;
        return nullptr;
    }
    // The caller gets the database and the continuing parse fills the same one, so the pointer
    // handed out now is the one the whole read ends with.
    _bContinuation = true;
    return _pDatabase;
}

// Objects go out in database order, which gives them their local numbers on reading. The fields of
// an object are written from its own class up to the root; buildObjects follows the stored
// superclass numbers in the same direction, so the two orders must be changed together.
bool ChunkProcessor::write(Stream* stream, ObjectDatabase* database)
{
    if (!stream || !database)
        return false;
    _pStream = stream;
    _pDatabase = database;
    _bWriteFailed = false;
    bool ok = preWriting();
    // preWriting has already stored the object count and all tables. Whatever preSerialize adds to
    // the database from here on is not written.
    const int count = database->getNumObjects();
    for (int i = 0; ok && i < count; ++i) {
        Object* object = database->getObject(i);
        _pCurrentObject = object;
        object->preSerialize();
        const int reference = getGlobalId(object);
        ok = reference > 0 && writeObjectBegin(reference);
        for (const ClassObject* level = object->getRTTI(); ok && level;
             level = level->getSuperClass()) {
            for (const FieldObject* field = level->getFirstField(); ok && field;
                 field = field->getNext()) {
                _pCurrentField = field;
                writeFieldBegin();
                // kindOf makes the same tests in the same order for reading, so a new kind of
                // field needs a branch in both places.
                if (PrimitiveFieldAbstract::dynamicCast(field))
                    ok = writePrimitiveValue();
                else if (ObjectFieldAbstract::dynamicCast(field))
                    ok = writeObjectValue();
                else if (ArrayFieldAbstract::dynamicCast(field))
                    ok = writePrimitiveArray();
                else if (ObjectArrayFieldAbstract::dynamicCast(field))
                    ok = writeObjectArray();
                writeFieldEnd();
            }
        }
        if (ok)
            writeObjectEnd();
    }
    // Tells postWriting not to pass the unfinished buffer to the stream.
    if (!ok)
        _bWriteFailed = true;
    // postWriting stands on the left so that it runs after a failure too, because it frees the
    // operator.
    ok = postWriting() && ok;
    _pCurrentObject = nullptr;
    _pCurrentField = nullptr;
    _pStream = nullptr;
    _pDatabase = nullptr;
    return ok;
}

void ChunkProcessor::hintStreamSize(unsigned) {}

// Starts a new numbering: the old table is dropped and the note of strong back links with it. With
// a count of 0 or less there is no table, and every local number is then out of range.
void ChunkProcessor::allocLocalObjectList(int count)
{
    unlinkLocalObjectAll();
    _bStrongLinkBack = false;
    if (count <= 0)
        return;
    _pLocal = new LocalEntry[static_cast<unsigned>(count)];
    for (int i = 0; i < count; ++i)
        _pLocal[i] = LocalEntry{nullptr, nullptr, 0, nullptr};
    _nLocal = count;
}

// Frees the table only. The objects belong to the database, and strong links still counted in an
// entry were never added to an object, so there is nothing to give back.
void ChunkProcessor::unlinkLocalObjectAll()
{
    delete[] _pLocal;
    _pLocal = nullptr;
    _nLocal = 0;
}

// Stores a plain pointer and takes no link, so the object must be kept alive elsewhere. A number
// can be filled once; a second object for it is refused and the first one stays.
bool ChunkProcessor::setLocalObject(int number, Object* object)
{
    if (number < 0 || number >= _nLocal) {
        nuvo::Platform::diagnosis(nuvo::LEVEL_ERROR, "ChunkProcessor : set-id(%d) is out of range.",
                                  number);
        return false;
    }
    if (_pLocal[number].object) {
        nuvo::Platform::diagnosis(nuvo::LEVEL_ERROR, "ChunkProcessor : duplicate id(%d)", number);
        return false;
    }
    _pLocal[number].object = object;
    return true;
}

// Null has two meanings: the number is out of range, which is reported, or its object has not been
// read yet, which is not.
Object* ChunkProcessor::getLocalObject(int number)
{
    if (number < 0 || number >= _nLocal) {
        nuvo::Platform::diagnosis(nuvo::LEVEL_ERROR, "ChunkProcessor : get-id(%d) is out of range.",
                                  number);
        return nullptr;
    }
    return _pLocal[number].object;
}

namespace {

// A queued slot holds the address of the next queued slot where an object pointer belongs. Both
// are pointer-width; the bytes are moved as they are, so no slot is ever read as the wrong type.
static_assert(sizeof(Object**) == sizeof(Object*), "a queue link fits an object slot");

Object** nextQueued(Object** slot)
{
    Object** next = nullptr;
    std::memcpy(&next, slot, sizeof next);
    return next;
}

void setQueued(Object** slot, Object** next)
{
    std::memcpy(slot, &next, sizeof next);
}

} // namespace

// Puts a slot at the head of the list of slots waiting for object number, using the slot itself as
// the list node. When slots a and b are queued in turn, firstSlot points to b, b holds the address
// of a, and a holds null. Until the list is resolved or cleared, the slot must not move, be read
// as an object or be released with its owner.
bool ChunkProcessor::chainUnresolvedLocalObject(int number, Object** slot, bool strong,
                                                const ClassObject* expected)
{
    if (number < 0 || number >= _nLocal) {
        nuvo::Platform::diagnosis(nuvo::LEVEL_ERROR, "ChunkProcessor : get-id(%d) is out of range.",
                                  number);
        return false;
    }
    if (!slot || !expected) {
        // A field without a target class takes no object at all (its set refuses every one).
        nuvo::Platform::diagnosis(
            nuvo::LEVEL_ERROR, "ChunkProcessor : link to local object #%d has no field to fill.\n",
            number);
        return false;
    }
    LocalEntry& entry = _pLocal[number];
    // Keeps the narrowest class asked for so far. A link as a base class and then one as a class
    // derived from it leaves the derived class, in either order, so one test of the object later
    // covers all its waiting slots.
    if (!entry.expected || expected->isSubClassOf(entry.expected)) {
        entry.expected = expected;
    } else if (!entry.expected->isSubClassOf(expected)) {
        // No object can be of two classes that are not one below the other.
        nuvo::Platform::diagnosis(
            nuvo::LEVEL_ERROR, "ChunkProcessor : local object #%d is linked as <%s> and as <%s>.\n",
            number, entry.expected->getClassName(), expected->getClassName());
        return false;
    }
    // All refusals lie above, so a refused slot is not on the list and keeps its content. The slot
    // takes the old head before it becomes the new one, or the rest of the list would be lost.
    setQueued(slot, entry.firstSlot);
    entry.firstSlot = slot;
    // The slot is later filled by copying bytes, which adds no link to the object; the number of
    // links owed is kept here instead.
    if (strong)
        ++entry.strongLinks;
    return true;
}

// Checks everything before it writes anything. A failure in either of the first two loops leaves
// every chain whole, which clearLocalObjectChains needs to empty the slots. One number without an
// object refuses the whole stream, even when nothing links to it.
bool ChunkProcessor::resolveLocalObjectChain()
{
    for (int i = 0; i < _nLocal; ++i) {
        if (!_pLocal[i].object) {
            nuvo::Platform::diagnosis(nuvo::LEVEL_ERROR,
                                      "ChunkProcessor : local object #%d missing.\n", i);
            return false;
        }
    }
    // The slots are typed pointers of their fields: an object of another class must not reach one.
    for (int i = 0; i < _nLocal; ++i) {
        const ClassObject* expected = _pLocal[i].expected;
        const ClassObject* actual = _pLocal[i].object->getRTTI();
        if (expected && !(actual && actual->isSubClassOf(expected))) {
            nuvo::Platform::diagnosis(
                nuvo::LEVEL_ERROR,
                "ChunkProcessor : local object #%d of class <%s> refused, expected <%s>.\n", i,
                actual ? actual->getClassName() : "", expected->getClassName());
            return false;
        }
    }
    // The object base of every reflected class lies at the start of the object, so the object
    // pointer is the slot's typed pointer.
    for (int i = 0; i < _nLocal; ++i) {
        LocalEntry& entry = _pLocal[i];
        Object* object = entry.object;
        for (Object** slot = entry.firstSlot; slot;) {
            // Read before the slot is overwritten, since the slot is the only place that holds the
            // next address.
            Object** next = nextQueued(slot);
            std::memcpy(slot, &object, sizeof object);
            slot = next;
        }
        // One link for each strong slot just filled, as these slots did not go through the field's
        // set.
        for (int link = 0; link < entry.strongLinks; ++link)
            object->link();
        // The slots hold real objects now. If a later step fails, clearLocalObjectChains walks the
        // table again, and with the old head still here it would take an object pointer for a
        // queue link.
        entry.firstSlot = nullptr;
        entry.strongLinks = 0;
        entry.expected = nullptr;
    }
    return true;
}

// Sets every slot still waiting to null, so that its owner can be walked and released. The strong
// count is dropped without an unlink because those links were not yet added. Chains already
// resolved have no head and are passed over.
void ChunkProcessor::clearLocalObjectChains()
{
    for (int i = 0; i < _nLocal; ++i) {
        LocalEntry& entry = _pLocal[i];
        for (Object** slot = entry.firstSlot; slot;) {
            Object** next = nextQueued(slot);
            setQueued(slot, nullptr);
            slot = next;
        }
        entry.firstSlot = nullptr;
        entry.strongLinks = 0;
        entry.expected = nullptr;
    }
}

namespace {

// One object of the walk over strong links: the class level and field it has come to, and the
// next element for a list.
struct StrongWalk
{
    // Number of the object in the database, which is also its place in the state array of
    // refuseStrongCycles.
    int id;
    Object* object;
    const ClassObject* level;
    const FieldObject* field;
    // Next element to look at while field is a strong list; set back to 0 whenever the walk moves
    // to another field or level.
    int index;
};

// A strong link found by the walk, with the field that holds it.
struct StrongLink
{
    Object* target;
    // One of single and list is set and the other is null; index counts only for a list.
    const ObjectFieldAbstract* single;
    const ObjectArrayFieldAbstract* list;
    int index;
};

// Whether `count` elements of at least `element` bytes each fit after the count in a value of
// `size` bytes: a stream of unknown length bounds a count by nothing else.
bool isWithinValue(uint32_t count, unsigned element, uint32_t size)
{
    // The 4 bytes are the count itself. A value of 24 bytes with elements of 4 allows at most 5.
    // The size is tested first because size - 4 would wrap below 4, and the product is taken in 64
    // bits: 0x40000000 elements of 4 bytes would come to 0 in 32 bits and pass.
    return size >= 4 && uint64_t(count) * element <= size - 4u;
}

// The next non-null object that a strong reference or strong list of the walked object holds,
// over every class level; false when none is left.
bool nextStrongLink(StrongWalk& walk, StrongLink& link)
{
    // The walk is a resume point: each call goes on where the last one stopped. A strong link is
    // found by looking at the live fields, not at the stream.
    while (walk.level) {
        const FieldObject* field = walk.field;
        // No field left on this level, or a class that has none. The walk goes up to the
        // superclass, and a null level ends the loop.
        if (!field) {
            walk.level = walk.level->getSuperClass();
            walk.field = walk.level ? walk.level->getFirstField() : nullptr;
            walk.index = 0;
            continue;
        }
        const ObjectArrayFieldAbstract* list = ObjectArrayFieldAbstract::dynamicCast(field);
        if (list && list->isStrongLink() && walk.index < list->getArraySize(walk.object)) {
            // The index moves on before the link is returned, so the next call starts with the
            // element behind it. The field stays the same until its list is used up.
            const int at = walk.index++;
            if (Object* target = list->getByIndex(walk.object, at)) {
                link = StrongLink{target, nullptr, list, at};
                return true;
            }
            continue;
        }
        // Reached for every field that is not a strong list with elements left. As with the index,
        // the step to the next field comes before the return, while the local variable still names
        // the field being looked at.
        walk.field = field->getNext();
        walk.index = 0;
        const ObjectFieldAbstract* single = ObjectFieldAbstract::dynamicCast(field);
        if (!single || !single->isStrongLink())
            continue;
        if (Object* target = single->get(walk.object)) {
            link = StrongLink{target, single, nullptr, 0};
            return true;
        }
    }
    return false;
}

} // namespace

// Finds each strong link that closes a cycle, clears it and returns false if there was one. With
// objects 0, 1 and 2 linked 0 to 1, 1 to 2 and 2 to 0, the link from 2 is cleared. It goes on to
// the end after a find, because parse relies on no cycle being left when it deletes the database.
// The path is kept in an array, so a long chain of objects does not use up the call stack.
bool ChunkProcessor::refuseStrongCycles()
{
    const int count = _pDatabase->getNumObjects();
    // A link that had to wait runs from a lower number to a higher one, and such links alone
    // cannot form a cycle. At least one must lead back to an object already present, or to the
    // object itself, and resolveObjectField notes those.
    if (count <= 0 || !_bStrongLinkBack)
        return true;
    // Depth first over the database's objects; a link to an object still on the walk's path
    // closes a cycle. Without those links what is left has no cycle.
    enum : unsigned char { UNSEEN = 0, ON_PATH = 1, DONE = 2 };
    Extensible<unsigned char, 64> state;
    state.setSize(static_cast<unsigned>(count));
    std::memset(state.getPtr(0), UNSEEN, static_cast<size_t>(count));
    Extensible<StrongWalk, 64> path;
    bool ok = true;
    for (int root = 0; root < count; ++root) {
        if (state[static_cast<unsigned>(root)] != UNSEEN)
            continue;
        Object* start = _pDatabase->getObject(root);
        state[static_cast<unsigned>(root)] = ON_PATH;
        path.append(
            StrongWalk{root, start, start->getRTTI(), start->getRTTI()->getFirstField(), 0});
        while (path.getSize() > 0) {
            // Taken anew on each turn and not used after the append below, which may move the
            // elements.
            StrongWalk& top = path[path.getSize() - 1];
            StrongLink link;
            if (!nextStrongLink(top, link)) {
                // Everything this object leads to has been walked. The entry below it on the path
                // goes on from its own saved field and index.
                state[static_cast<unsigned>(top.id)] = DONE;
                path.setSize(path.getSize() - 1);
                continue;
            }
            // Objects outside the database (none a reader makes) cannot lead back into it.
            const int id = _pDatabase->getObjectId(link.target);
            // A finished object can be met again without a cycle. When 0 links to 1 and 2 and both
            // link to 3, the second way to 3 finds it done.
            if (id < 0 || state[static_cast<unsigned>(id)] == DONE)
                continue;
            if (state[static_cast<unsigned>(id)] == ON_PATH) {
                // The reader adds the objects in stream order: database numbers are local numbers.
                nuvo::Platform::diagnosis(
                    nuvo::LEVEL_ERROR,
                    "ChunkProcessor : strong link of local object #%d to #%d closes a cycle.\n",
                    top.id, id);
                if (link.single)
                    link.single->set(top.object, nullptr);
                else
                    link.list->setByIndex(top.object, link.index, nullptr);
                ok = false;
                continue;
            }
            state[static_cast<unsigned>(id)] = ON_PATH;
            path.append(StrongWalk{id, link.target, link.target->getRTTI(),
                                   link.target->getRTTI()->getFirstField(), 0});
        }
    }
    return ok;
}

// Handles one stored reference: negative means an import, 0 means null, and a value from
// REFERENCE_BASE up means a local object. The import index is the complement, so -1 is import 0
// and -3 is import 2. An object already read is set at once; a later one makes the slot wait in
// chainUnresolvedLocalObject.
bool ChunkProcessor::resolveObjectField(Object* object, const ObjectFieldAbstract* field,
                                        int reference)
{
    if (reference < 0) {
        const int index = ~reference;
        if (index >= getNumImportSymbols()) {
            nuvo::Platform::diagnosis(nuvo::LEVEL_ERROR,
                                      "ChunkProcessor : import #%d is out of range.", index);
            return false;
        }
        // The database remembers which field wants the symbol, and the field itself is null until
        // that is solved.
        _pDatabase->appendUnsolvedSymbol(getImportSymbol(index), object, field);
        field->set(object, nullptr);
        return true;
    }
    if (reference == 0) {
        field->set(object, nullptr);
        return true;
    }
    const int number = reference - ObjectDatabase::REFERENCE_BASE;
    if (number < 0 || number >= _nLocal) {
        nuvo::Platform::diagnosis(nuvo::LEVEL_ERROR, "ChunkProcessor : get-id(%d) is out of range.",
                                  number);
        return false;
    }
    if (_pLocal[number].object) {
        // Noted only here, where the target is already present: this is the one kind of link that
        // can close a cycle. An object is entered in the table before its fields are read, so a
        // link to itself counts as well.
        _bStrongLinkBack = _bStrongLinkBack || field->isStrongLink();
        field->set(object, _pLocal[number].object);
        return true;
    }
    return chainUnresolvedLocalObject(number, field->getFieldPointer(object), field->isStrongLink(),
                                      field->getTargetClass());
}

// The same rules for one element of a list. The list must already have its final size: a waiting
// element is known by its address, and resizing the list before the chains are resolved would
// leave that address pointing to the wrong place.
bool ChunkProcessor::resolveObjectField(Object* object, const ObjectArrayFieldAbstract* field,
                                        int index, int reference)
{
    if (reference < 0) {
        const int import = ~reference;
        if (import >= getNumImportSymbols()) {
            nuvo::Platform::diagnosis(nuvo::LEVEL_ERROR,
                                      "ChunkProcessor : import #%d is out of range.", import);
            return false;
        }
        _pDatabase->appendUnsolvedSymbol(getImportSymbol(import), object, field, index);
        field->setByIndex(object, index, nullptr);
        return true;
    }
    if (reference == 0) {
        field->setByIndex(object, index, nullptr);
        return true;
    }
    const int number = reference - ObjectDatabase::REFERENCE_BASE;
    if (number < 0 || number >= _nLocal) {
        nuvo::Platform::diagnosis(nuvo::LEVEL_ERROR, "ChunkProcessor : get-id(%d) is out of range.",
                                  number);
        return false;
    }
    if (_pLocal[number].object) {
        _bStrongLinkBack = _bStrongLinkBack || field->isStrongLink();
        field->setByIndex(object, index, _pLocal[number].object);
        return true;
    }
    return chainUnresolvedLocalObject(number, field->getFieldPointerByIndex(object, index),
                                      field->isStrongLink(), field->getElementClass());
}

// Gives the reference that resolveObjectField turns back into the object: 0 for null, -1 for an
// object that is not in the database or whose reference would pass 32766. The reader takes the 16
// bits as signed, so a reference above 32767 would come back as an import.
int ChunkProcessor::getGlobalId(const Object* object) const
{
    if (!object)
        return 0;
    const int id = _pDatabase->getObjectId(object);
    const int reference = id + ObjectDatabase::REFERENCE_BASE;
    if (id < 0 || reference > 32766) {
        // Refused instead of ending the process: the write fails.
        nuvo::Platform::diagnosis(nuvo::LEVEL_ERROR, "localID was overflow.");
        return -1;
    }
    return reference;
}

// The number is stored unchecked, because the symbols come before the objects in the stream.
// registExportList looks it up once the objects exist.
void ChunkProcessor::appendExportSymbol(const char* symbol, int localNumber)
{
    SymbolEntry entry;
    entry.symbol.set(symbol);
    entry.localNumber = localNumber;
    _exports.append(entry);
}

// Must run after the local table is filled. An export whose number is out of range or has no
// object fails the read; exports registered before it go with the database that parse then
// deletes.
bool ChunkProcessor::registExportList()
{
    for (unsigned i = 0; i < _exports.getSize(); ++i) {
        Object* object = getLocalObject(_exports[i].localNumber);
        if (!object)
            return false;
        _pDatabase->setExportSymbol(object, _exports[i].symbol.getText());
    }
    return true;
}

// The index must be the symbol's position in the stream, since that is what the complement of a
// negative reference yields.
void ChunkProcessor::appendImportSymbol(const char* symbol, int index)
{
    if (index < 0)
        return;
    if (static_cast<unsigned>(index) >= _imports.getSize())
        _imports.setSize(static_cast<unsigned>(index) + 1);
    _imports[static_cast<unsigned>(index)].set(symbol);
}

// An index outside the list gives an empty text, not null.
const char* ChunkProcessor::getImportSymbol(int index) const
{
    if (index < 0 || static_cast<unsigned>(index) >= _imports.getSize())
        return "";
    return _imports[static_cast<unsigned>(index)].getText();
}

Object* ChunkProcessor::getExternalObject(int)
{
    nuvo::Platform::diagnosis(nuvo::LEVEL_WARNING, "getExternalObject : not implemented yet.");
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// ChunkProcessorBinary

bool ChunkProcessorBinary::_verifyClass = false;
// When set, processHeader reads the whole body into memory and compares its checksum before any of
// it is parsed. When clear, the stored checksum is not compared. Like the switches beside it, it
// is shared by all processors.
bool ChunkProcessorBinary::_verifyCRC = false;
// Decides whether a field whose stored size differs from the live one ends the read or is only
// reported as a warning.
bool ChunkProcessorBinary::_strictFieldSize = true;

// The format matters for writing only; a read takes the byte order from the stream's header.
ChunkProcessorBinary::ChunkProcessorBinary(int format)
    : _format(format), _bBigEndian(false), _pInput(nullptr), _pMemory(nullptr), _sizePosition(0),
      _objectPosition(0), _fieldPosition(0)
{}

// A database still held here is a header-only read's, and that belongs to the caller.
ChunkProcessorBinary::~ChunkProcessorBinary()
{
    // Frees the operator and memory stream of a header-only read that was never continued. It has
    // to happen here, since the base destructor knows nothing of the memory stream.
    postParsing();
}

bool ChunkProcessorBinary::isMagicNumber(uint32_t word)
{
    return isStreamMagic(word);
}

// The result is false in every case, so a caller can report and fail in one statement.
bool ChunkProcessorBinary::broken(const char* what)
{
    nuvo::Platform::diagnosis(nuvo::LEVEL_ERROR, "ChunkProcessor : %s.", what);
    return false;
}

// All reading after the fixed header and the checksum pass goes through _pInput, which is the
// stream itself, the verified copy of the body or one buffered value. Getting fewer bytes than
// asked for is a failure. Zero bytes succeed without an input or a buffer.
bool ChunkProcessorBinary::readBytes(void* data, unsigned count)
{
    if (count == 0)
        return true;
    return _pInput && _pInput->read(static_cast<unsigned char*>(data), count) == count;
}

bool ChunkProcessorBinary::readU8(unsigned& value)
{
    unsigned char byte = 0;
    if (!readBytes(&byte, 1))
        return false;
    value = byte;
    return true;
}

// The value comes back unsigned. Callers that expect a signed number, such as a reference, cast it
// to int16_t themselves.
bool ChunkProcessorBinary::readU16(unsigned& value)
{
    unsigned char bytes[2];
    if (!readBytes(bytes, 2))
        return false;
    value = nuvo::load<uint16_t>(bytes, _bBigEndian);
    return true;
}

bool ChunkProcessorBinary::readU32(uint32_t& value)
{
    unsigned char bytes[4];
    if (!readBytes(bytes, 4))
        return false;
    value = nuvo::load<uint32_t>(bytes, _bBigEndian);
    return true;
}

// The stored length counts the closing zero: "abc" is the byte 4 followed by 'a', 'b', 'c' and 0.
// A length of 128 or more is refused before the buffer is filled.
bool ChunkProcessorBinary::readShortName(String& text)
{
    unsigned length = 0;
    if (!readU8(length))
        return broken("stream ended early");
    if (length >= 128)
        return broken("name length is out of range");
    char buffer[128];
    if (!readBytes(buffer, length))
        return broken("stream ended early");
    if (length == 0) {
        text.set(nullptr);
        return true;
    }
    // Looks at length - 1 bytes only, so it does not depend on the last byte being zero, and the
    // text ends at an earlier zero if there is one. A length of 1 gives an empty text.
    text.set(buffer, static_cast<unsigned>(strnlen(buffer, length - 1)));
    return true;
}

// The caller's buffer must hold kNAME_BUFFER bytes. An empty result is what ends the library,
// class, field and symbol lists.
bool ChunkProcessorBinary::readShortName(char* text)
{
    text[0] = '\0';
    unsigned length = 0;
    if (!readU8(length))
        return broken("stream ended early");
    if (length >= kNAME_BUFFER)
        return broken("name length is out of range");
    if (!readBytes(text, length))
        return broken("stream ended early");
    // As the String form: the last byte (the writer's zero) is not taken, nor anything after a
    // zero before it.
    text[length ? strnlen(text, length - 1) : 0] = '\0';
    return true;
}

bool ChunkProcessorBinary::readLongText(String& text)
{
    unsigned length = 0;
    if (!readU16(length))
        return broken("stream ended early");
    if (length >= 0x8000)
        return broken("text length is out of range");
    Extensible<char, 64> buffer;
    // At least one element, so that getPtr(0) has something to point at when the length is 0.
    buffer.setSize(length ? length : 1);
    if (!readBytes(buffer.getPtr(0), length))
        return broken("stream ended early");
    if (length == 0) {
        text.set(nullptr);
        return true;
    }
    text.set(buffer.getPtr(0), static_cast<unsigned>(strnlen(buffer.getPtr(0), length - 1)));
    return true;
}

// Reads no more than the fixed header, whose magic number tells the byte order. Every later number
// depends on that: _bBigEndian for the reads here, and the matching operator for field values.
bool ChunkProcessorBinary::preParsing()
{
    unsigned char bytes[StreamHeader::SIZE] = {};
    _pInput = _pStream;
    // A stream may hand out fewer bytes per read than asked for: read until the header is whole
    // or the stream has no more.
    unsigned got = 0;
    while (_pInput && got < StreamHeader::SIZE) {
        const unsigned n = _pInput->read(bytes + got, StreamHeader::SIZE - got);
        if (n == 0)
            break;
        got += n;
    }
    const StreamHeader::Result result = parseStreamHeader(bytes, got, &_header);
    if (result == StreamHeader::RESULT_BAD_MAGIC) {
        nuvo::Platform::diagnosis(nuvo::LEVEL_ERROR,
                                  "Invalid magic-number 0x%08x.\nThis stream is not acceptable.",
                                  readStreamMagic(bytes, got));
        return false;
    }
    if (result != StreamHeader::RESULT_OK)
        return broken("stream ended early");
    _bBigEndian = _header.bigEndian;
    // An operator left from an earlier run would otherwise be lost when the new one is stored.
    delete _pOperator;
    if (_bBigEndian)
        _pOperator = new PrimitiveOperatorBE;
    else
        _pOperator = new PrimitiveOperatorLE;
    _pOperator->setInputStream(_pInput);
    _pOperator->setDatabase(_pDatabase);
    return true;
}

// Reads the optional checksum pass, the meta information and the database name. It stops right
// behind the name, which is where a read continued after parseHeaderOnly picks up.
bool ChunkProcessorBinary::processHeader()
{
    const uint32_t bodySize = _header.bodySize;
    if (_verifyCRC) {
        // Read in pieces, so that a body size the stream cannot back allocates nothing large.
        const uint64_t remaining = _pStream->getRemainingSize();
        if (remaining != Stream::SIZE_UNKNOWN && bodySize > remaining)
            return broken("stream ended early");
        _body.trunc();
        while (_body.getSize() < bodySize) {
            // A body of 150000 bytes is read as 65536, 65536 and 18928. The buffer therefore grows
            // by at most one piece beyond what the stream has delivered.
            const unsigned piece =
                bodySize - _body.getSize() < 65536u ? bodySize - _body.getSize() : 65536u;
            const unsigned at = _body.getSize();
            _body.setSize(at + piece);
            if (_pStream->read(_body.getPtr(at), piece) != piece)
                return broken("stream ended early");
        }
        if (calc_crc(bodySize ? _body.getPtr(0) : nullptr, bodySize) != _header.bodyCrc) {
            nuvo::Platform::diagnosis(nuvo::LEVEL_ERROR, "Broken CRC");
            return false;
        }
        _pMemory = new MemoryStream;
        _pMemory->initializeReadBuffer(bodySize ? _body.getPtr(0) : nullptr, bodySize);
        // From here on everything comes from the verified bytes. The operator keeps its own input,
        // so both must be switched, or numbers and field values would be read from different
        // places.
        _pInput = _pMemory;
        _pOperator->setInputStream(_pInput);
    }
    // Each entry is a tag byte and a long text; tag 0 ends the list, so it cannot name an entry.
    for (;;) {
        unsigned tag = 0;
        if (!readU8(tag))
            return broken("stream ended early");
        if (tag == 0)
            break;
        if (tag >= ObjectDatabase::METAINFO_COUNT)
            return broken("meta tag is out of range");
        String text;
        if (!readLongText(text))
            return false;
        _pDatabase->setMetaInfo(
            ObjectDatabase::getMetaInfoName(static_cast<ObjectDatabase::METAINFO>(tag)),
            text.getText());
    }
    String name;
    if (!readShortName(name))
        return false;
    _pDatabase->setName(name.getText());
    return true;
}

bool ChunkProcessorBinary::readLibraries()
{
    for (;;) {
        char name[kNAME_BUFFER];
        if (!readShortName(name))
            return false;
        if (!name[0])
            return true;
        uint32_t version = 0;
        if (!readU32(version))
            return broken("stream ended early");
        // Without this check the list is read only to get past it. No library is noted then, and
        // doParsing passes version 0 to every postDeserialize.
        if (!_verifyClass)
            continue;
        const LibraryBase* library = Object::getObjectSystem()->getLibraryByName(name);
        if (!library) {
            nuvo::Platform::diagnosis(nuvo::LEVEL_ERROR, "library not found <%s> \n", name);
            return false;
        }
        if (!library->testVersion(static_cast<int>(version))) {
            nuvo::Platform::diagnosis(nuvo::LEVEL_ERROR, "library <%s> rejects version %d \n",
                                      name, static_cast<int>(version));
            return false;
        }
        _pDatabase->addLibrary(library);
        _pDatabase->setLocalLibraryVersion(library, static_cast<int>(version));
        _streamLibraries.append(library);
    }
}

// The class's fields start at the current end of _fieldTags. They form one run, so all fields of a
// class must be added before the next class is.
void ChunkProcessorBinary::addClassTag(int number, const ClassObject* classObject, int superNumber)
{
    if (static_cast<unsigned>(number) >= _classTags.getSize())
        _classTags.setSize(static_cast<unsigned>(number) + 1);
    _classTags[static_cast<unsigned>(number)] =
        ClassTag{classObject, static_cast<int>(_fieldTags.getSize()), 0, superNumber};
}

namespace {

// A null field and a field of no known kind are both marked as skipped; their bytes are passed
// over by size.
ChunkProcessorBinary::FieldKind kindOf(const FieldObject* field)
{
    if (!field)
        return ChunkProcessorBinary::FIELD_SKIPPED;
    if (PrimitiveFieldAbstract::dynamicCast(field))
        return ChunkProcessorBinary::FIELD_PRIMITIVE;
    if (ObjectFieldAbstract::dynamicCast(field))
        return ChunkProcessorBinary::FIELD_OBJECT;
    if (ArrayFieldAbstract::dynamicCast(field))
        return ChunkProcessorBinary::FIELD_ARRAY;
    if (ObjectArrayFieldAbstract::dynamicCast(field))
        return ChunkProcessorBinary::FIELD_OBJECT_ARRAY;
    return ChunkProcessorBinary::FIELD_SKIPPED;
}

// The live field of a stored name. Streams list a class's fields in the order the class
// declares them, so the one after the field found last is tried first; names are unique
// within a class, so the answer is the full search's.
const FieldObject* findField(const ClassObject* live, const FieldObject* previous,
                             const char* name)
{
    if (const FieldObject* next = previous ? previous->getNext() : live->getFirstField()) {
        const char* nextName = next->getFieldName();
        if (nextName && std::strcmp(nextName, name) == 0)
            return next;
    }
    return live->getFieldByName(name);
}

} // namespace

// The number must be that of the class added last, as the fields of a class lie together. A field
// the live class does not have is recorded with a null pointer, because its bytes still have to be
// skipped in every object.
void ChunkProcessorBinary::addFieldToClassTag(int number, const FieldObject* field,
                                              unsigned storageSize)
{
    _fieldTags.append(FieldTag{field, storageSize, kindOf(field)});
    ++_classTags[static_cast<unsigned>(number)].numFields;
}

// A class record is a name, a flag byte and a superclass number, followed by its fields, each with
// a name, a flag byte and a storage size. An empty name ends either list. Classes are numbered
// from 1; entry 0 is a blank that stands for no class, so a root class has superclass 0.
bool ChunkProcessorBinary::readClasses()
{
    _classTags.trunc();
    _fieldTags.trunc();
    addClassTag(0, nullptr, 0);
    for (int number = 1;; ++number) {
        char className[kNAME_BUFFER];
        if (!readShortName(className))
            return false;
        if (!className[0])
            return true;
        if (number > 32767)
            return broken("class number is out of range");
        unsigned flags = 0;
        unsigned super = 0;
        if (!readU8(flags) || !readU16(super))
            return broken("stream ended early");
        const int superNumber = static_cast<int16_t>(static_cast<uint16_t>(super));
        // A superclass must come earlier in the table. The numbers along a chain therefore only
        // fall, which makes the loop over the levels in buildObjects end. The value is signed, so
        // 0xFFFF is -1 and refused.
        if (superNumber < 0 || superNumber >= number) {
            nuvo::Platform::diagnosis(nuvo::LEVEL_ERROR, "class dependency has a probrem.");
            return false;
        }
        const ClassObject* live = Object::getObjectSystem()->getClassByName(className);
        // Bit 0 marks a class the reader must know. Without it an unknown class stays in the table
        // with no live class, so that the numbers behind it still fit.
        if (!live && (flags & 1)) {
            nuvo::Platform::diagnosis(nuvo::LEVEL_ERROR, "missing required class [%s].\n",
                                      className);
            return false;
        }
        for (int other = 1; live && other < number; ++other) {
            // Two records of one class would restore its fields twice.
            if (_classTags[static_cast<unsigned>(other)].classObject == live)
                return broken("class stored twice");
        }
        const ClassObject* superLive = _classTags[static_cast<unsigned>(superNumber)].classObject;
        // The live class may have further classes between itself and the stored superclass; it
        // only has to lie somewhere below it.
        if (live && superLive && !live->isSubClassOf(superLive)) {
            nuvo::Platform::diagnosis(nuvo::LEVEL_ERROR,
                                      "class hierarchy not match between [%s] and [%s].\n",
                                      live->getClassName(), superLive->getClassName());
            return false;
        }
        addClassTag(number, live, superNumber);
        const FieldObject* previous = nullptr;
        for (;;) {
            char fieldName[kNAME_BUFFER];
            if (!readShortName(fieldName))
                return false;
            if (!fieldName[0])
                break;
            unsigned fieldFlags = 0;
            unsigned size = 0;
            if (!readU8(fieldFlags) || !readU16(size))
                return broken("stream ended early");
            if (size > 32767)
                return broken("storage size is out of range");
            const FieldObject* field = live ? findField(live, previous, fieldName) : nullptr;
            if (live && !field && (fieldFlags & 1)) {
                nuvo::Platform::diagnosis(nuvo::LEVEL_ERROR,
                                          "in class [%s] : required field [%s] missing.\n",
                                          className, fieldName);
                return false;
            }
            if (field)
                previous = field;
            const ClassTag& tag = _classTags[static_cast<unsigned>(number)];
            for (int f = 0; field && f < tag.numFields; ++f) {
                // A field read twice would be set twice over links still waiting for it.
                if (_fieldTags[static_cast<unsigned>(tag.firstField + f)].field == field) {
                    nuvo::Platform::diagnosis(nuvo::LEVEL_ERROR,
                                              "in class [%s] : field [%s] stored twice.\n",
                                              className, fieldName);
                    return false;
                }
            }
            // A size of 0 marks a value of varying length, which brings its own 32-bit size in
            // each object.
            if (field && field->getStorageSize() != static_cast<int>(size)) {
                nuvo::Platform::diagnosis(
                    _strictFieldSize ? nuvo::LEVEL_ERROR : nuvo::LEVEL_WARNING,
                    "in class [%s] : storage size not match.\nfield [%s] : %d != %d.\n", className,
                    field->getRTTI()->getClassName(), field->getStorageSize(),
                    static_cast<int>(size));
                if (_strictFieldSize)
                    return false;
            }
            addFieldToClassTag(number, field, size);
        }
    }
}

// Exports are a name and a reference; imports are a name alone, and their position is their index.
bool ChunkProcessorBinary::readSymbols()
{
    _exports.trunc();
    _imports.trunc();
    for (;;) {
        char symbol[kNAME_BUFFER];
        if (!readShortName(symbol))
            return false;
        if (!symbol[0])
            break;
        unsigned reference = 0;
        if (!readU16(reference))
            return broken("stream ended early");
        appendExportSymbol(symbol,
                           static_cast<int>(reference) - ObjectDatabase::REFERENCE_BASE);
    }
    for (int index = 0;; ++index) {
        char symbol[kNAME_BUFFER];
        if (!readShortName(symbol))
            return false;
        if (!symbol[0])
            return true;
        // An import is referred to by its complement in 16 signed bits, so the last index that
        // fits is 32767, stored as -32768.
        if (index >= 32768)
            return broken("import index is out of range");
        appendImportSymbol(symbol, index);
    }
}

// Bytes are read and thrown away: from a verified body in pieces of up to 256, so 300 take two
// reads, and otherwise one at a time.
bool ChunkProcessorBinary::skipBytes(uint32_t count)
{
    if (_pMemory) {
        unsigned char scratch[256];
        while (count > 0) {
            const unsigned piece = count < sizeof(scratch) ? count : unsigned(sizeof(scratch));
            if (!readBytes(scratch, piece))
                return broken("stream ended early");
            count -= piece;
        }
        return true;
    }
    for (; count > 0; --count) {
        unsigned char byte;
        if (!readBytes(&byte, 1))
            return broken("stream ended early");
    }
    return true;
}

// Reads the values that one class level stored for the object, in the order of the class table.
// The caller goes through the levels.
bool ChunkProcessorBinary::processField(Object* object, const ClassTag& tag)
{
    // Levels come from the stored chain; each one must be a level of the object's class.
    if (!object->getRTTI()->isSubClassOf(tag.classObject))
        return broken("class level does not belong to the object");
    for (int f = 0; f < tag.numFields; ++f) {
        const FieldTag& fieldTag = _fieldTags[static_cast<unsigned>(tag.firstField + f)];
        uint32_t size = fieldTag.storageSize;
        // A size of 0 in the class table means the value's own size stands in front of it. That
        // size may again be 0.
        if (size == 0 && !readU32(size))
            return broken("stream ended early");
        const uint64_t remaining = _pInput->getRemainingSize();
        if (remaining != Stream::SIZE_UNKNOWN && size > remaining)
            return broken("value size is beyond the stream");
        if (!fieldTag.field) {
            if (!skipBytes(size))
                return false;
            continue;
        }
        // A stream that knows its length has just confirmed that the value fits. Where the length
        // is unknown, a value above kDIRECT_VALUE_SIZE is read whole before its counts are
        // believed.
        const bool ok = remaining == Stream::SIZE_UNKNOWN && size > kDIRECT_VALUE_SIZE
                            ? processBufferedValue(object, fieldTag, size)
                            : processValue(object, fieldTag, size);
        if (!ok)
            return false;
    }
    return true;
}

// Only called with a size above kDIRECT_VALUE_SIZE, so there is at least one byte to point at
// below.
bool ChunkProcessorBinary::processBufferedValue(Object* object, const FieldTag& tag,
                                                uint32_t size)
{
    // A stream of unknown length (a decompressing adapter) cannot bound the counts inside a
    // value. Read whole first, in pieces: the value's bytes then exist before anything is
    // sized from them, and a stream that ends early has allocated no more than it held.
    Extensible<unsigned char, 64> bytes;
    while (bytes.getSize() < size) {
        const unsigned at = bytes.getSize();
        const unsigned piece = size - at < 65536u ? size - at : 65536u;
        bytes.setSize(at + piece);
        if (!readBytes(bytes.getPtr(at), piece))
            return broken("stream ended early");
    }
    MemoryStream value;
    value.initializeReadBuffer(bytes.getPtr(0), size);
    // The value stream is local to this call. Both inputs must be set back whether or not the
    // value could be read, so no return may be put between the switch and the restore.
    Stream* const outer = _pInput;
    _pInput = &value;
    _pOperator->setInputStream(&value);
    const bool ok = processValue(object, tag, size);
    _pInput = outer;
    _pOperator->setInputStream(outer);
    return ok;
}

bool ChunkProcessorBinary::processValue(Object* object, const FieldTag& tag, uint32_t size)
{
    // The kind was taken from the field's class when the class table was read.
    const FieldObject* field = tag.field;
    if (tag.kind == FIELD_PRIMITIVE) {
        const auto* primitive = static_cast<const PrimitiveFieldAbstract*>(field);
        if (!primitive->restore(object, *_pOperator) || _pOperator->getError()) {
            nuvo::Platform::diagnosis(nuvo::LEVEL_WARNING, "failed restoring from binary");
            return false;
        }
    } else if (tag.kind == FIELD_OBJECT) {
        const auto* single = static_cast<const ObjectFieldAbstract*>(field);
        unsigned reference = 0;
        if (!readU16(reference))
            return broken("stream ended early");
        if (!resolveObjectField(object, single,
                                static_cast<int16_t>(static_cast<uint16_t>(reference))))
            return false;
    } else if (tag.kind == FIELD_ARRAY) {
        const auto* array = static_cast<const ArrayFieldAbstract*>(field);
        uint32_t raw = 0;
        if (!readU32(raw))
            return broken("stream ended early");
        const int count = static_cast<int>(raw);
        // At least 1, because an element size of 0 would let any count pass the test against the
        // value's size.
        const int element = array->getLeastStoredSize() > 0 ? array->getLeastStoredSize() : 1;
        // The count must satisfy the operator and also fit the bytes of this value: with 12 bytes
        // and elements of 4, the count's own 4 bytes leave room for 2. Both tests come before the
        // array is sized.
        if (!_pOperator->checkArrayCount(count, static_cast<unsigned>(element))
            || !isWithinValue(raw, unsigned(element), size))
            return broken("array count is out of range");
        array->setArraySize(object, count);
        // setArraySize returns nothing and leaves the array empty when the storage is out of
        // reach, so the size is asked for again.
        if (array->getArraySize(object) != count)
            return broken("array could not be sized");
        if (!array->restoreAll(object, count, *_pOperator) || _pOperator->getError()) {
            nuvo::Platform::diagnosis(nuvo::LEVEL_WARNING, "failed restoring from text");
            return false;
        }
    } else if (tag.kind == FIELD_OBJECT_ARRAY) {
        const auto* list = static_cast<const ObjectArrayFieldAbstract*>(field);
        uint32_t raw = 0;
        if (!readU32(raw))
            return broken("stream ended early");
        const int count = static_cast<int>(raw);
        // Each reference takes 2 bytes in the stream, whatever a pointer takes in memory.
        if (!_pOperator->checkArrayCount(count, 2) || !isWithinValue(raw, 2, size))
            return broken("array count is out of range");
        // Sized once, before the first link is resolved, since waiting elements are held by their
        // addresses.
        list->setArraySize(object, count);
        if (list->getArraySize(object) != count)
            return broken("array could not be sized");
        for (int i = 0; i < count; ++i) {
            unsigned reference = 0;
            if (!readU16(reference))
                return broken("stream ended early");
            if (!resolveObjectField(object, list, i,
                                    static_cast<int16_t>(static_cast<uint16_t>(reference))))
                return false;
        }
    } else if (!skipBytes(size)) {
        return false;
    }
    return true;
}

// Each object is a class number, a byte size and the values of its class levels. Object i of the
// stream becomes local number i.
bool ChunkProcessorBinary::buildObjects(int count)
{
    for (int i = 0; i < count; ++i) {
        unsigned rawClass = 0;
        uint32_t objectSize = 0;
        if (!readU16(rawClass) || !readU32(objectSize))
            return broken("stream ended early");
        const int number = static_cast<int16_t>(static_cast<uint16_t>(rawClass));
        if (number < 0 || static_cast<unsigned>(number) >= _classTags.getSize())
            return broken("class number is out of range");
        const uint64_t remaining = _pInput->getRemainingSize();
        if (remaining != Stream::SIZE_UNKNOWN && objectSize > remaining)
            return broken("object size is beyond the stream");
        const ClassTag tag = _classTags[static_cast<unsigned>(number)];
        Object* object = tag.classObject ? tag.classObject->_create() : nullptr;
        // An object that cannot be created ends the read unless the body is in memory. There its
        // bytes are skipped and its number stays empty, which resolveLocalObjectChain later
        // refuses.
        if (!object) {
            if (!_pMemory)
                return false;
            if (!skipBytes(objectSize))
                return false;
            continue;
        }
        // Entered before any of its fields are read, so a link from the object to itself finds it.
        if (!setLocalObject(i, object)) {
            object->unlink();
            return false;
        }
        // The link that came with _create is given up once the database has taken the object. From
        // then on the local table relies on the database to keep it alive.
        if (_pDatabase->addObjectOne(object))
            object->unlink();
        // With class 3 below class 1 and class 1 at the root, the levels read are 3 and then 1; 0
        // ends the chain.
        for (int level = number; level > 0;) {
            const ClassTag& levelTag = _classTags[static_cast<unsigned>(level)];
            if (!levelTag.classObject)
                break;
            if (!processField(object, levelTag))
                return false;
            level = levelTag.superNumber;
        }
    }
    return true;
}

// The order is fixed by the stream up to the objects and by need after them. Cycles can only be
// looked for once the waiting slots hold objects, and postDeserialize runs when every local link
// is in place, so an object may use the ones it refers to. Any false makes parse delete the
// database.
bool ChunkProcessorBinary::doParsing()
{
    if (!_pOperator)
        return false;
    if (!_bContinuation) {
        if (!processHeader())
            return false;
        if (_bHeaderOnly)
            return true;
    }
    if (!readLibraries() || !readClasses() || !readSymbols())
        return false;
    unsigned count = 0;
    if (!readU16(count))
        return broken("stream ended early");
    if (static_cast<int>(count) > MAX_STREAM_OBJECTS)
        return broken("object count is out of range");
    const uint64_t remaining = _pInput->getRemainingSize();
    // An object takes at least 6 bytes, 2 for its class number and 4 for its size, so 100 objects
    // need 600. The test comes before the table is allocated, and the product is taken in 64 bits.
    if (remaining != Stream::SIZE_UNKNOWN && uint64_t(count) * 6u > remaining)
        return broken("object count is beyond the stream");
    allocLocalObjectList(static_cast<int>(count));
    if (!buildObjects(static_cast<int>(count)) || !resolveLocalObjectChain()
        || !refuseStrongCycles())
        return false;
    for (int i = 0; i < _nLocal; ++i) {
        Object* object = _pLocal[i].object;
        const ClassObject* classObject = object->getRTTI();
        // Only a version read from the stream counts; objects added to the database bring
        // their live library's version along, which says nothing about the data.
        int version = 0;
        for (unsigned l = 0; l < _streamLibraries.getSize(); ++l) {
            if (_streamLibraries[l] == classObject->getLibrary())
                version = _pDatabase->getLocalLibraryVersion(classObject->getLibrary());
        }
        if (!object->postDeserialize(version)) {
            nuvo::Platform::diagnosis(nuvo::LEVEL_ERROR, "postDeserialize rejected by %s.\n",
                                      classObject->getClassName());
            return false;
        }
    }
    return registExportList();
}

// Ends a read and can be called again without harm, as it leaves null pointers behind; the
// destructor depends on that. The operator lets go of its input before the memory stream is
// deleted, and _body is given back after the stream that was handed a pointer into it.
void ChunkProcessorBinary::postParsing()
{
    if (_pOperator)
        _pOperator->setInputStream(nullptr);
    delete _pOperator;
    _pOperator = nullptr;
    delete _pMemory;
    _pMemory = nullptr;
    _body.setReserve(0);
    _pInput = nullptr;
}

// Writing ------------------------------------------------------------------------------------

void ChunkProcessorBinary::putU16(unsigned value)
{
    unsigned char bytes[2];
    nuvo::store<uint16_t>(bytes, static_cast<uint16_t>(value), _bBigEndian);
    _pOperator->getOutputBuffer().append(bytes, 2);
}

void ChunkProcessorBinary::putU32(uint32_t value)
{
    const unsigned at = _pOperator->getOutputBuffer().getSize();
    _pOperator->getOutputBuffer().setSize(at + 4);
    putU32At(at, value);
}

// Overwrites 4 bytes that must already be in the buffer, which is how sizes are filled in
// afterwards.
void ChunkProcessorBinary::putU32At(unsigned position, uint32_t value)
{
    nuvo::store<uint32_t>(_pOperator->getOutputBuffer().getPtr(position), value, _bBigEndian);
}

// The length byte counts the closing zero, so 126 characters is the longest name. Null is written
// like an empty text, as the bytes 1 and 0. A name that is too long writes nothing and marks the
// whole write as failed.
void ChunkProcessorBinary::writeShortName(const char* text)
{
    const size_t length = std::strlen(text ? text : "") + 1;
    // The reader takes the length as a signed byte; a longer name cannot be stored.
    if (length > 127) {
        nuvo::Platform::diagnosis(nuvo::LEVEL_ERROR,
                                  "ChunkProcessor : name [%.32s...] is too long.", text);
        _bWriteFailed = true;
        return;
    }
    const unsigned char byte = static_cast<unsigned char>(length);
    _pOperator->getOutputBuffer().append(&byte, 1);
    _pOperator->getOutputBuffer().append(reinterpret_cast<const unsigned char*>(text ? text : ""),
                                         static_cast<unsigned>(length));
}

// The text must not be null. Its length again counts the closing zero, which leaves 32766
// characters.
void ChunkProcessorBinary::writeLongText(const char* text)
{
    const size_t length = std::strlen(text) + 1;
    if (length > 32767) {
        nuvo::Platform::diagnosis(nuvo::LEVEL_ERROR, "ChunkProcessor : text is too long.");
        _bWriteFailed = true;
        return;
    }
    putU16(static_cast<unsigned>(length));
    _pOperator->getOutputBuffer().append(reinterpret_cast<const unsigned char*>(text),
                                         static_cast<unsigned>(length));
}

// The size does not count its own 4 bytes: with the size at position 100 and the buffer at 112
// bytes, 8 is stored.
void ChunkProcessorBinary::fillSize(unsigned position)
{
    putU32At(position, _pOperator->getOutputBuffer().getSize() - position - 4);
}

// Writes everything that comes before the objects, section by section in the order doParsing reads
// it. A failure inside a section is only noted, and the result at the end tells of it.
bool ChunkProcessorBinary::preWriting()
{
    delete _pOperator;
    _pOperator = nullptr;
    if (_format == FORMAT_DEFAULT || _format == FORMAT_LE) {
        _bBigEndian = false;
        _pOperator = new PrimitiveOperatorLE;
    } else if (_format == FORMAT_BE) {
        _bBigEndian = true;
        _pOperator = new PrimitiveOperatorBE;
    } else {
        return false;
    }
    _pOperator->setDatabase(_pDatabase);
    const unsigned char magicLE[4] = {'Q', 'K', 'R', 'X'};
    const unsigned char magicBE[4] = {'X', 'R', 'K', 'Q'};
    _pOperator->getOutputBuffer().append(_bBigEndian ? magicBE : magicLE, 4);
    putU16(1);
    putU16(0);
    // Two words are left at 0 for the body size and the checksum, which postWriting fills in. The
    // position is 4 + 2 + 2 = 8, so the header ends at 16, the number postWriting counts from.
    _sizePosition = _pOperator->getOutputBuffer().getSize();
    putU32(0);
    putU32(0);
    // Starts at 1 because a tag of 0 ends the list.
    for (int tag = 1; tag < ObjectDatabase::METAINFO_COUNT; ++tag) {
        const String& text = _pDatabase->getMetaInfo(static_cast<ObjectDatabase::METAINFO>(tag));
        if (text.isEmpty())
            continue;
        const unsigned char byte = static_cast<unsigned char>(tag);
        _pOperator->getOutputBuffer().append(&byte, 1);
        writeLongText(text.getText());
    }
    const unsigned char zero = 0;
    _pOperator->getOutputBuffer().append(&zero, 1);
    writeShortName(_pDatabase->getName().getText());
    for (int i = 0; i < _pDatabase->getNumLibraries(); ++i) {
        const LibraryBase* library = _pDatabase->getLibrary(i);
        writeShortName(library->getLibraryName());
        putU32(static_cast<uint32_t>(library->getVersion()));
    }
    _pOperator->getOutputBuffer().append(&zero, 1);
    for (int i = 0; i < _pDatabase->getNumClasses(); ++i) {
        const ClassObject* classObject = _pDatabase->getClassObject(i);
        writeShortName(classObject->getClassName());
        const unsigned char flags = 1;
        _pOperator->getOutputBuffer().append(&flags, 1);
        const ClassObject* super = classObject->getSuperClass();
        // Numbers are one above the database's class ids, since 0 stands for no superclass. The
        // reader wants a superclass before its subclasses, so the database must list its classes
        // in that order.
        putU16(super ? static_cast<unsigned>(_pDatabase->getClassId(super) + 1) : 0u);
        for (const FieldObject* field = classObject->getFirstField(); field;
             field = field->getNext()) {
            writeShortName(field->getFieldName());
            const unsigned char required = field->getFieldRequirement() != 0 ? 1 : 0;
            _pOperator->getOutputBuffer().append(&required, 1);
            putU16(static_cast<unsigned>(field->getStorageSize()));
        }
        _pOperator->getOutputBuffer().append(&zero, 1);
    }
    _pOperator->getOutputBuffer().append(&zero, 1);
    for (int i = 0; i < _pDatabase->getNumExportSymbols(); ++i) {
        writeShortName(_pDatabase->getExportSymbol(i));
        const int reference = getGlobalId(_pDatabase->getExportObject(i));
        if (reference <= 0)
            _bWriteFailed = true;
        putU16(static_cast<unsigned>(reference));
    }
    _pOperator->getOutputBuffer().append(&zero, 1);
    for (int i = 0; i < _pDatabase->getNumImportSymbols(); ++i)
        writeShortName(_pDatabase->getImportSymbol(i));
    _pOperator->getOutputBuffer().append(&zero, 1);
    // A count too large for 16 bits does not reach the stream: getGlobalId refuses such an object
    // in write, and the write fails.
    putU16(static_cast<unsigned>(_pDatabase->getNumObjects()));
    return !_bWriteFailed;
}

// The class number is one above the database's id, as in the class table. Objects do not nest, so
// one remembered position is enough for the size.
bool ChunkProcessorBinary::writeObjectBegin(int)
{
    putU16(static_cast<unsigned>(_pDatabase->getClassId(_pCurrentObject->getRTTI()) + 1));
    _objectPosition = _pOperator->getOutputBuffer().getSize();
    putU32(0);
    return true;
}

void ChunkProcessorBinary::writeObjectEnd()
{
    fillSize(_objectPosition);
}

// Only a value of varying length gets a size in front; for the others the reader has it from the
// class table. The test must match the one in writeFieldEnd, or a size would be written over other
// data.
void ChunkProcessorBinary::writeFieldBegin()
{
    if (_pCurrentField->getStorageSize() == 0) {
        _fieldPosition = _pOperator->getOutputBuffer().getSize();
        putU32(0);
    }
}

void ChunkProcessorBinary::writeFieldEnd()
{
    if (_pCurrentField->getStorageSize() == 0)
        fillSize(_fieldPosition);
}

bool ChunkProcessorBinary::writePrimitiveValue()
{
    const PrimitiveFieldAbstract* field = PrimitiveFieldAbstract::dynamicCast(_pCurrentField);
    return field->dump(_pCurrentObject, *_pOperator) && _pOperator->getError() == 0;
}

// Import 0 is stored as 0xFFFF and import 2 as 0xFFFD, which read back as -1 and -3. Imports are
// tested first, because one that is not among the database's own objects would be refused by the
// next test. Null passes both tests and is stored as 0.
bool ChunkProcessorBinary::writeReference(const Object* target)
{
    const int import = target ? _pDatabase->getImportObjectId(target) : -1;
    if (import >= 0) {
        putU16(static_cast<unsigned>(~import) & 0xFFFFu);
        return true;
    }
    if (target && _pDatabase->getObjectId(target) < 0) {
        nuvo::Platform::diagnosis(nuvo::LEVEL_ERROR,
                                  "ChunkProcessor : reference to an object outside the database.");
        return false;
    }
    const int reference = getGlobalId(target);
    if (reference < 0)
        return false;
    putU16(static_cast<unsigned>(reference));
    return true;
}

bool ChunkProcessorBinary::writeObjectValue()
{
    const ObjectFieldAbstract* field = ObjectFieldAbstract::dynamicCast(_pCurrentField);
    return writeReference(field->get(_pCurrentObject));
}

// The value is the count followed by the elements, the layout isWithinValue assumes when it bounds
// the count on reading.
bool ChunkProcessorBinary::writePrimitiveArray()
{
    const ArrayFieldAbstract* field = ArrayFieldAbstract::dynamicCast(_pCurrentField);
    const int count = field->getArraySize(_pCurrentObject);
    putU32(static_cast<uint32_t>(count));
    for (int i = 0; i < count; ++i) {
        if (!field->dumpByIndex(_pCurrentObject, i, *_pOperator))
            return false;
    }
    return _pOperator->getError() == 0;
}

// As for plain arrays, with 2 bytes for each reference: a list of 3 takes 4 + 6 = 10 bytes. One
// target that cannot be referred to fails the whole write.
bool ChunkProcessorBinary::writeObjectArray()
{
    const ObjectArrayFieldAbstract* field = ObjectArrayFieldAbstract::dynamicCast(_pCurrentField);
    const int count = field->getArraySize(_pCurrentObject);
    putU32(static_cast<uint32_t>(count));
    for (int i = 0; i < count; ++i) {
        if (!writeReference(field->getByIndex(static_cast<const Object*>(_pCurrentObject), i)))
            return false;
    }
    return true;
}

// Finishes the buffer and hands it to the stream. The steps depend on each other: padding belongs
// to the body, so it comes before the size, and the checksum needs the body in its final state.
bool ChunkProcessorBinary::postWriting()
{
    if (!_pOperator)
        return false;
    Extensible<unsigned char, 64>& buffer = _pOperator->getOutputBuffer();
    // Rounds the stream up to a multiple of 32. A buffer of 100 bytes gets 28 more; one of 128
    // gets none, which the outer remainder sees to by turning 32 into 0.
    const unsigned padding = (32 - buffer.getSize() % 32) % 32;
    const unsigned at = buffer.getSize();
    buffer.setSize(at + padding);
    if (padding)
        std::memset(buffer.getPtr(at), 0, padding);
    const unsigned total = buffer.getSize();
    // Size and checksum leave out the 16 bytes of the header, where they are stored themselves; a
    // stream of 128 bytes has a body of 112.
    putU32At(_sizePosition, total - 16);
    putU32At(_sizePosition + 4, calc_crc(buffer.getPtr(16), total - 16));
    bool ok = !_bWriteFailed;
    // Nothing has been written to the stream up to here, so a failed write leaves it as it was.
    if (ok) {
        const unsigned written = _pStream->write(buffer.getPtr(0), total);
        // A compressing adapter reports the bytes it passed on, not those it took: its state
        // tells whether the write went through.
        ok = dynamic_cast<StreamAdapter*>(_pStream)
                 ? _pStream->getStreamState() != Stream::STREAM_STATE_FAILED
                 : written == total;
    }
    delete _pOperator;
    _pOperator = nullptr;
    return ok;
}

} // namespace morvane
