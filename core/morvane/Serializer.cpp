#include "core/morvane/Serializer.h"

#include "core/morvane/ChunkProcessor.h"
#include "core/morvane/ClassObject.h"
#include "core/morvane/MemoryStream.h"
#include "core/morvane/Object.h"
#include "core/morvane/ObjectDatabase.h"
#include "core/morvane/Stream.h"
#include "core/morvane/StreamHeader.h"
#include "core/morvane/System.h"
#include "core/nuvoset/Platform.h"

#include <cstring>

namespace morvane {

Extensible<Serializer::Handler, 64>* Serializer::_pHandlerList = nullptr;

namespace {

// Holds the platform's global lock for a scope.
class GlobalLock
{
public:
    GlobalLock() { nuvo::Platform::lock(); }
    ~GlobalLock() { nuvo::Platform::unlock(); }
    GlobalLock(const GlobalLock&) = delete;
    GlobalLock& operator=(const GlobalLock&) = delete;
};

// Copies length bytes and a zero into a 256-byte buffer; false (empty text) when too long.
bool copyPart(char* destination, const char* text, size_t length)
{
    if (length >= Serializer::PATH_BUFFER) {
        destination[0] = '\0';
        return false;
    }
    std::memcpy(destination, text, length);
    destination[length] = '\0';
    return true;
}

SerializeHandler* _pSystemHandlers[4] = {nullptr, nullptr, nullptr, nullptr};

void registerSystemExtensions(bool remove)
{
    static const char* const extensions[4] = {"qko", "qkl", "qkb", "qkz"};
    if (remove) {
        for (SerializeHandler*& handler : _pSystemHandlers) {
            if (!handler)
                continue;
            Serializer::unregisterHandler(handler);
            delete handler;
            handler = nullptr;
        }
        return;
    }
    if (_pSystemHandlers[0])
        return;
    _pSystemHandlers[0] = new SerializeHandlerBinary;
    _pSystemHandlers[1] = new SerializeHandlerBinaryLE;
    _pSystemHandlers[2] = new SerializeHandlerBinaryBE;
    _pSystemHandlers[3] = new SerializeHandlerBinaryLZW;
    for (int i = 0; i < 4; ++i)
        Serializer::registerHandler(_pSystemHandlers[i], extensions[i]);
}

void setReadVerification(bool verifyClass, bool verifyCRC)
{
    ChunkProcessorBinary::_verifyClass = verifyClass;
    ChunkProcessorBinary::_verifyCRC = verifyCRC;
}

const SerializerServices kServices = {
    &Serializer::initializeSerializer,
    &Serializer::terminateSerializer,
    &setReadVerification,
    &registerSystemExtensions,
};

// Joins the serializer to the object system's start at program load.
struct ServicesRegistrar
{
    ServicesRegistrar() { System::setSerializerServices(&kServices); }
} _registrar;

} // namespace

void Serializer::initializeSerializer()
{
    if (!_pHandlerList)
        _pHandlerList = new Extensible<Handler, 64>;
}

void Serializer::terminateSerializer()
{
    if (!_pHandlerList)
        return;
    for (unsigned i = 0; i < _pHandlerList->getSize(); ++i) {
        SerializeHandler* handler = (*_pHandlerList)[i].handler;
        if (!handler)
            continue;
        // One handler may sit under several extensions: delete it once.
        for (unsigned j = i; j < _pHandlerList->getSize(); ++j) {
            if ((*_pHandlerList)[j].handler == handler)
                (*_pHandlerList)[j].handler = nullptr;
        }
        for (SerializeHandler*& own : _pSystemHandlers) {
            if (own == handler)
                own = nullptr;
        }
        delete handler;
    }
    delete _pHandlerList;
    _pHandlerList = nullptr;
}

bool Serializer::registerHandler(SerializeHandler* handler, const char* extension)
{
    GlobalLock lock;
    if (!_pHandlerList || !handler || !extension || std::strlen(extension) >= EXTENSION_SIZE)
        return false;
    Handler entry;
    std::memset(entry.extension, 0, sizeof(entry.extension));
    std::memcpy(entry.extension, extension, std::strlen(extension));
    entry.handler = handler;
    _pHandlerList->append(entry);
    return true;
}

void Serializer::unregisterHandler(SerializeHandler* handler)
{
    GlobalLock lock;
    if (!_pHandlerList || !handler)
        return;
    for (unsigned i = 0; i < _pHandlerList->getSize(); ++i) {
        if ((*_pHandlerList)[i].handler == handler)
            (*_pHandlerList)[i].handler = nullptr;
    }
}

int Serializer::getNumHandler()
{
    GlobalLock lock;
    return _pHandlerList ? static_cast<int>(_pHandlerList->getSize()) : 0;
}

SerializeHandler* Serializer::getHandler(int index)
{
    GlobalLock lock;
    if (!_pHandlerList || index < 0 || static_cast<unsigned>(index) >= _pHandlerList->getSize())
        return nullptr;
    return (*_pHandlerList)[static_cast<unsigned>(index)].handler;
}

const char* Serializer::getHandlerExtension(int index)
{
    GlobalLock lock;
    if (!_pHandlerList || index < 0 || static_cast<unsigned>(index) >= _pHandlerList->getSize())
        return "";
    return (*_pHandlerList)[static_cast<unsigned>(index)].extension;
}

SerializeHandler* Serializer::getHandlerByExtension(const char* extension)
{
    GlobalLock lock;
    if (!_pHandlerList || !extension)
        return nullptr;
    for (unsigned i = 0; i < _pHandlerList->getSize(); ++i) {
        const Handler& entry = (*_pHandlerList)[i];
        if (entry.handler && std::strcmp(entry.extension, extension) == 0)
            return entry.handler;
    }
    return nullptr;
}

bool Serializer::getExtension(char* destination, const char* path)
{
    const char* dot = path ? std::strrchr(path, '.') : nullptr;
    if (!dot) {
        destination[0] = '\0';
        return true;
    }
    return copyPart(destination, dot + 1, std::strlen(dot + 1));
}

bool Serializer::getBody(char* destination, const char* path)
{
    if (!path) {
        destination[0] = '\0';
        return true;
    }
    const char* start = path;
    for (const char* p = path; *p; ++p) {
        if (*p == '/' || *p == '\\')
            start = p + 1;
    }
    const char* dot = std::strchr(start, '.');
    return copyPart(destination, start,
                    dot ? static_cast<size_t>(dot - start) : std::strlen(start));
}

Serializer::Serializer()
    : _pDatabase(new ObjectDatabase), _bOwnsStream(false), _bHeaderPending(false),
      _pProcessor(nullptr), _pStream(nullptr)
{}

Serializer::~Serializer()
{
    releaseOperation();
    delete _pDatabase;
}

void Serializer::releaseOperation()
{
    delete _pProcessor;
    _pProcessor = nullptr;
    if (_bOwnsStream)
        delete _pStream;
    _pStream = nullptr;
    _bOwnsStream = false;
}

void Serializer::setDatabase(ObjectDatabase* database)
{
    if (database == _pDatabase)
        return;
    // A pending header-only read continues the current database: without it there is nothing
    // to continue, so the read is abandoned (the pending flag stays, as after a failed lookup).
    if (_bHeaderPending)
        releaseOperation();
    delete _pDatabase;
    _pDatabase = database;
}

namespace {

// The handler of a file name; null when the extension does not fit or is unknown.
SerializeHandler* handlerFor(const char* fileName)
{
    char extension[Serializer::PATH_BUFFER];
    if (!Serializer::getExtension(extension, fileName))
        return nullptr;
    return Serializer::getHandlerByExtension(extension);
}

} // namespace

bool Serializer::serialize(Object* object, const char* fileName, const char* databaseName,
                           Stream* stream)
{
    releaseOperation();
    _bHeaderPending = false;
    SerializeHandler* handler = handlerFor(fileName);
    if (!_pDatabase)
        _pDatabase = new ObjectDatabase;
    if (databaseName) {
        _pDatabase->setName(databaseName);
    } else if (_pDatabase->getName().isEmpty()) {
        char body[PATH_BUFFER];
        if (getBody(body, fileName))
            _pDatabase->setName(body);
    }
    if (!handler)
        return false;
    _pStream = stream;
    if (!stream) {
        _pStream = handler->createStream(fileName, true, nullptr);
        _bOwnsStream = _pStream != nullptr;
    }
    _pProcessor = handler->createChunkProcessor();
    bool result = false;
    if (_pStream && _pProcessor) {
        _pDatabase->addObjectRecursive(object);
        if (Object* root = _pDatabase->getRootObject())
            _pDatabase->setMetaInfo("rootclass", root->getRTTI()->getClassName());
        const String depend = _pDatabase->generateDependMetaString();
        if (!depend.isEmpty())
            _pDatabase->setMetaInfo("depend", depend.getText());
        if (_pDatabase->canSerialize())
            result = _pProcessor->write(_pStream, _pDatabase);
    }
    releaseOperation();
    return result;
}

bool Serializer::preDeserialize(const char* fileName, Stream* stream)
{
    releaseOperation();
    setDatabase(nullptr);
    SerializeHandler* handler = handlerFor(fileName);
    if (!handler)
        return false;
    _pStream = stream;
    if (!stream) {
        _pStream = handler->createStream(fileName, false, nullptr);
        _bOwnsStream = _pStream != nullptr;
    }
    if (!_pStream)
        return false;
    _pProcessor = handler->createChunkProcessor();
    if (!_pProcessor)
        return false;
    _pProcessor->hintStreamSize(_pStream->getStreamSize());
    return true;
}

bool Serializer::preDeserialize(const void* buffer, unsigned length, int bufferType)
{
    releaseOperation();
    setDatabase(nullptr);
    if (!buffer)
        return false;
    if (bufferType == BUFFER_TYPE_AUTO) {
        // Only the magic is looked at here: a stream cut inside its header is the reader's to
        // refuse, with its own report.
        if (length <= 4 || !isStreamMagic(readStreamMagic(buffer, length)))
            return false;
    } else if (bufferType != BUFFER_TYPE_BINARY) {
        return false;
    }
    MemoryStream* memory = new MemoryStream;
    memory->initializeReadBuffer(static_cast<const unsigned char*>(buffer), length);
    _pStream = memory;
    _bOwnsStream = true;
    _pProcessor = new ChunkProcessorBinary(ChunkProcessorBinary::FORMAT_DEFAULT);
    return true;
}

Object* Serializer::finishRead(bool headerOnly)
{
    if (!_pProcessor) {
        _bHeaderPending = headerOnly;
        return nullptr;
    }
    // preDeserialize left no database behind; a continued read fills the header's database,
    // which the processor returns, or destroys when the read fails.
    if (headerOnly) {
        _pDatabase = _pProcessor->parseHeaderOnly(_pStream);
        if (!_pDatabase) {
            releaseOperation();
            _bHeaderPending = false;
            return nullptr;
        }
        _bHeaderPending = true;
        return nullptr;
    }
    _pDatabase = _pProcessor->parse(_pStream);
    if (_pDatabase && _references.getSize() > 0) {
        _pDatabase->resolve(const_cast<const ObjectDatabase**>(_references.getPtr(0)),
                            static_cast<int>(_references.getSize()));
    }
    Object* root = _pDatabase ? _pDatabase->getRootObject() : nullptr;
    if (root)
        root->link();
    releaseOperation();
    _bHeaderPending = false;
    return root;
}

Object* Serializer::deserialize(const char* fileName, Stream* stream)
{
    if (_bHeaderPending)
        return finishRead(false);
    preDeserialize(fileName, stream);
    return finishRead(false);
}

ObjectDatabase* Serializer::deserializeHeaderOnly(const char* fileName, Stream* stream)
{
    preDeserialize(fileName, stream);
    finishRead(true);
    return _pDatabase;
}

Object* Serializer::deserializeFromMemory(const void* buffer, unsigned length, int bufferType)
{
    if (_bHeaderPending)
        return finishRead(false);
    preDeserialize(buffer, length, bufferType);
    return finishRead(false);
}

ObjectDatabase* Serializer::deserializeFromMemoryHeaderOnly(const void* buffer, unsigned length,
                                                            int bufferType)
{
    preDeserialize(buffer, length, bufferType);
    finishRead(true);
    return _pDatabase;
}

void Serializer::postDeserialize()
{
    releaseOperation();
    _bHeaderPending = false;
}

Stream* Serializer::createStreamChain(const char* fileName, bool write, Stream* stream)
{
    char extension[PATH_BUFFER];
    getExtension(extension, fileName);
    SerializeHandler* handler = getHandlerByExtension(extension);
    if (!handler) {
        nuvo::Platform::diagnosis(nuvo::LEVEL_ERROR,
                                  "Serializer : Don't know how to handle <.%s>.\n", extension);
        return nullptr;
    }
    return handler->createStream(fileName, write, stream);
}

void Serializer::appendReferenceDatabase(ObjectDatabase* database)
{
    for (unsigned i = 0; i < _references.getSize(); ++i) {
        if (_references[i] == database)
            return;
    }
    _references.append(database);
}

bool Serializer::removeReferenceDatabase(ObjectDatabase* database)
{
    bool found = false;
    for (unsigned i = 0; i < _references.getSize(); ++i) {
        if (_references[i] == database) {
            _references[i] = nullptr;
            found = true;
        }
    }
    return found;
}

void Serializer::clearReferenceDatabase()
{
    _references.trunc();
}

Object* Serializer::resolve()
{
    if (!_pDatabase)
        return nullptr;
    if (_references.getSize() > 0)
        _pDatabase->resolve(const_cast<const ObjectDatabase**>(_references.getPtr(0)),
                            static_cast<int>(_references.getSize()));
    Object* root = _pDatabase->getRootObject();
    if (root)
        root->link();
    return root;
}

} // namespace morvane
