// The layout runtime's reflected classes are registered for every test (the result screens'
// tests play on the generated layouts): the object system starts once per process.
#include "tests/TestMain.h"

int main(int argc, char** argv)
{
    return testmain::run(argc, argv, new testmain::ObjectSystemEnvironment);
}
