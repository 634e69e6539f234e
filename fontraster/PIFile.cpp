/*
 * Wraps one C stream in a caller-owned record: construction stores the path, open turns that path
 * and a mode number into a stream, and the transfer and position calls work on it until close sets
 * it back to null. Those calls test the pointer first and return kFgErrGeneral when it is null.
 * The two path probes near the end answer 1 or 0 instead of an error code.
 */
#include "fontraster/PIFile.h"

#include "fontraster/PIHooks.h"

#include <climits>
#include <cstring>

namespace {

// The whole field is cleared before the copy, so the text is terminated and no old bytes stay
// behind it. Source and destination must not overlap, since the clearing would wipe the source.
void copyPath(char* destination, const char* path)
{
    std::memset(destination, 0, kPIPathSize);
    if (!path)
        return;
    // Keep the terminator: a path of 1024 bytes or more is cut.
    const size_t length = strnlen(path, kPIPathSize - 1);
    std::memcpy(destination, path, length);
}

// The stream's own error indication: a positive value, as the layer passes it on.
int32_t streamError(FILE* stream)
{
    return std::ferror(stream) ? 1 : kFgErrGeneral;
}

} // namespace

int32_t fPIFile_ct(tagCPIFile* file, const char* path)
{
    if (path)
        copyPath(file->path, path);
    else
        std::memset(file->path, 0, kPIPathSize);
    file->stream = nullptr;
    return kFgErrNone;
}

// Drops the pointer without closing the stream, so fPIFileClose has to run first.
int32_t fPIFile_dct(tagCPIFile* file)
{
    std::memset(file->path, 0, kPIPathSize);
    file->stream = nullptr;
    return kFgErrNone;
}

void fPIFileSpec_ct(tagCPIFileSpec* spec, const char* path)
{
    copyPath(spec->path, path);
}

void fPIFileSpec_dct(tagCPIFileSpec* spec)
{
    std::memset(spec->path, 0, kPIPathSize);
}

int32_t fPIFileOpen(tagCPIFile* file, int32_t mode, uint8_t flag)
{
    // Mode numbers index this table directly; slot 0 only fills the gap, and the range check below
    // keeps it from reaching fopen.
    static const char* const kModes[] = {nullptr, "rb", "wb", "w+b"};
    if (flag != 0 || mode < kPIFileRead || mode > kPIFileReadWrite)
        return kFgErrOpenMode;
    file->stream = std::fopen(file->path, kModes[mode]);
    return file->stream ? kFgErrNone : kFgErrGeneral;
}

int32_t fPIFileClose(tagCPIFile* file)
{
    if (file->stream)
        std::fclose(file->stream);
    file->stream = nullptr;
    return kFgErrNone;
}

int32_t fPIFileRead(tagCPIFile* file, int32_t* count, void* destination)
{
    if (!file->stream || *count < 0)
        return kFgErrGeneral;
    const size_t wanted = static_cast<size_t>(*count);
    const size_t got = std::fread(destination, 1, wanted, file->stream);
    // On a full read *count already holds the right number. A short one lowers it: 100 asked with
    // 40 left gives 40 and kFgErrEndOfData.
    if (got == wanted)
        return kFgErrNone;
    *count = static_cast<int32_t>(got);
    return std::feof(file->stream) ? kFgErrEndOfData : streamError(file->stream);
}

int32_t fPIFileWrite(tagCPIFile* file, int32_t* count, const void* source)
{
    if (!file->stream || *count < 0)
        return kFgErrGeneral;
    const size_t wanted = static_cast<size_t>(*count);
    const size_t put = std::fwrite(source, 1, wanted, file->stream);
    if (put == wanted)
        return kFgErrNone;
    *count = static_cast<int32_t>(put);
    return streamError(file->stream);
}

int32_t fPIFileSeek(tagCPIFile* file, int16_t mode, int32_t offset)
{
    if (!file->stream)
        return kFgErrGeneral;
    int whence;
    switch (mode) {
    case kPISeekStart:
        whence = SEEK_SET;
        break;
    case kPISeekEnd:
        whence = SEEK_END;
        break;
    case kPISeekCurrent:
        whence = SEEK_CUR;
        break;
    // kPISeekStay and unlisted modes succeed without moving the stream.
    default:
        return kFgErrNone;
    }
    return std::fseek(file->stream, offset, whence) == 0 ? kFgErrNone : kFgErrGeneral;
}

int32_t fPIFilePosition(tagCPIFile* file, int32_t* position)
{
    if (!file->stream)
        return kFgErrGeneral;
    const long p = std::ftell(file->stream);
    if (p < 0 || p > INT32_MAX)
        return kFgErrGeneral;
    *position = static_cast<int32_t>(p);
    return kFgErrNone;
}

int32_t fPIFileGetSize(tagCPIFile* file, int32_t* size)
{
    if (!file->stream)
        return kFgErrGeneral;
    const long held = std::ftell(file->stream);
    if (held < 0 || std::fseek(file->stream, 0, SEEK_END) != 0)
        return kFgErrGeneral;
    const long end = std::ftell(file->stream);
    // Goes back before the range check, so a size too large for int32_t still leaves the position
    // where it was.
    std::fseek(file->stream, held, SEEK_SET);
    if (end < 0 || end > INT32_MAX)
        return kFgErrGeneral;
    *size = static_cast<int32_t>(end);
    return kFgErrNone;
}

int32_t fPIFileSpecIsValid(const char* path, int32_t* flagOut)
{
    *flagOut = 0;
    FILE* stream = std::fopen(path, "rb");
    if (!stream)
        return 0;
    std::fclose(stream);
    return 1;
}

int32_t fPIFileSpecGetLogFileSize(const char* path, int32_t* size)
{
    *size = 0;
    tagCPIFile file;
    fPIFile_ct(&file, path);
    if (fPIFileOpen(&file, kPIFileRead, 0) != kFgErrNone)
        return 0;
    int32_t measured = 0;
    const bool ok = fPIFileGetSize(&file, &measured) == kFgErrNone;
    // Closed before the result is looked at, so a failed measurement also releases the stream.
    fPIFileClose(&file);
    if (!ok)
        return 0;
    *size = measured;
    return 1;
}

void fPIFileSpecGetTitle(const char* path, char* destination)
{
    const char* colon = std::strrchr(path, ':');
    copyPath(destination, colon ? colon : "");
}

int32_t fPIFileGetExtension(const char* path, char* destination)
{
    // The dot is part of the result: "a.tar.gz" gives ".gz", and a path without a dot gives an
    // empty text.
    const char* dot = std::strrchr(path, '.');
    copyPath(destination, dot ? dot : "");
    return 1;
}
