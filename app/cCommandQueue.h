#pragma once
// A first-in, first-out ring of three-word commands that its owner posts now and processes later,
// one at a time, on the same thread (no lock). A full queue refuses a post: the poster processes
// commands itself until there is room.
#include <cstdint>

class cCommandQueue
{
public:
    struct Command
    {
        uint32_t id;
        uint32_t first;
        int32_t second;
    };

    Command* commands = nullptr;
    uint32_t capacity = 0;
    uint32_t count = 0; // commands waiting
    int32_t head = 0;   // the oldest waiting command

    // Allocates capacity zeroed commands, dropping what was queued. False, leaving the queue
    // without storage, for capacity 0, a capacity past 32 bits or an exhausted heap.
    bool initialize(unsigned long capacity);
    // Frees the ring. The destructor frees nothing: the owner calls destroy first.
    void destroy();

    // False, queueing nothing, when the queue is full (or has no storage).
    bool postCommand(unsigned long id, unsigned long first, long second);
    // The oldest command, not removed; false when none waits.
    bool getCommand(Command& out) const;
    void removeCommand();

    uint32_t getCommandNumber() const { return count; }
    uint32_t getCommandMaxNumber() const { return capacity; }
    // The entry the next post uses.
    int32_t getEndIndex() const;
    void dump() const {}
};
