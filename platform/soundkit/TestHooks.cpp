#include "platform/soundkit/TestHooks.h"

#include "platform/soundkit/FileServer.h"

namespace soundkit::test {

void setCompletionDelay(uint32_t pumps)
{
    FileServer::instance().setCompletionDelay(pumps);
}

void injectReadErrors(uint32_t count)
{
    FileServer::instance().injectReadErrors(count);
}

void setChunkBudget(int32_t chunks)
{
    FileServer::instance().setChunkBudget(chunks);
}

void setChunkPause(uint32_t microseconds)
{
    FileServer::instance().setChunkPause(microseconds);
}

int readsInFlight()
{
    return FileServer::instance().readsInFlight();
}

uint64_t readsStarted()
{
    return FileServer::instance().readsStarted();
}

int openHandles()
{
    return FileServer::instance().openHandles();
}

bool waitForTransfers(uint32_t milliseconds)
{
    return FileServer::instance().waitForTransfers(milliseconds);
}

void reset()
{
    FileServer::instance().resetHooks();
    clearStartCalls();
}

} // namespace soundkit::test
