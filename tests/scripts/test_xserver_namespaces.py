"""scripts/xserver.sh beside a run of it inside a network namespace of its own, as the online
tests' cabinets start theirs: the two take different displays and the first server keeps its
socket file. Xvfb's own choice of display looks only at its abstract socket, which each network
namespace has apart; the second server took the first one's number and replaced its socket file."""

import os
import shutil
import subprocess
import unittest

REPOSITORY = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
SCRIPT = os.path.join(REPOSITORY, "scripts", "xserver.sh")
BASH = shutil.which("bash")
# Prints the display and its socket file's inode, then waits for a line on its input.
SHOW = 'echo "$DISPLAY $(stat -c %i /tmp/.X11-unix/X${DISPLAY#:})"; read -r _'


def namespaces_usable():
    unshare = shutil.which("unshare")
    return unshare is not None and subprocess.run(
        [unshare, "-n", "true"], capture_output=True).returncode == 0


class XServerInANamespace(unittest.TestCase):
    def start(self, prefix):
        process = subprocess.Popen(prefix + [BASH, SCRIPT, BASH, "-c", SHOW],
                                   stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        self.processes.append(process)
        display, inode = process.stdout.readline().split()
        return display, inode

    def setUp(self):
        self.processes = []

    def tearDown(self):
        for process in self.processes:
            process.communicate("\n", timeout=60)

    @unittest.skipUnless(namespaces_usable(), "no network namespace can be made here")
    def test_a_server_in_a_namespace_takes_another_display(self):
        outside, inode = self.start([])
        inside, _ = self.start([shutil.which("unshare"), "-n"])
        self.assertNotEqual(inside, outside)
        self.assertEqual(os.stat("/tmp/.X11-unix/X" + outside[1:]).st_ino, int(inode),
                         "the first server's socket file is its own still")
        # And back outside once more: a third number.
        third, _ = self.start([])
        self.assertNotIn(third, (outside, inside))


if __name__ == "__main__":
    unittest.main()
