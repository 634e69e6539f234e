// The text library's reflected classes and the engine's (the glyph pages are scene databases) are
// registered for every test.
#include "tests/TestMain.h"

int main(int argc, char** argv)
{
    return testmain::run(argc, argv, new testmain::ObjectSystemEnvironment);
}
