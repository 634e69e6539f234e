// The car effects load layouts with their resources (object streams): the object system starts
// once per process.
#include "tests/TestMain.h"

int main(int argc, char** argv)
{
    return testmain::run(argc, argv, new testmain::ObjectSystemEnvironment);
}
