// The second file of the suite Split (SuiteSample.cpp).
#include <gtest/gtest.h>

namespace {

TEST(Split, InTheSecondFile) {}

} // namespace
