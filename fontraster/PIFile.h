/*
 * Declares a file record that holds a path copy and one stream, plus helpers that work from a path
 * alone. A record is constructed, opened, used and closed in that order; a null stream makes the
 * transfer and position calls fail.
 */
#pragma once
// The engine's file-stream layer over the C library's buffered streams, for the file accessor.
#include <cstdint>
#include <cstdio>

enum : uint32_t { kPIPathSize = 1024 };

struct tagCPIFileSpec
{
    char path[kPIPathSize]; // 0-terminated
};

struct tagCPIFile
{
    char path[kPIPathSize];
    FILE* stream; // null when closed
};

enum : int32_t {
    kPIFileRead = 1,      // "rb"
    kPIFileWrite = 2,     // "wb"
    kPIFileReadWrite = 3, // "w+b", truncates
};
enum : int16_t {
    kPISeekStay = 0,
    kPISeekStart = 1,
    kPISeekEnd = 2,
    kPISeekCurrent = 3,
};

int32_t fPIFile_ct(tagCPIFile* file, const char* path);
int32_t fPIFile_dct(tagCPIFile* file);
void fPIFileSpec_ct(tagCPIFileSpec* spec, const char* path);
void fPIFileSpec_dct(tagCPIFileSpec* spec);

int32_t fPIFileOpen(tagCPIFile* file, int32_t mode, uint8_t flag);
int32_t fPIFileClose(tagCPIFile* file);
// *count goes in as the bytes wanted and, when the transfer falls short, comes back as the bytes
// moved.
int32_t fPIFileRead(tagCPIFile* file, int32_t* count, void* destination);
int32_t fPIFileWrite(tagCPIFile* file, int32_t* count, const void* source);
int32_t fPIFileSeek(tagCPIFile* file, int16_t mode, int32_t offset);
int32_t fPIFilePosition(tagCPIFile* file, int32_t* position);
int32_t fPIFileGetSize(tagCPIFile* file, int32_t* size);

// Both return 1 on success and 0 on failure, unlike the error codes above.
int32_t fPIFileSpecIsValid(const char* path, int32_t* flagOut);
int32_t fPIFileSpecGetLogFileSize(const char* path, int32_t* size);
// destination holds kPIPathSize bytes.
void fPIFileSpecGetTitle(const char* path, char* destination);
int32_t fPIFileGetExtension(const char* path, char* destination);
