// The thread library runs on the platform layer.
#include "tests/TestMain.h"

int main(int argc, char** argv)
{
    return testmain::run(argc, argv, new testmain::PlatformEnvironment);
}
