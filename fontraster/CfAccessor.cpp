#include "fontraster/CfAccessor.h"

#include "fontraster/PIHooks.h"

#include <cstring>

const sfAccessorTable sfAccessor = {
    ffAc_dt,     ffAc_dup,    ffAcGetName,  ffAcPhyOpen,     ffAcPhyClose,
    ffAcPhySeek, ffAcPhyRead, ffAcPhyWrite, ffAcPhyPosition, ffAcPhyGetLength,
};

const sfAccessorTable sfMemoryAccessor = {
    ffAc_dt,        ffMemAc_dup,    ffAcGetName,     ffMemAcPhyOpen,     ffMemAcPhyClose,
    ffMemAcPhySeek, ffMemAcPhyRead, ffMemAcPhyWrite, ffMemAcPhyPosition, ffMemAcPhyGetLength,
};

const sfAccessorTable sfFileAccessor = {
    ffFileAc_dt,     ffFileAc_dup,    ffFileAcGetName,  ffFileAcPhyOpen,     ffFileAcPhyClose,
    ffFileAcPhySeek, ffFileAcPhyRead, ffFileAcPhyWrite, ffFileAcPhyPosition, ffFileAcPhyGetLength,
};

namespace {

bool hasRange(const tagCfAccessor* ac)
{
    return ac->logStart >= 0;
}

// A write may have changed the data's length; the next operation learns it first.
int32_t refreshLength(tagCfAccessor* ac)
{
    if (!ac->lengthStale)
        return kFgErrNone;
    int32_t length = 0;
    const int32_t error = ac->vt->PhyGetLength(ac, &length);
    ac->lengthStale = 0;
    if (error == kFgErrNone)
        ac->length = length;
    return error;
}

int32_t readExactly(tagCfAccessor* ac, int32_t size, void* destination)
{
    int32_t count = size;
    return ffAcRead(ac, &count, destination);
}

} // namespace

// Direct operations.

int32_t ffAc_ct(tagCfAccessor* ac)
{
    ac->vt = &sfAccessor;
    ac->length = 0;
    ac->logStart = -1;
    ac->logEnd = -1;
    ac->openCount = 0;
    ac->writeMode = 0;
    ac->lengthStale = 0;
    return kFgErrNone;
}

int32_t ffAcOpen(tagCfAccessor* ac, uint8_t writeMode)
{
    ac->writeMode = writeMode;
    if (ac->openCount == 0) {
        const int32_t error = ac->vt->PhyOpen(ac, writeMode);
        if (error != kFgErrNone)
            return error;
    }
    ++ac->openCount;
    ac->lengthStale = 0;
    return kFgErrNone;
}

int32_t ffAcClose(tagCfAccessor* ac)
{
    const int32_t refreshed = refreshLength(ac);
    if (refreshed != kFgErrNone) {
        ac->vt->PhyClose(ac);
        ac->openCount = 0;
        return refreshed;
    }
    if (ac->openCount <= 0)
        return kFgErrNone;
    if (--ac->openCount == 0)
        return ac->vt->PhyClose(ac);
    return kFgErrNone;
}

int32_t ffAcSeek(tagCfAccessor* ac, int32_t offset)
{
    const int32_t refreshed = refreshLength(ac);
    if (refreshed != kFgErrNone)
        return refreshed;
    int64_t target = offset;
    int64_t limit = ac->length;
    if (hasRange(ac)) {
        target += ac->logStart;
        if (ac->logEnd < limit)
            limit = ac->logEnd;
    }
    if (offset < 0 || target > limit)
        return kFgErrEndOfData;
    return ac->vt->PhySeek(ac, static_cast<int32_t>(target));
}

int32_t ffAcRead(tagCfAccessor* ac, int32_t* count, void* destination)
{
    const int32_t refreshed = refreshLength(ac);
    if (refreshed != kFgErrNone)
        return refreshed;
    int32_t pos = 0;
    const int32_t error = ac->vt->PhyPosition(ac, &pos);
    if (error != kFgErrNone)
        return error;
    const int32_t limit = hasRange(ac) && ac->logEnd < ac->length ? ac->logEnd : ac->length;
    const int32_t asked = *count < 0 ? 0 : *count;
    int32_t k = asked;
    if (static_cast<int64_t>(pos) + k >= limit)
        k = limit > pos ? limit - pos : 0;
    int32_t delivered = k;
    const int32_t result = k > 0 ? ac->vt->PhyRead(ac, &delivered, destination) : kFgErrNone;
    if (delivered != asked) {
        *count = delivered;
        return result != kFgErrNone ? result : kFgErrEndOfData;
    }
    return result;
}

int32_t ffAcWrite(tagCfAccessor* ac, int32_t* count, const void* source)
{
    if (!ac->writeMode)
        return kFgErrWriteDenied;
    const int32_t error = ac->vt->PhyWrite(ac, count, source);
    ac->lengthStale = 1;
    return error;
}

int32_t ffAcPosition(tagCfAccessor* ac, int32_t* position)
{
    const int32_t refreshed = refreshLength(ac);
    if (refreshed != kFgErrNone)
        return refreshed;
    int32_t p = 0;
    const int32_t error = ac->vt->PhyPosition(ac, &p);
    if (error != kFgErrNone)
        return error;
    int32_t length = ac->length;
    if (hasRange(ac)) {
        p -= ac->logStart;
        length = (ac->logEnd < ac->length ? ac->logEnd : ac->length) - ac->logStart;
    }
    if (p < 0 || p > length)
        return kFgErrGeneral;
    *position = p;
    return kFgErrNone;
}

int32_t ffAcGetLength(tagCfAccessor* ac, int32_t* length)
{
    refreshLength(ac);
    *length = hasRange(ac) ? ac->logEnd - ac->logStart : ac->length;
    return kFgErrNone;
}

int32_t ffAcSetLogRange(tagCfAccessor* ac, int32_t start, int32_t length)
{
    if (start == -1) {
        ac->logStart = -1;
        ac->logEnd = -1;
        return 0;
    }
    refreshLength(ac);
    const int64_t end = static_cast<int64_t>(start) + length;
    if (start < 0 || start > ac->length || end < 0 || end > ac->length)
        return ac->length;
    ac->logStart = start;
    ac->logEnd = static_cast<int32_t>(end);
    return ac->length;
}

int32_t ffAcGetEOF(tagCfAccessor* ac)
{
    return ac->length;
}

int32_t ffMemAcReadByte(tagCfAccessor* ac, void* destination)
{
    return readExactly(ac, 1, destination);
}

int32_t ffMemAcReadWord(tagCfAccessor* ac, void* destination)
{
    return readExactly(ac, 2, destination);
}

int32_t ffMemAcReadLong(tagCfAccessor* ac, void* destination)
{
    return readExactly(ac, 4, destination);
}

// Base slots: an accessor without physical data.

void ffAc_dt(tagCfAccessor*) {}

tagCfAccessor* ffAc_dup(tagCfAccessor*)
{
    return nullptr;
}

int32_t ffAcGetName(tagCfAccessor*, char* destination)
{
    destination[0] = 0;
    return kFgErrNone;
}

int32_t ffAcPhyOpen(tagCfAccessor*, uint8_t)
{
    return kFgErrGeneral;
}
int32_t ffAcPhyClose(tagCfAccessor*)
{
    return kFgErrGeneral;
}
int32_t ffAcPhySeek(tagCfAccessor*, int32_t)
{
    return kFgErrGeneral;
}
int32_t ffAcPhyRead(tagCfAccessor*, int32_t*, void*)
{
    return kFgErrGeneral;
}
int32_t ffAcPhyWrite(tagCfAccessor*, int32_t*, const void*)
{
    return kFgErrGeneral;
}
int32_t ffAcPhyPosition(tagCfAccessor*, int32_t*)
{
    return kFgErrGeneral;
}
int32_t ffAcPhyGetLength(tagCfAccessor*, int32_t*)
{
    return kFgErrGeneral;
}

// Memory accessor.

namespace {

tagCfMemoryAccessor* asMemory(tagCfAccessor* ac)
{
    return reinterpret_cast<tagCfMemoryAccessor*>(ac);
}

} // namespace

int32_t ffMemAc_ct(tagCfMemoryAccessor* ac, const void* data, int32_t size)
{
    ffAc_ct(&ac->base);
    ac->base.vt = &sfMemoryAccessor;
    ac->data = static_cast<uint8_t*>(const_cast<void*>(data));
    ac->position = 0;
    ac->size = size < 0 ? 0 : size;
    ac->base.length = ac->size;
    return kFgErrNone;
}

tagCfAccessor* ffMemAc_dup(tagCfAccessor* ac)
{
    tagCfMemoryAccessor* copy =
        static_cast<tagCfMemoryAccessor*>(PIAlloc(sizeof(tagCfMemoryAccessor)));
    if (!copy)
        return nullptr;
    ffMemAc_ct(copy, asMemory(ac)->data, asMemory(ac)->size);
    return &copy->base;
}

int32_t ffMemAcPhyOpen(tagCfAccessor*, uint8_t)
{
    return kFgErrNone;
}

int32_t ffMemAcPhyClose(tagCfAccessor*)
{
    return kFgErrNone;
}

int32_t ffMemAcPhySeek(tagCfAccessor* ac, int32_t offset)
{
    asMemory(ac)->position = offset;
    return kFgErrNone;
}

int32_t ffMemAcPhyRead(tagCfAccessor* ac, int32_t* count, void* destination)
{
    tagCfMemoryAccessor* m = asMemory(ac);
    // The clipping operations keep reads inside the block; the check is the last guard.
    int32_t n = *count;
    if (n < 0 || m->position < 0 || m->position > m->size)
        n = 0;
    else if (n > m->size - m->position)
        n = m->size - m->position;
    PIBlockMove(m->data + m->position, destination, static_cast<uint32_t>(n));
    m->position += n;
    *count = n;
    return kFgErrNone;
}

int32_t ffMemAcPhyWrite(tagCfAccessor* ac, int32_t* count, const void* source)
{
    tagCfMemoryAccessor* m = asMemory(ac);
    // The block does not grow: bytes beyond its end are not written.
    int32_t n = *count;
    if (n < 0 || m->position < 0 || m->position > m->size)
        n = 0;
    else if (n > m->size - m->position)
        n = m->size - m->position;
    PIBlockMove(source, m->data + m->position, static_cast<uint32_t>(n));
    m->position += n;
    *count = n;
    return kFgErrNone;
}

int32_t ffMemAcPhyPosition(tagCfAccessor* ac, int32_t* position)
{
    *position = asMemory(ac)->position;
    return kFgErrNone;
}

int32_t ffMemAcPhyGetLength(tagCfAccessor* ac, int32_t* length)
{
    *length = asMemory(ac)->size;
    return kFgErrNone;
}

// Buffered file accessor.

namespace {

tagCfFileAccessor* asFile(tagCfAccessor* ac)
{
    return reinterpret_cast<tagCfFileAccessor*>(ac);
}

void emptyBuffer(tagCfFileAccessor* f)
{
    f->fill = 0;
    f->cursor = 0;
    f->lag = 0;
    f->dirty = 0;
}

bool bufferInUse(const tagCfFileAccessor* f)
{
    return f->fill != 0 || f->cursor != 0 || f->lag != 0 || f->dirty != 0;
}

// Writes dirty bytes back and leaves the stream at the accessor's position; the buffer is then
// empty.
int32_t writeBack(tagCfFileAccessor* f)
{
    int32_t error = kFgErrNone;
    if (bufferInUse(f) && f->dirty) {
        if (f->lag != 0) {
            error = fPIFileSeek(&f->file, kPISeekCurrent, -f->lag);
            f->lag = 0;
        }
        if (error == kFgErrNone) {
            int32_t count = f->fill;
            error = fPIFileWrite(&f->file, &count, f->buffer);
            f->lag += count;
        }
        f->dirty = 0;
    }
    if (error == kFgErrNone && f->lag != f->cursor)
        error = fPIFileSeek(&f->file, kPISeekCurrent, f->cursor - f->lag);
    emptyBuffer(f);
    return error;
}

int32_t ffFileAcBuild(tagCfFileAccessor* ac, const char* path, uint16_t flags)
{
    ffAc_ct(&ac->base);
    ac->base.vt = &sfFileAccessor;
    ac->buffer = nullptr;
    ac->capacity = 0;
    emptyBuffer(ac);
    ac->flags = flags;
    fPIFileSpec_ct(&ac->spec, path);
    fPIFile_ct(&ac->file, path);
    int32_t flag = 0;
    if (!fPIFileSpecIsValid(path, &flag) || flag != 0)
        return kFgErrGeneral;
    int32_t size = 0;
    fPIFileSpecGetLogFileSize(path, &size);
    ac->base.length = size;
    return kFgErrNone;
}

} // namespace

int32_t ffFileAc_ct(tagCfFileAccessor* ac, const char* path, uint16_t flags)
{
    return ffFileAcBuild(ac, path, flags);
}

void ffFileAc_dt(tagCfAccessor*) {}

tagCfAccessor* ffFileAc_dup(tagCfAccessor* ac)
{
    tagCfFileAccessor* copy = static_cast<tagCfFileAccessor*>(PIAlloc(sizeof(tagCfFileAccessor)));
    if (!copy)
        return nullptr;
    if (ffFileAcBuild(copy, asFile(ac)->spec.path, asFile(ac)->flags) != kFgErrNone) {
        PIFree(copy);
        return nullptr;
    }
    return &copy->base;
}

int32_t ffFileAcGetName(tagCfAccessor* ac, char* destination)
{
    fPIFileSpecGetTitle(asFile(ac)->spec.path, destination);
    return kFgErrNone;
}

int32_t ffFileAcPhyOpen(tagCfAccessor* ac, uint8_t writeMode)
{
    tagCfFileAccessor* f = asFile(ac);
    emptyBuffer(f);
    const bool buffered =
        writeMode ? (f->flags & kFileAcBufferWrite) : (f->flags & kFileAcBufferRead);
    if (buffered && !f->buffer) {
        for (int32_t size = kFileAcBufferMax; size >= kFileAcBufferMin; size /= 2) {
            f->buffer = static_cast<uint8_t*>(PIAlloc(static_cast<size_t>(size)));
            if (f->buffer) {
                f->capacity = size;
                break;
            }
        }
    }
    return fPIFileOpen(&f->file, writeMode ? kPIFileReadWrite : kPIFileRead, 0);
}

int32_t ffFileAcPhyClose(tagCfAccessor* ac)
{
    tagCfFileAccessor* f = asFile(ac);
    writeBack(f);
    PIFree(f->buffer);
    f->buffer = nullptr;
    f->capacity = 0;
    fPIFileClose(&f->file);
    return kFgErrNone;
}

int32_t ffFileAcPhyFlush(tagCfAccessor* ac)
{
    return writeBack(asFile(ac));
}

int32_t ffFileAcPhySeek(tagCfAccessor* ac, int32_t offset)
{
    tagCfFileAccessor* f = asFile(ac);
    if (bufferInUse(f)) {
        int32_t streamPos = 0;
        const int32_t error = fPIFilePosition(&f->file, &streamPos);
        if (error == kFgErrNone) {
            const int32_t bufferStart = streamPos - f->lag;
            if (offset == bufferStart + f->cursor)
                return kFgErrNone;
            if (offset >= bufferStart && offset <= bufferStart + f->fill) {
                f->cursor = offset - bufferStart;
                return kFgErrNone;
            }
        }
    }
    writeBack(f); // a failed write-back still positions the stream
    return fPIFileSeek(&f->file, kPISeekStart, offset);
}

int32_t ffFileAcPhyRead(tagCfAccessor* ac, int32_t* count, void* destination)
{
    tagCfFileAccessor* f = asFile(ac);
    uint8_t* out = static_cast<uint8_t*>(destination);
    const int32_t wanted = *count < 0 ? 0 : *count;
    int32_t delivered = 0;
    if (f->dirty) {
        const int32_t error = writeBack(f);
        if (error != kFgErrNone) {
            *count = 0;
            return error;
        }
    }
    auto serve = [&](int32_t n) {
        std::memcpy(out + delivered, f->buffer + f->cursor, static_cast<size_t>(n));
        f->cursor += n;
        delivered += n;
    };
    if (f->fill > f->cursor) {
        const int32_t n =
            wanted - delivered < f->fill - f->cursor ? wanted - delivered : f->fill - f->cursor;
        serve(n);
    }
    if (bufferInUse(f) && f->cursor >= f->fill) {
        const int32_t error = writeBack(f);
        if (error != kFgErrNone) {
            *count = delivered;
            return error;
        }
    }
    const int32_t remaining = wanted - delivered;
    if (f->capacity != 0 && remaining > 0 && remaining < f->capacity / 2) {
        int32_t got = f->capacity;
        const int32_t error = fPIFileRead(&f->file, &got, f->buffer);
        if (error != kFgErrNone && error != kFgErrEndOfData) {
            *count = delivered;
            return error;
        }
        f->fill = got;
        f->lag = got;
        f->cursor = 0;
        serve(remaining < got ? remaining : got);
        if (got < remaining || f->cursor >= f->fill)
            writeBack(f);
    }
    int32_t rest = wanted - delivered;
    if (rest == 0) {
        *count = delivered;
        return kFgErrNone;
    }
    const int32_t error = fPIFileRead(&f->file, &rest, out + delivered);
    *count = delivered + rest;
    return error;
}

int32_t ffFileAcPhyWrite(tagCfAccessor* ac, int32_t* count, const void* source)
{
    tagCfFileAccessor* f = asFile(ac);
    const uint8_t* in = static_cast<const uint8_t*>(source);
    const int32_t wanted = *count < 0 ? 0 : *count;
    int32_t taken = 0;
    if (bufferInUse(f)) {
        const int32_t room = f->capacity - f->cursor;
        const int32_t n = wanted < room ? wanted : room;
        std::memcpy(f->buffer + f->cursor, in, static_cast<size_t>(n));
        f->cursor += n;
        if (f->cursor > f->fill)
            f->fill = f->cursor;
        f->dirty = 1;
        taken = n;
        if (taken < wanted || f->fill == f->capacity) {
            const int32_t error = writeBack(f);
            if (error != kFgErrNone) {
                *count = taken;
                return error;
            }
        }
    }
    const int32_t remaining = wanted - taken;
    if (f->capacity != 0 && remaining > 0 && remaining < f->capacity / 2 && !bufferInUse(f)) {
        std::memcpy(f->buffer, in + taken, static_cast<size_t>(remaining));
        f->cursor = remaining;
        f->fill = remaining;
        f->dirty = 1;
        f->lag = 0;
        taken += remaining;
    }
    int32_t rest = wanted - taken;
    if (rest == 0) {
        *count = taken;
        return kFgErrNone;
    }
    const int32_t error = fPIFileWrite(&f->file, &rest, in + taken);
    *count = taken + rest;
    return error;
}

int32_t ffFileAcPhyPosition(tagCfAccessor* ac, int32_t* position)
{
    tagCfFileAccessor* f = asFile(ac);
    int32_t p = 0;
    const int32_t error = fPIFilePosition(&f->file, &p);
    if (error != kFgErrNone)
        return error;
    *position = bufferInUse(f) ? p + f->cursor - f->lag : p;
    return kFgErrNone;
}

int32_t ffFileAcPhyGetLength(tagCfAccessor* ac, int32_t* length)
{
    tagCfFileAccessor* f = asFile(ac);
    int32_t size = 0;
    int32_t error;
    if (f->file.stream)
        error = fPIFileGetSize(&f->file, &size);
    else
        error = fPIFileSpecGetLogFileSize(f->spec.path, &size) ? kFgErrNone : kFgErrGeneral;
    if (error != kFgErrNone)
        return error;
    if (bufferInUse(f) && f->dirty) {
        int32_t p = 0;
        if (fPIFilePosition(&f->file, &p) == kFgErrNone && p - f->lag + f->fill > size)
            size = p - f->lag + f->fill;
    }
    *length = size;
    return kFgErrNone;
}
