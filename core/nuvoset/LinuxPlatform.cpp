// The platform layer's services over the C library and POSIX threads of Linux on x86-64.
#include "core/nuvoset/Platform.h"

#include "core/nuvoset/Allocate.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <pthread.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace nuvo {

namespace {

// Recursive and usable from program load, before any initialisation.
pthread_mutex_t gMutex = PTHREAD_RECURSIVE_MUTEX_INITIALIZER_NP;
// Levels of the lock held by all threads together: destroying a held mutex is undefined.
std::atomic<int> gHolds{0};

// A thread's debug-region stack with its bookkeeping. The stack comes first, so the record and
// its stack share one address.
struct ThreadRecord
{
    DebugRegionStack stack;
    pthread_t owner;
    ThreadRecord* next;
};

pthread_key_t g_tlsIndex;
// True while the key of the current start exists. Reset at termination, so that a second start
// of the layer creates a fresh key instead of using the deleted one.
bool g_once_control = false;
std::atomic<bool> g_isAvailable{false};
// Every live record, so that termination frees the records of threads that are still running
// (their exit routine no longer runs once the key is deleted). Guarded by the global lock.
ThreadRecord* g_records = nullptr;

bool unlinkRecord(ThreadRecord* record)
{
    for (ThreadRecord** link = &g_records; *link; link = &(*link)->next) {
        if (*link == record) {
            *link = record->next;
            return true;
        }
    }
    return false;
}

#if defined(__SSE2__)
// n must be a multiple of 16 and destination 16-byte aligned.
void streamBlocks(unsigned char* destination, const unsigned char* source, size_t n)
{
    __m128i* out = reinterpret_cast<__m128i*>(destination);
    const __m128i* in = reinterpret_cast<const __m128i*>(source);
    size_t blocks = n / 16;
    for (; blocks >= 4; blocks -= 4, in += 4, out += 4) {
        const __m128i a = _mm_loadu_si128(in + 0);
        const __m128i b = _mm_loadu_si128(in + 1);
        const __m128i c = _mm_loadu_si128(in + 2);
        const __m128i d = _mm_loadu_si128(in + 3);
        _mm_stream_si128(out + 0, a);
        _mm_stream_si128(out + 1, b);
        _mm_stream_si128(out + 2, c);
        _mm_stream_si128(out + 3, d);
    }
    for (; blocks > 0; --blocks, ++in, ++out)
        _mm_stream_si128(out, _mm_loadu_si128(in));
    // Streaming stores are weakly ordered: make them visible before anyone is told the copy is done.
    _mm_sfence();
}
#endif

} // namespace

void* platform_memalign(size_t alignment, size_t size)
{
    if (alignment < sizeof(void*))
        alignment = sizeof(void*);
    void* block = nullptr;
    if (posix_memalign(&block, alignment, size) != 0)
        return nullptr;
    return block;
}

void* Platform::raw_realloc(void* block, size_t size)
{
    return std::realloc(block, size);
}

void Platform::raw_free(void* block)
{
    std::free(block);
}

void* Platform::streamCopy(void* destination, const void* source, size_t size)
{
#if defined(__SSE2__)
    unsigned char* out = static_cast<unsigned char*>(destination);
    const unsigned char* in = static_cast<const unsigned char*>(source);
    // Bring the destination to a 16-byte boundary, so that every block can be streamed.
    const size_t head = (16 - (reinterpret_cast<uintptr_t>(out) & 15)) & 15;
    std::memcpy(out, in, head);
    out += head;
    in += head;
    size -= head;
    const size_t body = size & ~size_t(15);
    streamBlocks(out, in, body);
    std::memcpy(out + body, in + body, size - body);
    return destination;
#else
    return std::memcpy(destination, source, size);
#endif
}

void Platform::halt()
{
    std::raise(SIGTRAP);
}

void Platform::lock()
{
    pthread_mutex_lock(&gMutex);
    ++gHolds;
}

void Platform::unlock()
{
    --gHolds;
    pthread_mutex_unlock(&gMutex);
}

bool Platform::tryLock()
{
    if (pthread_mutex_trylock(&gMutex) != 0)
        return false;
    ++gHolds;
    return true;
}

void Platform::initializeMutex() {}

void Platform::terminateMutex()
{
    // The lock is destroyed and made anew in its load-time state: code that runs after the
    // termination, and a second start of the layer, still find a working lock.
    if (gHolds.load() != 0 || pthread_mutex_destroy(&gMutex) != 0) {
        diagnosis(LEVEL_ERROR, "global lock still held at termination.\n");
        return;
    }
    pthread_mutexattr_t attributes;
    pthread_mutexattr_init(&attributes);
    pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutex_init(&gMutex, &attributes);
    pthread_mutexattr_destroy(&attributes);
}

namespace tls {

void myTlsInit()
{
    Platform::lock();
    if (!g_once_control)
        myTlsOnceInit();
    Platform::unlock();
}

void myTlsOnceInit()
{
    g_once_control = true;
    if (pthread_key_create(&g_tlsIndex, myTlsThreadTerm) != 0) {
        // Without a key every thread works on the process-wide stack only.
        Platform::diagnosis(LEVEL_WARNING,
                            "no thread-local storage; debug regions are process-wide only.\n");
        g_once_control = false;
        return;
    }
    g_isAvailable.store(true);
}

void myTlsTerm()
{
    Platform::lock();
    if (g_isAvailable.exchange(false)) {
        pthread_key_delete(g_tlsIndex);
        while (g_records) {
            ThreadRecord* record = g_records;
            g_records = record->next;
            destroy(record);
        }
    }
    g_once_control = false;
    Platform::unlock();
}

bool myTlsAvailable()
{
    return g_isAvailable.load();
}

DebugRegionStack* myTlsGet()
{
    if (!g_isAvailable.load())
        return nullptr;
    return static_cast<DebugRegionStack*>(pthread_getspecific(g_tlsIndex));
}

void myTlsSet(DebugRegionStack* record)
{
    if (!g_isAvailable.load())
        return;
    pthread_setspecific(g_tlsIndex, record);
}

DebugRegionStack* myTlsAlloc()
{
    if (!g_isAvailable.load())
        return nullptr;
    Platform::lock();
    myTlsFree();
    ThreadRecord* record = create<ThreadRecord>();
    if (record) {
        record->owner = pthread_self();
        record->next = g_records;
        g_records = record;
        myTlsSet(&record->stack);
    }
    Platform::unlock();
    return record ? &record->stack : nullptr;
}

void myTlsFree()
{
    DebugRegionStack* stack = myTlsGet();
    if (!stack)
        return;
    Platform::lock();
    ThreadRecord* record = reinterpret_cast<ThreadRecord*>(stack);
    if (unlinkRecord(record))
        destroy(record);
    myTlsSet(nullptr);
    Platform::unlock();
}

void myTlsThreadTerm(void* value)
{
    // Only a record made by myTlsAlloc for this very thread is freed: termination may have freed
    // it already, and a record stored with myTlsSet from elsewhere is not this layer's to free.
    Platform::lock();
    ThreadRecord* record = static_cast<ThreadRecord*>(value);
    bool own = false;
    for (ThreadRecord* r = g_records; r; r = r->next)
        own = own || (r == record && pthread_equal(r->owner, pthread_self()));
    if (own && unlinkRecord(record))
        destroy(record);
    Platform::unlock();
}

} // namespace tls

} // namespace nuvo
