#pragma once
// Serialise handlers: what a file extension stands for. A handler makes the stream of a file
// (perhaps behind a compression adapter) and the chunk processor that knows the stream format.
// Handler objects hold no data; register one with Serializer::registerHandler (Serializer.h).

#include "core/morvane/NonCopyable.h"

namespace morvane {

class ChunkProcessor;
class Stream;

class SerializeHandler : public NonCopyable
{
public:
    virtual ChunkProcessor* createChunkProcessor() = 0;
    // The stream to use for path: the given stream (possibly wrapped), or a file opened for
    // writing or reading; null when opening fails. A returned stream that differs from the given
    // one belongs to the caller.
    virtual Stream* createStream(const char* path, bool write, Stream* stream) = 0;
    virtual ~SerializeHandler();
};

// Files as they are.
class SerializeHandlerRaw : public SerializeHandler
{
public:
    Stream* createStream(const char* path, bool write, Stream* stream) override;
};

// Through the LZSS adapter, which owns the stream below it.
class SerializeHandlerRawLZSS : public SerializeHandler
{
public:
    Stream* createStream(const char* path, bool write, Stream* stream) override;
};

// Through the LZW adapter, which owns the stream below it.
class SerializeHandlerRawLZW : public SerializeHandler
{
public:
    Stream* createStream(const char* path, bool write, Stream* stream) override;
};

// The binary stream format, little-endian on writing (reading follows the stream's magic).
class SerializeHandlerBinary : public SerializeHandlerRaw
{
public:
    ChunkProcessor* createChunkProcessor() override;
};

class SerializeHandlerBinaryLE : public SerializeHandlerRaw
{
public:
    ChunkProcessor* createChunkProcessor() override;
};

// The binary stream format, big-endian on writing.
class SerializeHandlerBinaryBE : public SerializeHandlerRaw
{
public:
    ChunkProcessor* createChunkProcessor() override;
};

class SerializeHandlerBinaryLZSS : public SerializeHandlerRawLZSS
{
public:
    ChunkProcessor* createChunkProcessor() override;
};

// The binary stream format, little-endian, LZW-compressed.
class SerializeHandlerBinaryLZW : public SerializeHandlerRawLZW
{
public:
    ChunkProcessor* createChunkProcessor() override;
};

} // namespace morvane
