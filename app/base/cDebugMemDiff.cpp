/*
 * Finds which registered parts of an object changed by comparing its bytes with a stored snapshot.
 * Initializing takes the snapshot and drops earlier registrations, so it has to come before them.
 * Registrations are kept as offsets, which lets an update examine another object of the same
 * layout. Each update reports differences through the virtual handlers and then renews the stored
 * bytes, so the next one sees only later changes.
 */
#include "app/base/cDebugMemDiff.h"

#include "core/nuvoset/Platform.h"

#include <cstring>

void cDebugMemDiff::initialize(void* watched, unsigned int size)
{
    terminate();
    object = static_cast<uint8_t*>(watched);
    if (object)
        objectCopy.assign(object, object + size);
}

bool cDebugMemDiff::offsetOf(const void* address, unsigned int size, uint32_t* offset) const
{
    const uintptr_t begin = reinterpret_cast<uintptr_t>(object);
    const uintptr_t at = reinterpret_cast<uintptr_t>(address);
    // The start is checked before the remaining space is computed, so that subtraction cannot
    // wrap. In a 100-byte object, 4 bytes at offset 96 fit and 8 bytes there are refused.
    if (!object || !address || at < begin || at - begin > objectCopy.size()
        || size > objectCopy.size() - (at - begin))
        return false;
    *offset = uint32_t(at - begin);
    return true;
}

bool cDebugMemDiff::registerMember(void* member, const char* name, long value, unsigned int size)
{
    MEMBERINFO info;
    if (!offsetOf(member, size, &info.offset))
        return false;
    info.name = name ? name : "";
    info.value = value;
    info.size = size;
    members.push_back(info);
    return true;
}

bool cDebugMemDiff::registerBuffer(void** pointerMember, unsigned int size, const char* name,
                                   long value)
{
    // The pointer member is a native pointer: 8 bytes here, so its whole value is compared.
    BUFFERINFO info;
    if (!offsetOf(pointerMember, sizeof(void*), &info.member.offset))
        return false;
    info.member.name = name ? name : "";
    info.member.value = value;
    info.member.size = sizeof(void*);
    // The pointer is followed only after it is known to lie inside the object. If it is null now,
    // the copy stays empty and update has no bytes to compare for this buffer.
    const uint8_t* data = static_cast<const uint8_t*>(*pointerMember);
    if (data)
        info.copy.assign(data, data + size);
    buffers.push_back(std::move(info));
    return true;
}

bool cDebugMemDiff::update(void* changed)
{
    uint8_t* now = changed ? static_cast<uint8_t*>(changed) : object;
    if (!now)
        return false;
    bool any = false;
    for (const MEMBERINFO& member : members) {
        // Not null here: registration held offset and size against this same snapshot. The
        // handler's old bytes point into it and are overwritten by the copy at the end.
        const uint8_t* before = getCopiedMember(member);
        const uint8_t* after = now + member.offset;
        if (std::memcmp(before, after, member.size) != 0) {
            onMemberChanged(before, after, member.size, member.name.c_str(), member.value);
            any = true;
        }
    }
    for (BUFFERINFO& buffer : buffers) {
        const uint8_t* data = nullptr;
        // The pointer is read from the examined object each time, so a buffer that has moved is
        // compared at its new place, which must still hold the registered number of bytes.
        std::memcpy(&data, now + buffer.member.offset, sizeof(data));
        if (!data)
            continue;
        for (size_t i = 0; i < buffer.copy.size(); ++i) {
            if (buffer.copy[i] == data[i])
                continue;
            onBufferChanged(unsigned(i), buffer.copy[i], data[i], buffer.member.name.c_str(),
                            buffer.member.value);
            any = true;
            // Only the first differing byte is reported per update; the whole buffer is then
            // copied, so the other differences are not reported later.
            break;
        }
        std::memcpy(buffer.copy.data(), data, buffer.copy.size());
    }
    // This comes after the member loop, which needs the old bytes.
    copy(now);
    return any;
}

// Called alone, this accepts the object's present bytes without reporting them; the buffers' own
// copies stay as they were. source must hold as many bytes as the snapshot.
void cDebugMemDiff::copy(void* source)
{
    if (source && !objectCopy.empty())
        std::memcpy(objectCopy.data(), source, objectCopy.size());
}

const uint8_t* cDebugMemDiff::getCopiedMember(const MEMBERINFO& member) const
{
    return member.offset + member.size <= objectCopy.size() ? objectCopy.data() + member.offset
                                                            : nullptr;
}

uint8_t* cDebugMemDiff::getObjectMember(void* source, const MEMBERINFO& member) const
{
    return source ? static_cast<uint8_t*>(source) + member.offset : nullptr;
}

void cDebugMemDiff::terminate()
{
    object = nullptr;
    objectCopy.clear();
    members.clear();
    buffers.clear();
}

void cDebugMemDiff::onMemberChanged(const void*, const void*, unsigned int size, const char* name,
                                    long value)
{
    nuvo::Platform::printf("[cDebugMemDiff] member %s (%ld) changed, %u bytes\n", name, value,
                           size);
}

void cDebugMemDiff::onBufferChanged(unsigned int index, uint8_t oldByte, uint8_t newByte,
                                    const char* name, long value)
{
    nuvo::Platform::printf("[cDebugMemDiff] buffer %s (%ld) changed at %u: %02x -> %02x\n", name,
                           value, index, unsigned(oldByte), unsigned(newByte));
}
