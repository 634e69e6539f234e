// netfakes: the fake servers and peers of the network tests as a program of their own, so that a
// test can kill one mid-exchange. `netfakes <mode> [arguments]`; the modes are in FakeModes.h.
#include <cstdio>
#include <cstring>

#include "tools/netfakes/FakeModes.h"

int main(int argc, char** argv)
{
    if (argc >= 2) {
        for (const netfakes::FakeMode& mode : netfakes::kFAKE_MODES) {
            if (std::strcmp(argv[1], mode.name) == 0)
                return mode.run(argc - 1, argv + 1);
        }
    }
    std::fprintf(stderr, "usage: netfakes <mode> [arguments]\nmodes:\n");
    for (const netfakes::FakeMode& mode : netfakes::kFAKE_MODES)
        std::fprintf(stderr, "  %s\n", mode.usage);
    return 2;
}
