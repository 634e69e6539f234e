// The scene file helper's tests load scene databases: the object system runs for the whole
// process, as in the engine's tests.
#include "tests/TestMain.h"

int main(int argc, char** argv)
{
    return testmain::run(argc, argv, new testmain::ObjectSystemEnvironment);
}
