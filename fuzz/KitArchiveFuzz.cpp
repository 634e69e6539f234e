// Fuzz target: any bytes as an archive of the kit, bound to a partition through its sector
// reads, then its files played by number on a stream player and mixed; the same bytes as a
// sound clip inside a cue image, played on a cue player. Checked: the load ends (loaded or
// failed) within its pumps, a loaded table counts at most the kit's limit, every play ends in a
// known status, and a stream whose data ran out ends.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "fuzz/SoundKitFuzz.h"
#include "platform/soundkit/Adxf.h"
#include "platform/soundkit/Adxm.h"
#include "platform/soundkit/CueKit.h"
#include "platform/soundkit/Formats.h"
#include "platform/soundkit/adx_talk.h"

namespace {

using fuzzsupport::check;

constexpr int32_t kPARTITION = 3;

void pump()
{
    soundkit::test::waitForTransfers(5000);
    ADXM_ExecMain();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    soundfuzz::startKit();
    // The player lives to the end of the process, its work memory with it.
    static auto* work = new std::vector<uint64_t>(ADXT_WORK_BYTES / 8 + 1);
    static AdxtHandle talk = ADXT_Create(2, work->data(), ADXT_WORK_BYTES);
    check(talk != nullptr);
    const std::string path = soundfuzz::writeInput("archive.afs", data, size);
    if (path.empty())
        return 0;
    check(ADXF_LoadPartitionNw(kPARTITION, path.c_str(), nullptr, nullptr) == ADXF_ERR_OK);
    int32_t status = ADXF_GetPtStat(kPARTITION);
    for (int i = 0; i < 16 && status == ADXF_PT_STAT_LOADING; ++i) {
        pump();
        status = ADXF_GetPtStat(kPARTITION);
    }
    check(status == ADXF_PT_STAT_LOADED || status == ADXF_PT_STAT_FAILED);
    const int32_t files = ADXF_GetPtNumFiles(kPARTITION);
    check(status == ADXF_PT_STAT_LOADED ? files >= 0 && uint32_t(files) <= soundkit::kARCHIVE_MAX_FILES
                                        : files == -1);
    // Files by number: the first few, numbers from the input, and past the end.
    std::vector<int32_t> numbers = {0, 1, 2, files, files + 1, -1, 0x7FFFFFFF};
    for (size_t at = 8; at + 4 <= size && numbers.size() < 16; at += 64) {
        uint32_t n;
        std::memcpy(&n, data + at, 4);
        numbers.push_back(int32_t(n % 64));
    }
    for (int32_t file : numbers) {
        (file % 2 == 0 ? ADXT_StartAfsLp : ADXT_StartAfs)(talk, kPARTITION, file);
        for (int step = 0; step < 8; ++step) {
            pump();
            soundkit::test::renderBlocks(2);
        }
        const int32_t st = ADXT_GetStat(talk);
        check(st == ADXT_STAT_STOP || st == ADXT_STAT_PLAYING || st == ADXT_STAT_PLAYEND);
        if (file < 0 || file >= files)
            check(st == ADXT_STAT_STOP);
        ADXT_Stop(talk);
    }

    // The bytes as the one clip of a cue image.
    std::string image;
    soundkit::storeLE32(image, kCUE_SHEET_MAGIC);
    soundkit::storeLE32(image, 1);
    soundkit::storeLE32(image, 0);
    soundkit::storeLE32(image, 20);
    soundkit::storeLE32(image, uint32_t(size));
    image.append(reinterpret_cast<const char*>(data), size);
    static auto* heapMemory = new std::vector<unsigned char>(1 << 14);
    static CriHeap heap = criHeap_Create(heapMemory->data(), int32_t(heapMemory->size()));
    CriAuCueSheet sheet = criAuCueSheet_Create(nullptr);
    if (size <= 0x7FFFFFF0u && criAuCueSheet_StartLoadMemory(sheet, image.data(), int32_t(image.size())) == 0) {
        CriAuPlayer player = criAuPly_Create(heap);
        check(player != nullptr);
        criAuPly_SetPitch(player, int32_t(size % 4800) - 2400);
        criAuPly_PlayCue(player, sheet, 0);
        soundkit::test::renderBlocks(4);
        ADXM_ExecMain();
        const int32_t st = criAuPly_GetStatus(player);
        check(st == CRIAUPLY_STATUS_PLAYING || st == CRIAUPLY_STATUS_PLAYEND);
        criAuPly_Destroy(player);
    }
    criAuCueSheet_Destroy(sheet);
    return 0;
}
