// Fuzz target: a card file of any bytes and any size in the file card interface's folder. The
// jobs run on this thread (the queue has no workers): the file is listed, inserted, read region
// by region, dumped with lengths from the input, and its flag word written. Checked: a failed
// read leaves the buffer as it was, a dump never writes beyond its length, and the file after
// the header write is either as it was or a whole card file of the current form.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/cJobThread.h"
#include "fuzz/FuzzSupport.h"
#include "player/card/cFileCardIF.h"

namespace {

using fuzzsupport::check;

// A folder of this process's own, removed at exit.
struct Folder
{
    std::string path;
    Folder()
    {
        char pattern[] = "/tmp/cardfilefuzz-XXXXXX";
        const char* made = mkdtemp(pattern);
        path = made != nullptr ? made : "";
    }
    ~Folder()
    {
        std::error_code ignored;
        if (!path.empty())
            std::filesystem::remove_all(path, ignored);
    }
};

const std::string& folder()
{
    static const Folder made;
    return made.path;
}

std::vector<uint8_t> readAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
}

// Runs every queued job here, as a worker would.
void runJobs(cJobThread& jobs)
{
    while (cJobDesc* job = jobs.pickJob()) {
        job->callback(job);
        job->state.store(cJobDesc::STATE_DONE, std::memory_order_release);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static cJobThread jobs;
    static bool started = false;
    if (!started) {
        jobs.initialize(0);
        started = true;
    }
    cJobThread::_pInstance = &jobs;
    cFileCardIF::setSleepScale(0.0);
    const std::string path = folder() + "/f.crd";
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }

    cFileCardIF card(folder().c_str());
    card.initialize();
    cJobDesc job;
    card.reqInitialize(&job);
    runJobs(jobs);
    check(card.getFileCount() == 1);
    card.cardState = cCardIF::CARD_LICENCE;

    for (int region = -1; region <= 4; ++region) {
        uint8_t buffer[cCardIF::kIMAGE_SIZE + 16];
        std::memset(buffer, 0xA5, sizeof buffer);
        job.reset();
        job.buffer = buffer;
        card.cardState = cCardIF::CARD_LICENCE;
        card.reqRead(&job, cCardIF::DATA_ACCESS_REGION(region));
        runJobs(jobs);
        const uint32_t wrote = cCardIF::getDataSize(cCardIF::DATA_ACCESS_REGION(region));
        for (size_t i = cCardIF::kIMAGE_SIZE; i < sizeof buffer; ++i)
            check(buffer[i] == 0xA5);
        if (cCardIF::jobResult(&job) != cCardIF::RESULT_OK) {
            for (size_t i = 0; i < sizeof buffer; ++i)
                check(buffer[i] == 0xA5);
        } else {
            check(wrote > 0);
        }
    }

    const unsigned int length = size > 1 ? unsigned(data[0] | data[1] << 8) : 0u;
    std::vector<uint8_t> dump(length + 8, 0x5A);
    card.cardState = cCardIF::CARD_LICENCE;
    card.dumpCardData(dump.data(), length);
    for (size_t i = length; i < dump.size(); ++i)
        check(dump[i] == 0x5A);

    const std::vector<uint8_t> before = readAll(path);
    card.flagWord = 0x00AB0000;
    job.reset();
    card.reqWriteCheatCounter(&job);
    runJobs(jobs);
    const std::vector<uint8_t> after = readAll(path);
    if (cCardIF::jobResult(&job) == cCardIF::RESULT_OK)
        check(after.size() == sCardFileHeader::kFILE_SIZE);
    else
        check(after == before);

    card.terminate();
    cJobThread::_pInstance = nullptr;
    return 0;
}
