// The animation library's reflected classes and the engine's are registered for every test.
#include "tests/TestMain.h"

int main(int argc, char** argv)
{
    return testmain::run(argc, argv, new testmain::ObjectSystemEnvironment);
}
