#include "app/cCommandQueue.h"

#include "core/nuvoset/Allocate.h"

bool cCommandQueue::initialize(unsigned long n)
{
    destroy();
    if (n == 0 || n > UINT32_MAX)
        return false;
    commands = nuvo::createZeroedArray<Command>(n);
    if (!commands)
        return false;
    capacity = uint32_t(n);
    return true;
}

void cCommandQueue::destroy()
{
    nuvo::destroyArray(commands);
    commands = nullptr;
    capacity = 0;
    count = 0;
    head = 0;
}

int32_t cCommandQueue::getEndIndex() const
{
    uint32_t end = uint32_t(head) + count;
    if (end >= capacity)
        end -= capacity;
    return int32_t(end);
}

bool cCommandQueue::postCommand(unsigned long id, unsigned long first, long second)
{
    if (count >= capacity)
        return false;
    commands[getEndIndex()] = Command{uint32_t(id), uint32_t(first), int32_t(second)};
    ++count;
    return true;
}

bool cCommandQueue::getCommand(Command& out) const
{
    if (count == 0)
        return false;
    out = commands[head];
    return true;
}

void cCommandQueue::removeCommand()
{
    if (count == 0)
        return;
    head = int32_t((uint32_t(head) + 1) % capacity);
    --count;
}
