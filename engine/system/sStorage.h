#pragma once
// Thin file helpers over buffered streams, relative to a current-folder prefix: open, size, read,
// close, existence, and splitting a path into folder and file name. Every path, with the prefix in
// front, must fit in 4095 characters; a longer one is refused, never cut.
#include <cstddef>

struct _sFileInfo
{
    void* pHandle = nullptr; // the open stream; null when closed or when opening failed
};

class _sStorage
{
public:
    enum { kPATH_SIZE = 4096 };

    static char g_current_dir[kPATH_SIZE];

    // Opens prefix + path for reading; the handle, or null, goes into info.
    static void openFile(const char* path, _sFileInfo* info);
    static void closeFile(_sFileInfo* info);
    // The file's size; the stream position is the same afterwards. -1 without an open file.
    static long getFileSize(_sFileInfo* info);
    // Reads one block of length bytes: length when all were read, else 0.
    static unsigned long readFile(_sFileInfo* info, void* buffer, unsigned long length);
    // Does nothing.
    static void seekFile(_sFileInfo* info, long position);
    static bool existFile(const char* path);

    static const char* getDirectory();
    // The prefix becomes "<work directory>/<name>/". False (prefix unchanged) when it does not fit.
    static bool changeDirectory(const char* name);
    // destination = prefix + name; false (destination empty) when it does not fit in size bytes.
    static bool createFullPathFileName(char* destination, size_t size, const char* name);
    // The part after the last '/' or '\\' (the whole path without one). Returns its length, or -1
    // (destination empty) when it does not fit in size bytes.
    static long getFileName(char* destination, size_t size, const char* path);
    // The path up to and including its last '/' or '\\' (empty without one). Length or -1 as above.
    static long getPath(char* destination, size_t size, const char* path);

private:
    // prefix + path into the 4096-byte work buffer; false when it does not fit.
    static bool fullPath(const char* path, char* buffer);
};
