/*
 * Hands the command line and a new object-system environment to the shared runner.
 */
#include "tests/TestMain.h"

int main(int argc, char** argv)
{
    return testmain::run(argc, argv, new testmain::ObjectSystemEnvironment);
}
