// The main of the test programs whose tests need no process-wide service started for them.
#include "tests/TestMain.h"

int main(int argc, char** argv)
{
    return testmain::run(argc, argv, nullptr);
}
