#pragma once
// The modes of the netfakes program: `netfakes <mode> [arguments]`. Each fake brings one entry
// function in its own header; a new mode is one line in kFAKE_MODES.
#include "tools/netfakes/DbFuzzSeeds.h"
#include "tools/netfakes/FakeBoxHost.h"
#include "tools/netfakes/FakeForger.h"
#include "tools/netfakes/FakeDbServer.h"
#include "tools/netfakes/FakeFetcher.h"
#include "tools/netfakes/FakeMatchServer.h"
#include "tools/netfakes/FakeShutdownAgent.h"
#include "tools/netfakes/ServerKeyGen.h"
#include "tools/netfakes/ServerKeyGen.h"
#include "tools/netfakes/SockSeeds.h"

namespace netfakes {

struct FakeMode
{
    const char* name;
    int (*run)(int argc, char** argv); // argv[0] is the mode's name
    const char* usage;
};

inline constexpr FakeMode kFAKE_MODES[] = {
    {"dbserver", &runDbServerMode,
     "dbserver --keys FILE [--serial TEXT] [--place N] [--stall-after N] [--replies DIR]"
     " [--requests DIR] [--port N] [--bind ADDR] [--alive] [--with-parent]: the database server "
     "(scripted"
     " replies, requests kept; on 127.0.0.1 and a free port unless given); --alive echoes"
     " 32-byte probes on its port + 1"},
    {"recordserver", &runRecordServerMode,
     "recordserver [--stall-after N] [--replies DIR] [--requests DIR] [--port N] [--bind ADDR]"
     " [--alive] [--with-parent]: the shop's record server; --with-parent ends it when the"
     " process that started it is gone"},
    {"forger", &runForgerMode,
     "forger TARGET [SECONDS]: a stranger's box, partner and login records to a cabinet"},
    {"boxhost", &runBoxHostMode,
     "boxhost [--port N] [--bind ADDR] [--deny] [--foreign-magic] [--silent]: the shop's box host"},
    {"keygen", &runKeygenMode,
     "keygen FILE | keygen --corpus DIR: a fresh server key file / fuzz seeds"},
    {"dbseeds", &runDbSeedsMode, "dbseeds DIR: the fuzz seeds of net_framing and net_db_reply"},
    {"shutdown-agent", &runShutdownAgentMode,
     "shutdown-agent PORT [WAIT_MS]: sends one shutdown request, prints the answer"},
    {"fetcher", &runFetcherMode,
     "fetcher PORT TOTAL RECEIVED DEADLINE STATE: answers polls with one transfer report"},
    {"sockseeds", &runSockSeedsMode,
     "sockseeds FOLDER: writes the http_response and watch_report fuzz seeds"},
    {"keygen", &runKeygenMode,
     "keygen FILE | keygen --corpus DIR: a fresh server key file, or the server_keys fuzz seeds"},
    {"matchserver", &runMatchServerMode,
     "matchserver --keys FILE [--tcp-port N] [--udp-send-port N] [--udp-recv-port N]"
     " [--clock-offset MS] [--type11] [--withdraw] [--reoffer] [--stall-after N] [--bad-type N]"
     " [--entry-reply N] [--split] [--close] [--start-delay MS] [--bind ADDR] [--alive]: the match server"},
};

} // namespace netfakes
