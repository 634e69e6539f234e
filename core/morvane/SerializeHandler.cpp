#include "core/morvane/SerializeHandler.h"

#include "core/morvane/ChunkProcessor.h"
#include "core/morvane/FileStream.h"
#include "core/morvane/StreamAdapterLZSS.h"
#include "core/morvane/StreamAdapterLZW.h"

namespace morvane {

namespace {

Stream* openFile(const char* path, bool write, Stream* stream)
{
    if (stream)
        return stream;
    if (!path)
        return nullptr;
    FileStream* file = new FileStream;
    if (!file->open(path, write ? Stream::STREAM_MODE_WRITE : Stream::STREAM_MODE_READ)) {
        delete file;
        return nullptr;
    }
    return file;
}

} // namespace

SerializeHandler::~SerializeHandler() = default;

Stream* SerializeHandlerRaw::createStream(const char* path, bool write, Stream* stream)
{
    return openFile(path, write, stream);
}

Stream* SerializeHandlerRawLZSS::createStream(const char* path, bool write, Stream* stream)
{
    Stream* below = openFile(path, write, stream);
    if (!below)
        return nullptr;
    StreamAdapterLZSS* adapter = new StreamAdapterLZSS;
    adapter->initialize(Stream::STREAM_MODE_NONE);
    adapter->attach(below, true);
    if (write)
        adapter->initializeWrite();
    else
        adapter->initializeRead();
    return adapter;
}

Stream* SerializeHandlerRawLZW::createStream(const char* path, bool write, Stream* stream)
{
    Stream* below = openFile(path, write, stream);
    if (!below)
        return nullptr;
    StreamAdapterLZW* adapter = new StreamAdapterLZW;
    adapter->attach(below, true);
    if (write)
        adapter->initializeWrite();
    else
        adapter->initializeRead();
    return adapter;
}

ChunkProcessor* SerializeHandlerBinary::createChunkProcessor()
{
    return new ChunkProcessorBinary(ChunkProcessorBinary::FORMAT_DEFAULT);
}

ChunkProcessor* SerializeHandlerBinaryLE::createChunkProcessor()
{
    return new ChunkProcessorBinary(ChunkProcessorBinary::FORMAT_LE);
}

ChunkProcessor* SerializeHandlerBinaryBE::createChunkProcessor()
{
    return new ChunkProcessorBinary(ChunkProcessorBinary::FORMAT_BE);
}

ChunkProcessor* SerializeHandlerBinaryLZSS::createChunkProcessor()
{
    return new ChunkProcessorBinary(ChunkProcessorBinary::FORMAT_DEFAULT);
}

ChunkProcessor* SerializeHandlerBinaryLZW::createChunkProcessor()
{
    return new ChunkProcessorBinary(ChunkProcessorBinary::FORMAT_DEFAULT);
}

} // namespace morvane
