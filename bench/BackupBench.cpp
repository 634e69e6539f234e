// The per-count cost of saving on the main thread: one bookkeeping count followed by
// cBackup::update(), which finds the one changed record and writes its two copies (each a
// temporary file renamed into place; the flush to the medium is left to the worker). The
// reference, timed in the same iterations: the same record's bytes written once to a file with
// write() (open, write, close). "ratio_to_write" is the median update over the median reference
// (aim: within 2x). "ratio_to_pwrite" puts it against a bare pwrite() on a descriptor kept open,
// the floor of any write at all.

#include <benchmark/benchmark.h>

#include "bench/BenchFolder.h"
#include "bench/BenchStats.h"
#include "cabinet/amBackup.h"
#include "cabinet/cBackup.h"
#include "cabinet/cBookKeeping.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace {

using benchstats::Clock;
using benchstats::median;
using benchstats::secondsBetween;

using benchstats::BenchFolder;
constexpr const char* kFOLDER_STEM = "backup_bench";

bool writeOnce(const std::string& path, const std::vector<uint8_t>& bytes)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const bool written = ::write(fd, bytes.data(), bytes.size()) == ssize_t(bytes.size());
    return ::close(fd) == 0 && written;
}

void BM_BackupUpdateAfterCount(benchmark::State& state)
{
    BenchFolder folder(kFOLDER_STEM);
    if (folder.path().empty() || amBackupInit(folder.path().c_str()) != AM_BACKUP_OK) {
        state.SkipWithError("no state folder");
        return;
    }
    cBackup::_bResident = true;
    std::vector<double> updates;
    std::vector<double> writes;
    std::vector<double> pwrites;
    {
        cBookKeeping book;
        cBackup backup(&book);
        backup.create();

        // The record's bytes as one copy holds them.
        std::vector<uint8_t> image(AM_BACKUP_HEADER_SIZE + sizeof(sBookKeepingRecord));
        const std::string reference = folder.path() + "/reference.bin";
        const int openFd =
            ::open((folder.path() + "/pwrite.bin").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        const uint64_t writesBefore = backup.getWriteCount();
        bool ok = openFd >= 0;
        for (auto _ : state) {
            book.incCardPrint();
            const Clock::time_point begin = Clock::now();
            ok = backup.update() && ok;
            const Clock::time_point middle = Clock::now();
            sBookKeepingRecord record;
            book.copyRecord(record);
            std::memcpy(image.data() + AM_BACKUP_HEADER_SIZE, &record, sizeof record);
            const Clock::time_point copied = Clock::now();
            ok = writeOnce(reference, image) && ok;
            const Clock::time_point written = Clock::now();
            ok = ::pwrite(openFd, image.data(), image.size(), 0) == ssize_t(image.size()) && ok;
            const Clock::time_point end = Clock::now();
            updates.push_back(secondsBetween(begin, middle));
            writes.push_back(secondsBetween(copied, written));
            pwrites.push_back(secondsBetween(written, end));
        }
        if (openFd >= 0)
            ::close(openFd);
        if (!ok)
            state.SkipWithError("a write failed");
        else if (backup.getWriteCount() - writesBefore != uint64_t(state.iterations()))
            state.SkipWithError("update did not write exactly the changed record");
        backup.terminate();
    }
    cBackup::_bResident = false;
    amBackupExit();
    const double update = median(updates);
    state.counters["update_us"] = update * 1e6;
    state.counters["write_us"] = median(writes) * 1e6;
    state.counters["pwrite_us"] = median(pwrites) * 1e6;
    state.counters["ratio_to_write"] = update / median(writes);
    state.counters["ratio_to_pwrite"] = update / median(pwrites);
}
BENCHMARK(BM_BackupUpdateAfterCount)->Unit(benchmark::kMicrosecond)->Iterations(2000);

// update() with nothing changed: the comparison of the three records alone.
void BM_BackupUpdateUnchanged(benchmark::State& state)
{
    BenchFolder folder(kFOLDER_STEM);
    if (folder.path().empty() || amBackupInit(folder.path().c_str()) != AM_BACKUP_OK) {
        state.SkipWithError("no state folder");
        return;
    }
    cBackup::_bResident = true;
    {
        cBookKeeping book;
        cBackup backup(&book);
        backup.create();
        for (auto _ : state)
            benchmark::DoNotOptimize(backup.update());
        backup.terminate();
    }
    cBackup::_bResident = false;
    amBackupExit();
}
BENCHMARK(BM_BackupUpdateUnchanged)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
