#pragma once
// A System V shared-memory segment, as the card unit mailbox uses it. The game only opens a
// segment the daemon made; create is for whatever stands in for the daemon.
#include <cstdint>

class zmSharedMem
{
public:
    zmSharedMem() = default;
    ~zmSharedMem() { close(); }
    zmSharedMem(const zmSharedMem&) = delete;
    zmSharedMem& operator=(const zmSharedMem&) = delete;

    // Attaches an existing segment of at least `size` bytes; its address, or null.
    void* open(int key, unsigned int size);
    // Creates the segment when there is none (mode 0660) and attaches it; this object then owns
    // it and close removes it. Its address, or null.
    void* create(int key, unsigned int size);
    // Detaches, and removes an owned segment; false when a system call fails.
    bool close();

    void* address() const { return attachAddress; }
    uint32_t getSize() const { return size; }

private:
    int32_t segmentId = -1;
    void* attachAddress = nullptr;
    uint32_t size = 0;
    bool owner = false;

    void* attach(int id, unsigned int bytes);
};
