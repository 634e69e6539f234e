// Fuzz target: backup record copy files, the EEPROM file and the credit record behind them; the
// input layout is in BackupRecordFuzz.h. Checked: no read past the image, a decode that succeeds
// only on an image of the exact size, and data that re-encode to the same image.
#include "fuzz/BackupRecordFuzz.h"

#include "cabinet/amBackup.h"
#include "cabinet/amCredit.h"
#include "cabinet/amEeprom.h"
#include "core/morvane/ChunkProcessor.h"
#include "core/nuvoset/ByteOrder.h"
#include "fuzz/FuzzSupport.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace {

using fuzzsupport::check;

void fixCrc(std::vector<uint8_t>& image, size_t copyAt, size_t copySize)
{
    if (copyAt + copySize > image.size() || copySize < 4)
        return;
    nuvo::storeLE<uint32_t>(image.data() + copyAt,
                            morvane::calc_crc(image.data() + copyAt + 4, unsigned(copySize - 4)));
}

void decodeCopy(const amBackupRecord& record, std::vector<uint8_t> image, bool fix)
{
    if (fix)
        fixCrc(image, 0, image.size());
    std::vector<uint8_t> data(record.size);
    // An exact-size buffer: the decoder must not read behind the image it was given.
    std::vector<uint8_t> exact(image);
    if (!amBackupRecordDecode(&record, exact.empty() ? nullptr : exact.data(), exact.size(),
                              data.data()))
        return;
    check(exact.size() == AM_BACKUP_HEADER_SIZE + record.size);
    std::vector<uint8_t> again(exact.size());
    check(amBackupRecordEncode(&record, data.data(), again.data(), again.size()));
    check(again == exact);
    if (&record == &amCreditRecord) {
        amCreditState state{};
        if (amCreditRecordDecode(data.data(), data.size(), &state))
            check(state.coinsPerCredit >= 1 && state.coinRemainder < state.coinsPerCredit);
    }
}

void decodeEeprom(std::vector<uint8_t> image, bool fix)
{
    if (fix) {
        fixCrc(image, 0, AM_EEPROM_COPY_SIZE);
        fixCrc(image, AM_EEPROM_COPY_SIZE, AM_EEPROM_COPY_SIZE);
    }
    uint8_t record[AM_EEPROM_RECORD_SIZE];
    int from = -1;
    bool both = false;
    if (!amEepromImageDecode(image.empty() ? nullptr : image.data(), image.size(), record, &from,
                             &both))
        return;
    check(image.size() == AM_EEPROM_IMAGE_SIZE && (from == 0 || from == 1));
    check(std::memcmp(record, image.data() + from * AM_EEPROM_COPY_SIZE + 4, sizeof record) == 0);
}

// A state folder of this process, made once and removed at exit.
struct StateFolder
{
    StateFolder()
    {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/backup_fuzz_XXXXXX";
        if (mkdtemp(pattern.data()))
            path = pattern;
    }
    ~StateFolder()
    {
        std::error_code ignored;
        if (!path.empty())
            std::filesystem::remove_all(path, ignored);
    }
    std::string path;
};

const std::string& stateFolder()
{
    static const StateFolder folder;
    return folder.path;
}

void writeFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

void startCredits(std::vector<uint8_t> image, bool fix)
{
    const std::string& folder = stateFolder();
    if (folder.empty() || amBackupInit(folder.c_str()) != AM_BACKUP_OK)
        return;
    // No flushes: the files are thrown away, and a flush per input would be most of the time.
    amBackupSetDeferredSync(true);
    if (fix)
        fixCrc(image, 0, image.size());
    std::vector<uint8_t> other(image);
    if (!other.empty())
        other.back() ^= 0x01;
    writeFile(folder + "/CREDIT.A", image);
    writeFile(folder + "/CREDIT.B", other);
    const amCreditConfig config = {1};
    const int started = amCreditInit(&config);
    check(started >= 0);
    amCreditState state{};
    check(amCreditGetState(&state) == AM_CREDIT_OK);
    check(state.coinsPerCredit == 1 && state.coinRemainder == 0);
    amCreditExit();
    amBackupExit();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > backupfuzz::kINPUT_LIMIT)
        return 0;
    const bool fix = (data[0] & backupfuzz::kFIX_CRC) != 0;
    const std::vector<uint8_t> image(data + 1, data + size);
    switch (data[0] & backupfuzz::kKIND_MASK) {
    case backupfuzz::kETH0_COPY:
        decodeCopy(amSysDataRecord_Eth0, image, fix);
        break;
    case backupfuzz::kCREDIT_COPY:
        decodeCopy(amCreditRecord, image, fix);
        break;
    case backupfuzz::kEEPROM_IMAGE:
        decodeEeprom(image, fix);
        break;
    case backupfuzz::kCREDIT_FOLDER:
        startCredits(image, fix);
        break;
    }
    return 0;
}
