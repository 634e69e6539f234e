#pragma once
// The front end for writing and reading object data: a file name's last extension picks a
// serialise handler from the process-wide list; the handler supplies stream and chunk processor.
//
// Registering an extension (a library does this when it registers itself):
//     static morvane::SerializeHandlerBinary handler;   // or a heap object it deletes later
//     morvane::Serializer::registerHandler(&handler, "efo");
//     ...
//     morvane::Serializer::unregisterHandler(&handler);  // before the handler goes away
// Extensions are at most 3 bytes and match exactly (case matters); of two live entries with one
// extension the earlier wins. terminateSerializer deletes the handlers still registered, so a
// handler that stays registered until shut-down must come from new.

#include "core/morvane/Extensible.h"
#include "core/morvane/SerializeHandler.h"

namespace morvane {

class ChunkProcessor;
class Object;
class ObjectDatabase;
class Stream;

class Serializer
{
public:
    enum BUFFER_TYPE {
        BUFFER_TYPE_AUTO = 0, // a binary stream when longer than 4 bytes and magic-led
        BUFFER_TYPE_BINARY = 1,
    };
    enum { PATH_BUFFER = 256, EXTENSION_SIZE = 4 };

    struct Handler
    {
        char extension[EXTENSION_SIZE];
        SerializeHandler* handler;
    };

    Serializer();
    ~Serializer();
    Serializer(const Serializer&) = delete;
    Serializer& operator=(const Serializer&) = delete;

    // Handler list. initializeSerializer and terminateSerializer run inside the object system's
    // start and end; the others take the platform's global lock.
    static void initializeSerializer();
    static void terminateSerializer();
    // False (nothing registered) without a list, for a null handler or extension, or for an
    // extension longer than 3 bytes.
    static bool registerHandler(SerializeHandler* handler, const char* extension);
    static void unregisterHandler(SerializeHandler* handler);
    static int getNumHandler();
    static SerializeHandler* getHandler(int index);
    static const char* getHandlerExtension(int index);
    static SerializeHandler* getHandlerByExtension(const char* extension);
    // The text after the last '.' of path (empty without one); false, with an empty text, when
    // it does not fit a 256-byte buffer.
    static bool getExtension(char* destination, const char* path);
    // The file name after the last '/' or '\\' up to its first '.'; false, with an empty text,
    // when it does not fit a 256-byte buffer.
    static bool getBody(char* destination, const char* path);

    ObjectDatabase* getDatabase() const { return _pDatabase; }
    // Deletes the current database and takes the given one. A pending header-only read, which
    // continues the current database, is abandoned.
    void setDatabase(ObjectDatabase* database);

    bool serialize(Object* object, const char* fileName, const char* databaseName, Stream* stream);
    Object* deserialize(const char* fileName, Stream* stream);
    ObjectDatabase* deserializeHeaderOnly(const char* fileName, Stream* stream);
    Object* deserializeFromMemory(const void* buffer, unsigned length, int bufferType);
    ObjectDatabase* deserializeFromMemoryHeaderOnly(const void* buffer, unsigned length,
                                                    int bufferType);
    void postDeserialize();
    bool preDeserialize(const char* fileName, Stream* stream);
    bool preDeserialize(const void* buffer, unsigned length, int bufferType);
    Stream* createStreamChain(const char* fileName, bool write, Stream* stream);

    void appendReferenceDatabase(ObjectDatabase* database);
    bool removeReferenceDatabase(ObjectDatabase* database);
    void clearReferenceDatabase();
    Object* resolve();

    static Extensible<Handler, 64>* _pHandlerList;

private:
    void releaseOperation();
    Object* finishRead(bool headerOnly);

    ObjectDatabase* _pDatabase;
    bool _bOwnsStream;
    bool _bHeaderPending;
    ChunkProcessor* _pProcessor;
    Stream* _pStream;
    Extensible<ObjectDatabase*, 64> _references;
};

} // namespace morvane
