#include "net/cHostEntry.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <resolv.h>
#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <new>

#include "core/dravik/platform/linux/PlatformThread.h"
#include "net/cNetClock.h"

namespace {

// The reentrant lookups' work buffer; a host whose entry needs more counts as not found.
const size_t kLOOKUP_BUFFER_SIZE = 512;
// A host name is at most 253 characters.
const size_t kNAME_LIMIT = 256;
// Room for the resolver's buffers on the look-up thread.
const size_t kLOOKUP_STACK_SIZE = 256 * 1024;
// How often a limited wait looks at the network clock.
const auto kLOOKUP_WAIT_SLICE = std::chrono::milliseconds(5);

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

bool lookUp(const char* name, in_addr* address)
{
    return lookUpName(name, address) || lookUpAddress(name, address);
}

// The test's name server, copied into each limited look-up as it begins.
std::mutex g_nameServerMutex;
bool g_hasNameServer = false;
sockaddr_in g_nameServer = {};

// One limited look-up, shared by the waiting caller and the look-up thread; whichever of the
// two lets go last deletes it, so a caller that gave up leaves nothing the thread still writes.
struct LimitedLookUp
{
    std::atomic<int> holders{2};
    std::mutex mutex;
    std::condition_variable ended;
    bool finished = false;
    bool found = false;
    in_addr address = {};
    char name[kNAME_LIMIT] = {};
    bool hasNameServer = false;
    sockaddr_in nameServer = {};

    void release()
    {
        if (holders.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete this;
    }
};

void* limitedLookUpThread(void* argument)
{
    auto* job = static_cast<LimitedLookUp*>(argument);
    if (job->hasNameServer) {
        // The resolver's state belongs to this thread and ends with it.
        res_init();
        _res.nscount = 1;
        _res.nsaddr_list[0] = job->nameServer;
    }
    in_addr address = {};
    const bool found = lookUp(job->name, &address);
    {
        std::lock_guard<std::mutex> lock(job->mutex);
        job->finished = true;
        job->found = found;
        job->address = address;
    }
    job->ended.notify_all();
    job->release();
    return nullptr;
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
    if (!lookUp(name, &address))
        return kUNKNOWN_HOST;
    set(ntohl(address.s_addr), port);
    return kOK;
}

int cHostEntry::determine(const char* name, unsigned short port, uint32_t since, uint32_t limitMs)
{
    if (!name || strnlen(name, kNAME_LIMIT) >= kNAME_LIMIT)
        return kUNKNOWN_HOST;
    auto* job = new (std::nothrow) LimitedLookUp;
    if (!job)
        return kUNKNOWN_HOST;
    std::strcpy(job->name, name);
    {
        std::lock_guard<std::mutex> lock(g_nameServerMutex);
        job->hasNameServer = g_hasNameServer;
        job->nameServer = g_nameServer;
    }
    dravik::platform::ThreadHandle thread;
    if (!dravik::platform::startThread(&thread, &limitedLookUpThread, job, kLOOKUP_STACK_SIZE)) {
        delete job;
        return kUNKNOWN_HOST;
    }
    dravik::platform::detachThread(thread);

    bool found = false;
    in_addr address = {};
    {
        std::unique_lock<std::mutex> lock(job->mutex);
        while (!job->finished && netElapsed(since) < limitMs)
            job->ended.wait_for(lock, kLOOKUP_WAIT_SLICE);
        found = job->finished && job->found;
        address = job->address;
    }
    job->release();
    if (!found)
        return kUNKNOWN_HOST;
    set(ntohl(address.s_addr), port);
    return kOK;
}

void cHostEntry::setNameServer(const cHostEntry* server)
{
    std::lock_guard<std::mutex> lock(g_nameServerMutex);
    g_hasNameServer = server != nullptr;
    g_nameServer = server ? server->_addr : sockaddr_in{};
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
