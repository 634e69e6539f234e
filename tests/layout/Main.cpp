// The layout runtime's reflected classes and the engine's are registered for every test: the
// object system starts once per process.
#include "tests/TestMain.h"

int main(int argc, char** argv)
{
    return testmain::run(argc, argv, new testmain::ObjectSystemEnvironment);
}
