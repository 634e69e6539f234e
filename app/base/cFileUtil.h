#pragma once
// The game's way to open plain files and to load scene files: through the file manager when one
// exists (so that volumes and archives apply), straight from the host file otherwise.
#include <cstddef>
#include <cstdio>
#include <string>

namespace _sSerial {
class _sSceneDatabase;
}

class cFileUtil
{
public:
    enum ReadResult {
        READ_OK = 0,
        READ_CANNOT_OPEN, // missing, or the host refuses the access
        READ_NOT_REGULAR, // a folder, a device or a pipe
        READ_TOO_LARGE,   // more bytes than the reader's bound
        READ_FAILED,      // the host failed while reading
    };

    // std::fopen; null when the file cannot be opened. Every game reader of plain files opens
    // through here or through readFile.
    static FILE* fopen(const char* path, const char* mode);
    // The whole of the regular file at path when it holds at most `limit` bytes; *bytes is empty
    // unless READ_OK. The open never waits (a pipe named by mistake cannot hold the caller), and
    // nothing is read from a folder, a device or a pipe, so an endless source cannot fill memory.
    static ReadResult readFile(const char* path, size_t limit, std::string* bytes);
    // READ_OK when path names a regular file that can be opened for reading, else why not; reads
    // nothing and never waits.
    static ReadResult probeFile(const char* path);
    // The reason for a log line: "not a regular file", ...
    static const char* describe(ReadResult result);
    // A scene database made from the whole file; null when the file cannot be read or is no
    // scene file.
    static _sSerial::_sSceneDatabase* createSceneDatabaseFromFile(const char* path);
};
