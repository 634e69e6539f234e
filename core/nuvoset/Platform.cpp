/*
 * Carries the platform layer's portable half: diagnoses, printing and debug regions, built on the
 * lock, heap and per-thread storage services. Diagnoses go to an installed handler or straight to
 * the output stream, and a fatal one ends in halt(). Each debug-region call works under the global
 * lock on a process-wide stack and, where available, on the calling thread's stack, whose answer
 * wins. The lock must be recursive, since creating a thread's stack takes it again.
 */
#include "core/nuvoset/Platform.h"

#include <climits>
#include <cstdio>

namespace nuvo {

namespace {

const char* const kLevelNames[4] = {"FATAL", "ERROR", "WARNING", "INFO"};

DiagnosisHandler _pDiagnosisHandler = nullptr;
FILE* currentOut = nullptr;

// Process-wide debug-region stack; zero-initialised, so count 0 and entry 0 is region 0.
DebugRegionStack g_regStack;

FILE* outputStream()
{
    return currentOut ? currentOut : stdout;
}

// Clamps a copy of the index and leaves the count alone, so misuse stays balanced: after 64 pushes
// the count is 64 and the read gives entry 63, the last id stored.
unsigned short currentEntry(const DebugRegionStack& stack)
{
    int index = stack.count;
    if (index < 0)
        index = 0;
    if (index > DebugRegionStack::ENTRY_COUNT - 1)
        index = DebugRegionStack::ENTRY_COUNT - 1;
    return stack.entries[index];
}

void pushOn(DebugRegionStack& stack, unsigned short id)
{
    // Incrementing past INT_MAX would be undefined behaviour, so the count saturates.
    if (stack.count == INT_MAX)
        return;
    // The count moves even when the id is dropped, so that the matching pop brings the stack back
    // in step.
    ++stack.count;
    if (stack.count > DebugRegionStack::ENTRY_COUNT - 1) {
        Platform::diagnosis(LEVEL_ERROR, "stack overflow.");
        return;
    }
    // A count still at or below the bottom only undoes an earlier underflow; entry 0 stays
    // the bottom and nothing is written before the array.
    if (stack.count < 1)
        return;
    stack.entries[stack.count] = id;
}

unsigned short popOn(DebugRegionStack& stack)
{
    // Read before the count moves: with ids 5 and 7 pushed, the count is 2, 7 is returned and 1
    // remains.
    const unsigned short id = currentEntry(stack);
    if (stack.count == INT_MIN)
        return id;
    --stack.count;
    if (stack.count < 0)
        Platform::diagnosis(LEVEL_ERROR, "stack underflow.");
    return id;
}

// The calling thread's stack, created at its first use while per-thread storage is available.
DebugRegionStack* threadStack()
{
    DebugRegionStack* record = tls::myTlsGet();
    if (!record && tls::myTlsAvailable())
        record = tls::myTlsAlloc();
    return record;
}

} // namespace

const char* getErrorLevelName(ErrorLevel level)
{
    // Masking keeps the index inside the table for any int: 5 gives ERROR, -1 gives INFO.
    return kLevelNames[static_cast<unsigned>(level) & 3u];
}

void defaultDiagnosisHandler(ErrorLevel level, const char* message)
{
    Platform::printf("Platform : %s : %s", getErrorLevelName(level), message);
}

void* Platform::raw_malloc(size_t size)
{
    return platform_memalign(16, size);
}

void* Platform::raw_memalign(size_t alignment, size_t size)
{
    return platform_memalign(alignment, size);
}

unsigned int Platform::getFileSize(const char*)
{
    return 0;
}

int Platform::printf(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const int length = std::vfprintf(outputStream(), format, args);
    va_end(args);
    return length;
}

int Platform::vprintf(const char* format, va_list args)
{
    return std::vfprintf(outputStream(), format, args);
}

int Platform::vfprintf(FILE* stream, const char* format, va_list args)
{
    return std::vfprintf(stream, format, args);
}

int Platform::sprintf(char* buffer, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const int length = std::vsprintf(buffer, format, args);
    va_end(args);
    return length;
}

int Platform::dprintf(int, const char*, ...)
{
    return 0;
}

void Platform::setOutputStream(FILE* stream)
{
    // Storing the same stream again must not close it, or the prints would go to a closed file.
    if (currentOut && currentOut != stream && currentOut != stdout && currentOut != stderr)
        std::fclose(currentOut);
    currentOut = stream;
}

DiagnosisHandler Platform::setDiagnosisHandler(DiagnosisHandler handler)
{
    DiagnosisHandler previous = _pDiagnosisHandler;
    _pDiagnosisHandler = handler;
    return previous;
}

DiagnosisHandler Platform::getDiagnosisHandler()
{
    return _pDiagnosisHandler;
}

void Platform::diagnosis(ErrorLevel level, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    // The handler is read once, so the pointer tested is the one called. Each branch consumes args
    // only once, so no va_copy is needed.
    if (DiagnosisHandler handler = _pDiagnosisHandler) {
        char message[1024];
        std::vsnprintf(message, sizeof message, format, args);
        handler(level, message);
    } else {
        Platform::vprintf(format, args);
    }
    va_end(args);
    // Runs after the handler too, so a handler that returns cannot keep a fatal report from
    // trapping.
    if (level == LEVEL_FATAL) {
        // The trap ends the process without flushing buffered output; the report must survive it.
        std::fflush(outputStream());
        std::fflush(stdout);
        halt();
    }
}

void Platform::_assert_fail(const char* expression, const char* file, int line)
{
    diagnosis(LEVEL_FATAL, "assert failed : %s, line %d : %s\n", file, line, expression);
}

void Platform::pushDebugRegion(unsigned short id)
{
    lock();
    pushOn(g_regStack, id);
    if (DebugRegionStack* record = threadStack())
        pushOn(*record, id);
    unlock();
}

unsigned short Platform::popDebugRegion()
{
    lock();
    unsigned short id = popOn(g_regStack);
    // The thread's id replaces the process-wide one, which may come from another thread's push.
    if (DebugRegionStack* record = threadStack())
        id = popOn(*record);
    unlock();
    return id;
}

unsigned short Platform::getCurrentDebugRegion()
{
    lock();
    unsigned short id = currentEntry(g_regStack);
    if (DebugRegionStack* record = threadStack())
        id = currentEntry(*record);
    unlock();
    return id;
}

void Platform::initialize(const PlatformConfig*)
{
    initializeMutex();
    tls::myTlsInit();
}

void Platform::terminate()
{
    // Per-thread storage is taken down under the lock, so that no debug-region call of another
    // thread sees a record being freed; the lock itself is reset last.
    lock();
    // Needs the key, so it precedes myTlsTerm, which deletes it.
    tls::myTlsFree();
    tls::myTlsTerm();
    unlock();
    // Must follow the unlock, because a lock still held is reported and not reset.
    terminateMutex();
}

} // namespace nuvo
