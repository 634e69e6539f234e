/*
 * Exercises the static matrix stack: copying on push, restoring on pop, and refusal at both ends.
 * The stack is shared by all tests, so the fixture resets it before each one and installs a
 * handler that gathers diagnosis messages. The tests then check both the stack's state and the
 * number of reports.
 */
#include <string>
#include <vector>

#include "core/nuvoset/Platform.h"
#include "engine/scene/math/sMatrixStack.h"
#include "tests/engine/math/MathTestUtil.h"

using namespace mathtest;

namespace {

// Global because recordDiagnosis has no context argument through which to reach the fixture.
std::vector<std::string> reports;

void recordDiagnosis(nuvo::ErrorLevel level, const char* message)
{
    reports.push_back(std::string(nuvo::getErrorLevelName(level)) + ": " + message);
}

class MatrixStackTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        reports.clear();
        // Installed before initialize so that anything reported during the reset is recorded too.
        previous = nuvo::Platform::setDiagnosisHandler(recordDiagnosis);
        _sMatrixStack::initialize();
    }
    // Puts the earlier handler back, so that tests outside this fixture do not write to reports.
    void TearDown() override { nuvo::Platform::setDiagnosisHandler(previous); }

    nuvo::DiagnosisHandler previous = nullptr;
};

// Unit with v in the x translation. Such matrices multiply by adding their marks: marked(2) times
// marked(1) is marked(3).
_sMatrix44 marked(float v)
{
    _sMatrix44 m = _sMatrix44::unit;
    m.m[0][3] = v;
    return m;
}

} // namespace

TEST_F(MatrixStackTest, InitialiseSetsEntryZeroToUnit)
{
    _sMatrixStack::setCurrent(marked(5));
    ASSERT_TRUE(_sMatrixStack::push());
    // Called with one push outstanding and entry 0 changed, so the count, the pointer and the
    // matrix all have to be reset.
    _sMatrixStack::initialize();
    EXPECT_EQ(_sMatrixStack::mtx_stack_count, 0);
    EXPECT_EQ(_sMatrixStack::pCurrentMtxStack, &_sMatrixStack::mtx_table[0]);
    EXPECT_EQ(_sMatrixStack::getCurrent(), _sMatrix44::unit);
}

TEST_F(MatrixStackTest, PushCopiesAndPopRestores)
{
    _sMatrixStack::setCurrent(marked(1));
    ASSERT_TRUE(_sMatrixStack::push());
    EXPECT_EQ(_sMatrixStack::mtx_stack_count, 1);
    EXPECT_EQ(_sMatrixStack::getCurrent(), marked(1)) << "push copies the current entry";
    // Changes the pushed copy in place; the pop below shows that entry 0 still holds marked(1).
    _sMatrixStack::getCurrent().pre(marked(2));
    EXPECT_EQ(_sMatrixStack::getCurrent(), marked(3));
    ASSERT_TRUE(_sMatrixStack::pop());
    EXPECT_EQ(_sMatrixStack::mtx_stack_count, 0);
    EXPECT_EQ(_sMatrixStack::getCurrent(), marked(1));
    EXPECT_TRUE(reports.empty());
}

TEST_F(MatrixStackTest, FifteenPushesFitAndTheSixteenthIsRefused)
{
    // Entry 0 stays unit and entries 1 to 15 each get their own number, which fills sixteen
    // entries in all.
    for (int i = 1; i <= 15; ++i) {
        ASSERT_TRUE(_sMatrixStack::push()) << "push " << i;
        _sMatrixStack::setCurrent(marked(float(i)));
    }
    EXPECT_EQ(_sMatrixStack::pCurrentMtxStack, &_sMatrixStack::mtx_table[15]);
    EXPECT_TRUE(reports.empty());

    // The refused push must leave count, pointer and current matrix alone and report exactly once.
    EXPECT_FALSE(_sMatrixStack::push());
    EXPECT_EQ(_sMatrixStack::mtx_stack_count, 15);
    EXPECT_EQ(_sMatrixStack::pCurrentMtxStack, &_sMatrixStack::mtx_table[15]);
    EXPECT_EQ(_sMatrixStack::getCurrent(), marked(15));
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(reports[0].find("ERROR"), std::string::npos) << reports[0];

    // Unwinding checks each number in turn, so an entry overwritten on the way would show up.
    for (int i = 15; i >= 1; --i) {
        EXPECT_EQ(_sMatrixStack::getCurrent(), marked(float(i)));
        ASSERT_TRUE(_sMatrixStack::pop());
    }
    EXPECT_EQ(_sMatrixStack::getCurrent(), _sMatrix44::unit);
}

TEST_F(MatrixStackTest, PopWithoutPushIsRefused)
{
    EXPECT_FALSE(_sMatrixStack::pop());
    EXPECT_EQ(_sMatrixStack::mtx_stack_count, 0);
    EXPECT_EQ(_sMatrixStack::pCurrentMtxStack, &_sMatrixStack::mtx_table[0]);
    EXPECT_EQ(reports.size(), 1u);
}
