/*
 * Keeps a fixed array of packets that is searched from end to end. getStack gives the caller a
 * packet to fill, executeStack hands matching ones to the installed replayer, and erase frees
 * them. A packet has no destructor for its buffer, so freeBuffer must run before a packet is
 * overwritten or the array is deleted.
 */
#include "ui/layout/cVeloSoftCtrlStack.h"

#include <new>


cVeloSoftCtrlStack::Replayer cVeloSoftCtrlStack::s_replayer = nullptr;

cVeloSoftCtrlStack::~cVeloSoftCtrlStack()
{
    destroy();
}

bool cVeloSoftCtrlStack::initialize(unsigned long count)
{
    destroy();
    _pPackets = new (std::nothrow) sSoftCtrlPacket[count];
    // After a failed allocation the length is 0, so the loops here find nothing to visit.
    _length = _pPackets ? count : 0;
    return _pPackets != nullptr;
}

sSoftCtrlPacket* cVeloSoftCtrlStack::getStack(const _vlkTrunkStatus* trunk, long index, long code)
{
    sSoftCtrlPacket* lastFree = nullptr;
    for (unsigned long i = 0; i < _length; ++i) {
        sSoftCtrlPacket& p = _pPackets[i];
        if (!p.inUse()) {
            // The search goes on past a free packet because the match may sit further along;
            // stopping here would store one value in two packets.
            lastFree = &p;
            continue;
        }
        if (p.owner == trunk && p.index == index && p.code == code)
            return &p;
    }
    return lastFree;
}

void cVeloSoftCtrlStack::executeStack(const _vlkTrunkStatus* trunk, long code)
{
    for (unsigned long i = 0; i < _length; ++i) {
        const sSoftCtrlPacket& p = _pPackets[i];
        if (p.inUse() && p.owner == trunk && p.code == code && p.effect && s_replayer)
            s_replayer(p);
    }
}

void cVeloSoftCtrlStack::freeBuffer(sSoftCtrlPacket& p)
{
    delete[] p.buffer;
    p.buffer = nullptr;
    p.bufferLength = 0;
}

bool cVeloSoftCtrlStack::reserve(sSoftCtrlPacket& p, uint32_t bytes)
{
    if (p.buffer && p.bufferLength >= bytes)
        return true;
    // Allocated before the old buffer is freed, so a failure loses nothing. The old bytes are not
    // copied: a 16-byte buffer serves a 10-byte text, while 20 bytes replace it with an empty one.
    uint8_t* buffer = new (std::nothrow) uint8_t[bytes];
    if (!buffer)
        return false;
    freeBuffer(p);
    p.buffer = buffer;
    p.bufferLength = bytes;
    return true;
}

void cVeloSoftCtrlStack::erase(unsigned long position)
{
    if (position >= _length)
        return;
    freeBuffer(_pPackets[position]);
    // The reset also clears the buffer pointer, so it must follow freeBuffer.
    _pPackets[position] = sSoftCtrlPacket{};
}

void cVeloSoftCtrlStack::erase(const _vlkTrunkStatus* trunk)
{
    for (unsigned long i = 0; i < _length; ++i)
        if (_pPackets[i].inUse() && _pPackets[i].owner == trunk)
            erase(i);
}

long cVeloSoftCtrlStack::getSoftCtrlPacketCount() const
{
    long count = 0;
    for (unsigned long i = 0; i < _length; ++i)
        count += _pPackets[i].inUse() ? 1 : 0;
    return count;
}

void cVeloSoftCtrlStack::destroy()
{
    for (unsigned long i = 0; i < _length; ++i)
        freeBuffer(_pPackets[i]);
    delete[] _pPackets;
    _pPackets = nullptr;
    _length = 0;
}
