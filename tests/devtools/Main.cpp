// The developer tools' tests without GL: the generated test course's scenes need the object
// system.
#include "tests/TestMain.h"

int main(int argc, char** argv)
{
    return testmain::run(argc, argv, new testmain::ObjectSystemEnvironment);
}
