/*
 * Opens and closes IPv4 descriptors, polls them without waiting and asks the kernel about a
 * network interface through ioctl. Both interface queries build their request with
 * interfaceRequest and use a short-lived datagram socket merely as a handle for the ioctl. The
 * interface name and the address found are shared by the whole process, so setInterfaceName has to
 * come before initialize to affect it.
 */
#include "net/cSocket.h"

#include <net/if.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

cHostEntry cSocket::_localHostEntry;

namespace {

char g_interfaceName[cSocket::kINTERFACE_NAME_SIZE] = "eth0";

// The request record for an interface; false when the name does not fit it (the kernel would
// read a name without its terminator).
bool interfaceRequest(const char* name, ifreq* request)
{
    if (!name)
        return false;
    // At most 15 characters pass: the sixteenth byte is kept for the terminator, which the memset
    // below supplies.
    const size_t length = strnlen(name, IFNAMSIZ);
    if (length == 0 || length >= IFNAMSIZ)
        return false;
    std::memset(request, 0, sizeof *request);
    std::memcpy(request->ifr_name, name, length);
    return true;
}

} // namespace

cSocket::cSocket(int32_t type, SOCK_BLOCK_MODE mode) : _type(type), _blockMode(mode) {}

cSocket::~cSocket()
{
    close();
}

bool cSocket::open()
{
    close();
    const int kind = _type == kTYPE_STREAM ? SOCK_STREAM : SOCK_DGRAM;
    _fd = ::socket(AF_INET, kind | SOCK_CLOEXEC, 0);
    return _fd < 0;
}

void cSocket::close()
{
    // The -1 left behind makes a second close harmless, so open and the destructor can call this
    // in any state.
    if (_fd < 0)
        return;
    ::close(_fd);
    _fd = -1;
}

bool cSocket::setInterfaceName(const char* name)
{
    ifreq request;
    if (!interfaceRequest(name, &request))
        return false;
    std::memcpy(g_interfaceName, request.ifr_name, sizeof g_interfaceName);
    return true;
}

const char* cSocket::getInterfaceName()
{
    return g_interfaceName;
}

bool cSocket::initialize()
{
    // Cleared before the first check, so that no failing path leaves an earlier address in place.
    _localHostEntry.clear();
    ifreq request;
    if (!interfaceRequest(g_interfaceName, &request))
        return false;
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    request.ifr_addr.sa_family = AF_INET;
    const bool asked = ioctl(fd, SIOCGIFADDR, &request) == 0;
    ::close(fd);
    if (!asked || request.ifr_addr.sa_family != AF_INET)
        return false;
    sockaddr_in address;
    std::memcpy(&address, &request.ifr_addr, sizeof address);
    _localHostEntry.set(ntohl(address.sin_addr.s_addr), 0);
    std::fprintf(stderr, "LocalHost IPAddr: %08x\n", _localHostEntry.address());
    return true;
}

int cSocket::pollEvents(short events) const
{
    if (_fd < 0)
        return 0;
    pollfd entry = {_fd, events, 0};
    if (::poll(&entry, 1, 0) <= 0 || (entry.revents & POLLNVAL))
        return 0;
    // poll can set POLLERR and POLLHUP without being asked, so a nonzero result does not prove
    // that a requested event occurred.
    return entry.revents;
}

bool isEthLinkUp(const char* interfaceName)
{
    ifreq request;
    if (!interfaceRequest(interfaceName, &request))
        return false;
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const bool asked = ioctl(fd, SIOCGIFFLAGS, &request) == 0;
    ::close(fd);
    if (!asked)
        return false;
    const int wanted = IFF_UP | IFF_RUNNING;
    return (request.ifr_flags & wanted) == wanted;
}
