#include "platform/soundkit/Adxm.h"

#include "platform/soundkit/CueServer.h"
#include "platform/soundkit/FileServer.h"
#include "platform/soundkit/MovieServer.h"
#include "platform/soundkit/Partition.h"
#include "platform/soundkit/Stream.h"

void ADXM_ExecMain()
{
    // Each server takes its own lock; the file server's goes first so that the reads the others
    // wait for have moved on.
    soundkit::FileServer::instance().pump();
    soundkit::PartitionTable::instance().pump();
    soundkit::pumpStreams();
    soundkit::pumpCues();
    soundkit::pumpMovies();
}
