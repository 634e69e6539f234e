// libFuzzer's entry points for the one fuzz program: FUZZ_TARGET names the target that every
// input goes to (scripts/fuzz.sh sets it per run; libFuzzer's own child processes inherit it).
// The program's log goes nowhere while it fuzzes: a line per input slows every execution and
// buries libFuzzer's status and the findings' reports.
#include "fuzz/FuzzSupport.h"
#include "fuzz/driver/FuzzTargets.h"

#include <cstdio>
#include <cstdlib>

namespace {

const rcfuzz::Target* g_target = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    g_target = rcfuzz::findTarget(std::getenv("FUZZ_TARGET"));
    if (g_target == nullptr) {
        std::fprintf(stderr, "set FUZZ_TARGET to one of the targets above\n");
        std::exit(2);
    }
    fuzzsupport::silenceOutput();
    return g_target->initialize ? g_target->initialize(argc, argv) : 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return g_target->testOneInput(data, size);
}
