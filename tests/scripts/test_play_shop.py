"""scripts/play_shop.sh where no network namespaces can be made: for each of its modes it says why
and ends with 2; an unknown mode ends with 2 and the usage before anything is made."""

import os
import shutil
import subprocess
import tempfile
import unittest

REPOSITORY = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
SCRIPT = os.path.join(REPOSITORY, "scripts", "play_shop.sh")
# The modes and what each says it needs the namespaces for.
MODES = (("online", "an online battle"), ("versus", "an in-shop versus"))
BASH = shutil.which("bash")


class PlayShopWithoutNamespaces(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="play_shop_rights_")
        self.bin = os.path.join(self.folder, "bin")
        os.mkdir(self.bin)
        # Only what the script needs before it makes the shop.
        for tool in ("bash", "dirname", "cat"):
            os.symlink(shutil.which(tool), os.path.join(self.bin, tool))
        self.calls = os.path.join(self.folder, "calls")

    def tearDown(self):
        shutil.rmtree(self.folder)

    def run_script(self, mode):
        # A display is set, so that the script does not start an X server of its own.
        env = {"PATH": self.bin, "DISPLAY": ":9999", "HOME": self.folder}
        return subprocess.run([BASH, SCRIPT, mode], env=env, capture_output=True, text=True,
                              timeout=60)

    def test_a_refused_namespace_ends_with_2_and_its_reason(self):
        with open(os.path.join(self.bin, "ip"), "w") as fake:
            fake.write('#!%s\necho "$*" >> %s\n'
                       'echo "mkdir /run/netns failed: Permission denied" >&2\nexit 1\n'
                       % (BASH, self.calls))
        os.chmod(os.path.join(self.bin, "ip"), 0o755)
        for mode, what in MODES:
            with self.subTest(mode=mode):
                if os.path.exists(self.calls):
                    os.remove(self.calls)
                done = self.run_script(mode)
                self.assertEqual(done.returncode, 2, done.stdout + done.stderr)
                self.assertIn(what + " needs network namespaces", done.stderr)
                self.assertIn("mkdir /run/netns failed: Permission denied", done.stderr)
                with open(self.calls) as calls:
                    lines = calls.read().splitlines()
                # One try, nothing made, nothing else done to the machine's network.
                self.assertEqual(len(lines), 1, lines)
                self.assertTrue(lines[0].startswith("netns add "), lines)

    def test_without_ip_it_ends_with_2_naming_the_tool(self):
        for mode, _ in MODES:
            with self.subTest(mode=mode):
                done = self.run_script(mode)
                self.assertEqual(done.returncode, 2, done.stdout + done.stderr)
                self.assertIn("ip(8) is not installed", done.stderr)

    def test_an_unknown_mode_ends_with_2_and_the_usage(self):
        done = self.run_script("story")
        self.assertEqual(done.returncode, 2, done.stdout + done.stderr)
        self.assertIn("usage: bash scripts/play_shop.sh online|versus", done.stderr)


if __name__ == "__main__":
    unittest.main()
