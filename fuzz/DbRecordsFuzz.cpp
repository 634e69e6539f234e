// Fuzz target: every player-record job answered from the input instead of the database servers.
// The first byte picks the job; then each exchange takes the next reply from the input: a byte
// for the client's result (0 done, else failed), a 16-bit length and that many reply bytes (the
// rest of the reply buffer zero). An exhausted input fails the exchange. The record, the
// garage and the ranking tables must come out bounded: texts terminated, counts in range.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "app/cJobDesc.h"
#include "app/cJobThread.h"
#include "cabinet/cBackup.h"
#include "fuzz/FuzzSupport.h"
#include "net/Torv_Database_Client.h"
#include "net/cNetStatMonitor.h"
#include "net/cQuarnetWrapper.h"
#include "player/cCardIF.h"
#include "player/cPlayerData.h"
#include "player/cPlayerDataManager.h"
#include "player/server/cPlayerDB_C.h"

namespace {

using fuzzsupport::check;

// The unread rest of the input. The entry point sets both before a job runs and answer() moves
// them together, so g_left is always the number of bytes readable at g_input.
const uint8_t* g_input = nullptr;
size_t g_left = 0;

// Installed through setExchange, so a job's exchange with a server ends here, with the reply
// placed in the client's own replyBuffer.
int32_t answer(Torv_Database_Client* client, bool, cJobDesc*)
{
    // A reply header takes three bytes. A shorter rest is not consumed, so every later exchange of
    // the same job fails too.
    if (g_left < 3)
        return Torv_Database_Client::kRESULT_RECEIVE;
    const uint8_t result = g_input[0];
    // Low byte first: header bytes 00 10 01 mean success and a length of 0x0110, or 272 bytes.
    size_t length = size_t(g_input[1] | (g_input[2] << 8));
    g_input += 3;
    g_left -= 3;
    // Both limits come before the copy: the first keeps the read inside the input, the second
    // keeps the write inside replyBuffer. Only the limited count is consumed, so surplus bytes
    // serve as the next reply's header.
    if (length > g_left)
        length = g_left;
    if (length > sizeof client->replyBuffer)
        length = sizeof client->replyBuffer;
    // The clients outlive a single input; without clearing, a short reply would be followed by
    // bytes of an earlier one.
    std::memset(client->replyBuffer, 0, sizeof client->replyBuffer);
    std::memcpy(client->replyBuffer, g_input, length);
    g_input += length;
    g_left -= length;
    // The reply bytes are already in the buffer even when a failure is returned.
    return result == 0 ? 0 : Torv_Database_Client::kRESULT_RECEIVE;
}

// The objects a job works on, wired together once. The manager keeps to the same record that the
// jobs are given, and db is declared after the two clients whose addresses it takes.
struct World
{
    cNetStatMonitor monitor;
    cQuarnetWrapper service;
    cJobThread jobs;
    Torv_Database_Client network;
    Torv_Database_Client local;
    cBackup backup;
    cPlayerData record;
    cPlayerDataManager manager{&record};
    cPlayerDB_C db{&network, &local};

    World()
    {
        monitor.bLinkUp = true;
        monitor.bStoreNotConfirmed = false;
        monitor.bStoreOk = true;
        service.serviceAvailable = true;
        jobs.initialize(0);
        backup.setDefaultData();
        db.manager = &manager;
        db.backup = &backup;
    }
};

bool terminated(const char* text, size_t size)
{
    // strnlen returns size when the field holds no zero byte, so the test never reads past the
    // field.
    return strnlen(text, size) < size;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    // Built on the first input and kept for the whole process, so whatever is not reset below
    // carries over to later inputs.
    static World* world = new World;
    cNetStatMonitor::_pInstance = &world->monitor;
    cQuarnetWrapper::_pInstance = &world->service;
    cJobThread::_pInstance = &world->jobs;
    cPlayerDB::_pInstance = &world->db;
    cPlayerDB_C::setExchange(&answer);
    cPlayerDB_C::setTablePause(0);
    g_input = data + 1;
    g_left = size - 1;

    cPlayerData& record = world->record;
    // Undoes what the previous input's job wrote to the record and the ranking tables.
    record.init();
    world->backup.setDefaultData();
    cPlayerDB_C& db = world->db;
    cJobDesc job;
    unsigned long first = 1, second = 2;
    long values[5] = {};
    unsigned char image[16] = {};
    long length = long(sizeof image);
    // Byte 45 gives 45 % 20 = 5, the checkTARanking job; 19 falls to the default.
    switch (data[0] % 20) {
    case 0:
        // Jobs 0 and 1 make the same call; only this one points the job's buffer at the garage.
        job.buffer = &record.garage;
        db.get(&job, &record);
        break;
    case 1:
        db.get(&job, &record);
        break;
    case 2:
        db.getEnemy(&job, &record, 3);
        break;
    case 3:
        db.update(&job, &record);
        break;
    case 4:
        db.create(&job, &record);
        break;
    case 5:
        db.checkTARanking(&job, &record, 0x01100002u);
        break;
    case 6:
        db.checkLocalTARanking(&job, &record, 0x10000005u);
        break;
    case 7:
        db.updateCarBestRecord(&job);
        break;
    case 8:
        db.updateTenBestRecord(&job);
        break;
    case 9:
        db.updateLocalCarBestRecord(&job);
        break;
    case 10:
        db.updateLocalTenBestRecord(&job);
        break;
    case 11:
        db.inherit(&job, &first, &second);
        break;
    case 12:
        db.reissue(&job, 7);
        break;
    case 13:
        db.reissueCheck(&job, 7, &record);
        break;
    case 14:
        db.garageUpdate(&job, &record);
        break;
    case 15:
        db.getRecover(&job, 7, &record);
        break;
    case 16:
        db.getConfig(&job, values, nullptr);
        break;
    case 17:
        db.updateUserVersion(&job, &record);
        break;
    case 18:
        db.upBinaryImage(&job, image, &length);
        break;
    default:
        db.mergeTA(&job);
        break;
    }
    // The call above has to queue exactly this descriptor. Its callback then runs on this thread,
    // while the local job and its output variables are still alive.
    cJobDesc* picked = world->jobs.pickJob();
    check(picked == &job);
    picked->callback(picked);
    picked->state.store(cJobDesc::STATE_DONE);

    const int32_t result = cCardIF::jobResult(&job);
    check(result >= 0 && result <= cPlayerDB::kRESULT_SHOP_RANKED);
    check(terminated(record.name, sizeof record.name));
    check(terminated(record.teamName, sizeof record.teamName));
    check(terminated(record.teamText, sizeof record.teamText));
    check(record.storyRounds >= 0 && record.storyRounds <= cPlayerData::kSTORY_ROUNDS_MAX);
    check(record.points >= 0 && record.points <= cPlayerData::kPOINTS_MAX);
    check(record.homeArea < cPlayerData::kNUM_HOME_AREAS);
    check(record.driverClass.classNo >= 0 && record.driverClass.classNo < cDriverClass::kNUM_CLASSES);
    check(record.garage.carCount <= cGarage::kMAX_CARS);
    for (const cCarSpec& car : record.garage.cars)
        check(car.getPartsCount() <= cCarSpec::kLIST_MAX);
    // Race 7 becomes course 7 / 4 = 1 with bits 24 and 28 set, 0x11000001. All ten places must
    // exist, whichever job ran.
    for (long mode = 0; mode < 2; ++mode)
        for (int race = 0; race < cPlayerDB_C::kRACES; ++race) {
            const uint32_t course = uint32_t(race / 4) | (uint32_t(race & 1) << 24)
                                    | (uint32_t((race / 2) & 1) << 28);
            for (int i = 0; i < 10; ++i) {
                const cRanker* entry = world->backup.getTenBestRecord(mode, course, i);
                check(entry != nullptr && terminated(entry->name, sizeof entry->name));
            }
        }
    // The next input sets the hook and these instance pointers again; the world itself stays
    // allocated.
    cPlayerDB_C::setExchange(nullptr);
    cPlayerDB::_pInstance = nullptr;
    cJobThread::_pInstance = nullptr;
    cNetStatMonitor::_pInstance = nullptr;
    cQuarnetWrapper::_pInstance = nullptr;
    return 0;
}
