// The file system runs on the platform layer and the thread library.
#include "tests/TestMain.h"

int main(int argc, char** argv)
{
    return testmain::run(argc, argv, new testmain::PlatformEnvironment);
}
