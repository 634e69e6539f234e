#pragma once
// A development aid that watches an object for changes: members by their bytes, and buffers
// that pointer members point to. A derived watcher overrides the two handlers.
#include <cstdint>
#include <string>
#include <vector>

class cDebugMemDiff
{
public:
    struct MEMBERINFO
    {
        std::string name;
        long value = 0;      // the caller's own tag, handed back to the handlers
        uint32_t offset = 0; // byte offset in the object
        uint32_t size = 0;
    };
    // A watched buffer: its member is the pointer member (a native pointer's size).
    struct BUFFERINFO
    {
        MEMBERINFO member;
        std::vector<uint8_t> copy;
    };

    cDebugMemDiff() = default;
    virtual ~cDebugMemDiff() = default;

    void initialize(void* object, unsigned int size);
    // Members and pointer members outside the object are not watched; false then.
    bool registerMember(void* member, const char* name, long value, unsigned int size);
    bool registerBuffer(void** pointerMember, unsigned int size, const char* name, long value);
    // Reports each change since the last update (of object, or of the watched object when null)
    // and takes the new bytes; true when anything changed.
    bool update(void* object);
    void copy(void* object);
    const uint8_t* getCopiedMember(const MEMBERINFO& member) const;
    uint8_t* getObjectMember(void* object, const MEMBERINFO& member) const;
    void terminate();

    const std::vector<MEMBERINFO>& getMembers() const { return members; }
    const std::vector<BUFFERINFO>& getBuffers() const { return buffers; }

protected:
    virtual void onMemberChanged(const void* oldBytes, const void* newBytes, unsigned int size,
                                 const char* name, long value);
    virtual void onBufferChanged(unsigned int index, uint8_t oldByte, uint8_t newByte,
                                 const char* name, long value);

private:
    // The offset of [address, address + size) in the object; false when it is not inside.
    bool offsetOf(const void* address, unsigned int size, uint32_t* offset) const;

    uint8_t* object = nullptr;
    std::vector<uint8_t> objectCopy;
    std::vector<MEMBERINFO> members;
    std::vector<BUFFERINFO> buffers;
};
