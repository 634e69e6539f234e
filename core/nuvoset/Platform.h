#pragma once
// The lowest layer of the in-house libraries: raw memory, printing, diagnoses and assertions,
// debug regions, the process-wide recursive lock and per-thread storage.
#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <cstring>

namespace nuvo {

// Diagnosis levels. The level name printed is taken from the two low bits.
// A fixed underlying type: a level from outside (any int) is a value of the type, named by its
// low two bits (getErrorLevelName), not undefined behaviour.
enum ErrorLevel : int {
    LEVEL_FATAL = 0, // reported, then the process is trapped
    LEVEL_ERROR = 1,
    LEVEL_WARNING = 2,
    LEVEL_INFO = 3,
};

typedef void (*DiagnosisHandler)(ErrorLevel level, const char* message);

// Handed to initialisation; nothing in this layer reads the settings.
struct PlatformConfig
{
    unsigned char setting0;
    unsigned char setting1;
    unsigned char setting2;
    unsigned char setting3;

    PlatformConfig() : setting0(1), setting1(0xDD), setting2(0x55), setting3(0x99) {}
};

// A stack of 16-bit debug region ids. Entry 0 is the bottom (id 0); pushed ids occupy entries
// 1 to 63. The count may run past either end after misuse; reads clamp it to 0..63.
struct DebugRegionStack
{
    enum { ENTRY_COUNT = 64 };
    unsigned short entries[ENTRY_COUNT];
    int count;
};

// Name of a level ("FATAL", "ERROR", "WARNING", "INFO"), from the level's two low bits.
const char* getErrorLevelName(ErrorLevel level);

// Prints "Platform : <level name> : <message>" through Platform::printf.
void defaultDiagnosisHandler(ErrorLevel level, const char* message);

// The heap's aligned allocation behind raw_malloc and raw_memalign; null when exhausted.
void* platform_memalign(size_t alignment, size_t size);

class Platform
{
public:
    // Memory. Blocks from raw_malloc are 16-byte aligned; raw_realloc keeps only the heap's
    // ordinary alignment. All return null when the heap is exhausted.
    static void* raw_malloc(size_t size);
    static void* raw_memalign(size_t alignment, size_t size);
    static void* raw_realloc(void* block, size_t size);
    static void raw_free(void* block);

    // Forward copy of non-overlapping ranges; returns destination. Large blocks are copied in
    // 16-byte blocks with streaming stores that bypass the cache.
    static void* fastMemCopy(void* destination, const void* source, size_t size);
    // Blocks from this size on are streamed. Below it source and destination still fit the
    // caches, and the C library's cached copy is faster: measured on the target, stores that
    // bypass the cache lose up to a quarter below 8 MiB and start to win from about 10 MiB.
    static constexpr size_t kStreamingThreshold = size_t(10) << 20;

    // This layer has no file-size service: always 0.
    static unsigned int getFileSize(const char* path);

    // Output. The print operations write to the stream kept by setOutputStream, or to
    // standard output while none is kept.
    static int printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
    static int vprintf(const char* format, va_list args) __attribute__((format(printf, 1, 0)));
    static int vfprintf(FILE* stream, const char* format, va_list args)
        __attribute__((format(printf, 2, 0)));
    // The buffer must be large enough for the formatted text.
    static int sprintf(char* buffer, const char* format, ...) __attribute__((format(printf, 2, 3)));
    // Debug print: compiled to nothing, returns 0.
    static int dprintf(int channel, const char* format, ...) __attribute__((format(printf, 2, 3)));
    // Closes the stream kept before (never standard output or standard error) and keeps the new
    // one; null returns the prints to standard output.
    static void setOutputStream(FILE* stream);

    // Diagnosis. Returns the handler installed before.
    static DiagnosisHandler setDiagnosisHandler(DiagnosisHandler handler);
    static DiagnosisHandler getDiagnosisHandler();
    // Formats the message (at most 1023 characters) for the handler, or prints it raw without
    // one. Level 0 then calls halt().
    static void diagnosis(ErrorLevel level, const char* format, ...)
        __attribute__((format(printf, 2, 3)));
    // Fatal report "assert failed : <file>, line <line> : <expression>\n".
    static void _assert_fail(const char* expression, const char* file, int line);
    // Raises SIGTRAP.
    static void halt();

    // Debug regions, on the process-wide stack and on the calling thread's own stack.
    static void pushDebugRegion(unsigned short id);
    static unsigned short popDebugRegion();
    static unsigned short getCurrentDebugRegion();

    // The process-wide recursive lock, usable from program load.
    static void lock();
    static void unlock();
    static bool tryLock();
    static void initializeMutex();
    static void terminateMutex();

    // Life cycle; config may be null. A terminated layer can be initialised again.
    static void initialize(const PlatformConfig* config);
    static void terminate();

private:
    // The streaming copy of fastMemCopy, for blocks of kStreamingThreshold bytes and more.
    static void* streamCopy(void* destination, const void* source, size_t size);
};

// Inline, so that the many small copies of the containers cost no more than the C library's.
inline void* Platform::fastMemCopy(void* destination, const void* source, size_t size)
{
    if (size >= kStreamingThreshold)
        return streamCopy(destination, source, size);
    return size ? std::memcpy(destination, source, size) : destination;
}

// Per-thread storage of the debug-region stacks.
namespace tls {

void myTlsInit();
void myTlsOnceInit();
void myTlsTerm();
bool myTlsAvailable();
DebugRegionStack* myTlsGet();
void myTlsSet(DebugRegionStack* record);
DebugRegionStack* myTlsAlloc();
void myTlsFree();
void myTlsThreadTerm(void* record);

} // namespace tls

} // namespace nuvo

// Contract check through the platform's fatal diagnosis.
#define NUVO_ASSERT(expression)                                                                    \
    ((expression) ? static_cast<void>(0)                                                           \
                  : ::nuvo::Platform::_assert_fail(#expression, __FILE__, __LINE__))
