#include "platform/soundkit/Adxm.h"

#include "platform/soundkit/FileServer.h"

void ADXM_ExecMain()
{
    // The players' servers join here as they are built; each takes its own lock.
    soundkit::FileServer::instance().pump();
}
