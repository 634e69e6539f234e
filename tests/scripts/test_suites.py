"""cmake/TestSuites.cmake and the verdict of tests/TestMain.h, through CTest, on the sample
program of tests/scripts/suites (its suites are named after the outcome they must have).

    python3 tests/scripts/test_suites.py SAMPLE_PROGRAM [unittest arguments]

Each case lays out a test folder whose CTestTestfile.cmake is what rc_test generates for a
program, runs ctest there and reads its JUnit report.
"""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest
import xml.etree.ElementTree as ElementTree

REPOSITORY = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
DISCOVERY = os.path.join(REPOSITORY, "cmake", "TestSuites.cmake")
SAMPLE = None  # the sample program, from the command line

# Every suite of the sample and the CTest outcome its run must have.
EXPECTED = {
    "Plain": "passed",
    "Split": "passed",
    "Odd/Param": "passed",
    "Typed/0": "passed",
    "Typed/1": "passed",
    "Crash": "failed",
    "Fails": "failed",
    "AllSkip": "skipped",
    "SomeSkip": "passed",
    "UnnamedSkip": "failed",
    "DISABLED_Off": "disabled",
    "Partly": "passed",
}

LACKING = "no frobnicator on this machine"


class Run:
    """One ctest run: outcome and output per test name."""

    def __init__(self, folder, env):
        report = os.path.join(folder, "report.xml")
        self.process = subprocess.run(
            ["ctest", "-j", "4", "--output-junit", report, "--timeout", "120"],
            cwd=folder, env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
            timeout=300)
        self.outcomes = {}
        self.outputs = {}
        for case in ElementTree.parse(report).getroot().iter("testcase"):
            name = case.get("name")
            status = case.get("status")
            if status == "run":
                outcome = "passed"
            elif status == "fail":
                outcome = "failed"
            elif status == "notrun" and case.find("skipped") is not None:
                outcome = "disabled" if "Disabled" in case.find("skipped").get("message", "") \
                    else "skipped"
            else:
                outcome = status
            self.outcomes[name] = outcome
            out = case.find("system-out")
            self.outputs[name] = out.text if out is not None and out.text else ""


class SuiteTestsTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="suite_tests_")
        self.addCleanup(shutil.rmtree, self.folder)
        self.list_file = os.path.join(self.folder, "sample_suites.txt")
        with open(os.path.join(self.folder, "CTestTestfile.cmake"), "w") as f:
            f.write("include([==[%s]==])\n" % DISCOVERY)
            f.write("rc_suite_tests(sample [==[%s]==] [==[%s]==] [==[%s]==] [==[sample]==] 60)\n"
                    % (SAMPLE, self.list_file, self.folder))
        self.env = dict(os.environ)
        for name in ("SUITE_SAMPLE_SETUP_FAILS", "SUITE_SAMPLE_START_FAILS"):
            self.env.pop(name, None)

    def run_ctest(self, **env):
        return Run(self.folder, {**self.env, **env})

    def test_each_suite_is_one_test_with_its_outcome(self):
        run = self.run_ctest()
        self.assertEqual(run.outcomes, EXPECTED, run.process.stdout)
        with open(self.list_file) as f:
            listed = dict(line.split() for line in f)
        # Cases of a suite in two files, parameterised cases and a DISABLED_ case.
        self.assertEqual(listed["Split"], "2")
        self.assertEqual(listed["Odd/Param"], "3")
        self.assertEqual(listed["Partly"], "1")
        self.assertEqual(listed["DISABLED_Off"], "0")

    def test_the_output_of_a_failed_suite_names_its_failing_case(self):
        run = self.run_ctest()
        self.assertIn("[  FAILED  ] Fails.DoesNot", run.outputs["Fails"])
        self.assertNotIn("[  FAILED  ] Fails.Passes", run.outputs["Fails"])
        # A crash ends the output at the case that crashed.
        self.assertIn("[ RUN      ] Crash.Aborts", run.outputs["Crash"])
        self.assertIn("UnnamedSkip.Skips skipped without saying what the machine lacks",
                      run.outputs["UnnamedSkip"])

    def test_a_skip_inside_a_passing_suite_prints_its_reason(self):
        run = self.run_ctest()
        self.assertIn("skipped case SomeSkip.Skips: " + LACKING, run.outputs["SomeSkip"])
        self.assertIn("skipped case AllSkip.First: " + LACKING, run.outputs["AllSkip"])

    def test_a_failed_shared_set_up_fails_every_test_instead_of_skipping_it(self):
        run = self.run_ctest(SUITE_SAMPLE_SETUP_FAILS="1")
        for name, outcome in run.outcomes.items():
            if EXPECTED[name] != "disabled":
                self.assertEqual(outcome, "failed", name)
        self.assertIn("the sample's set-up failed", run.outputs["Plain"])
        self.assertIn("this test did not run", run.outputs["Plain"])

    def test_a_case_count_other_than_the_listed_one_fails_the_suite(self):
        self.run_ctest()
        # A list newer than the program that does not match it: one case more in Plain, and a
        # suite the program no longer has (its filter matches nothing).
        with open(self.list_file) as f:
            lines = f.read().replace("Plain 2\n", "Plain 3\n")
        with open(self.list_file, "w") as f:
            f.write(lines + "Gone 1\n")
        run = self.run_ctest()
        self.assertEqual(run.outcomes["Plain"], "failed")
        self.assertIn("2 cases matched the filter where the discovery found 3",
                      run.outputs["Plain"])
        self.assertEqual(run.outcomes["Gone"], "failed")
        self.assertIn("0 cases matched the filter", run.outputs["Gone"])

    def test_a_program_that_cannot_list_its_cases_is_one_failing_test(self):
        run = self.run_ctest(SUITE_SAMPLE_START_FAILS="1")
        self.assertEqual(run.outcomes, {"sample.list_tests": "failed"})
        self.assertIn("--gtest_list_tests ended with status", run.outputs["sample.list_tests"])
        # The failure is not kept: once the program lists again, its suites are back.
        run = self.run_ctest()
        self.assertEqual(run.outcomes, EXPECTED)


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    SAMPLE = os.path.abspath(sys.argv.pop(1))
    unittest.main()
