// The engine's reflected classes and value types are registered for every test.
#include "tests/TestMain.h"

int main(int argc, char** argv)
{
    return testmain::run(argc, argv, new testmain::ObjectSystemEnvironment);
}
