#include "net/cHostEntry.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>

#include <cstring>

namespace {

// The reentrant lookups' work buffer; a host whose entry needs more counts as not found.
const size_t kLOOKUP_BUFFER_SIZE = 512;

// The first IPv4 address of a lookup's result, when it has one.
bool firstAddress(const hostent* host, in_addr* address)
{
    if (!host || host->h_addrtype != AF_INET || host->h_length != int(sizeof(in_addr))
        || !host->h_addr_list || !host->h_addr_list[0])
        return false;
    std::memcpy(address, host->h_addr_list[0], sizeof(in_addr));
    return true;
}

bool lookUpName(const char* name, in_addr* address)
{
    hostent entry;
    hostent* result = nullptr;
    char buffer[kLOOKUP_BUFFER_SIZE];
    int error = 0;
    if (gethostbyname_r(name, &entry, buffer, sizeof buffer, &result, &error) != 0)
        return false;
    return firstAddress(result, address);
}

bool lookUpAddress(const char* name, in_addr* address)
{
    in_addr dotted;
    if (inet_aton(name, &dotted) == 0)
        return false;
    hostent entry;
    hostent* result = nullptr;
    char buffer[kLOOKUP_BUFFER_SIZE];
    int error = 0;
    if (gethostbyaddr_r(&dotted, sizeof dotted, AF_INET, &entry, buffer, sizeof buffer, &result,
                        &error)
        != 0)
        return false;
    return firstAddress(result, address);
}

} // namespace

cHostEntry::cHostEntry()
{
    clear();
}

cHostEntry::~cHostEntry() = default;

int cHostEntry::determine(const char* name, unsigned short port)
{
    if (!name)
        return kUNKNOWN_HOST;
    in_addr address;
    if (!lookUpName(name, &address) && !lookUpAddress(name, &address))
        return kUNKNOWN_HOST;
    clear();
    _addr.sin_family = AF_INET;
    _addr.sin_port = htons(port);
    _addr.sin_addr = address;
    return kOK;
}

void cHostEntry::set(uint32_t address, uint16_t port)
{
    clear();
    _addr.sin_family = AF_INET;
    _addr.sin_port = htons(port);
    _addr.sin_addr.s_addr = htonl(address);
}

void cHostEntry::clear()
{
    std::memset(&_addr, 0, sizeof _addr);
}

uint32_t cHostEntry::address() const
{
    return ntohl(_addr.sin_addr.s_addr);
}

uint16_t cHostEntry::port() const
{
    return ntohs(_addr.sin_port);
}
