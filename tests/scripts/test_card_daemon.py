"""scripts/card_daemon.sh with the card unit daemon given as the first argument: a free key, a key
another daemon holds, every key tried held, and a daemon that fails for another reason."""

import os
import subprocess
import sys
import tempfile
import time
import unittest

REPOSITORY = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
SCRIPT = os.path.join(REPOSITORY, "scripts", "card_daemon.sh")
DAEMON = None

# Starts the daemon, prints what the script set, waits for a line, stops it and prints again.
DRIVER = """
source "$1"
shift
start_card_daemon "$@" < /dev/null
echo "status=$? pid=$card_daemon_pid key=$card_daemon_key"
read -r _
pid=$card_daemon_pid
stop_card_daemon
if [ -n "$pid" ] && kill -0 "$pid" 2> /dev/null; then echo alive; else echo gone; fi
"""


def test_key(offset):
    """Keys of this test process alone: tests of other checkouts run at the same time."""
    return 0x53000000 | ((os.getpid() & 0xFFFF) << 8) | offset


def segment_keys():
    """The keys of the machine's shared memory segments."""
    with open("/proc/sysvipc/shm") as table:
        next(table)
        return {int(line.split()[0]) for line in table if line.strip()}


class Run:
    """One start through the script, in a bash of its own."""

    def __init__(self, daemon, folder, log, key, tries=None):
        self.log = log
        extra = [] if tries is None else [str(tries)]
        self.shell = subprocess.Popen(
            ["bash", "-c", DRIVER, "driver", SCRIPT, daemon, folder, log, str(key)] + extra,
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        fields = dict(f.split("=", 1) for f in self.shell.stdout.readline().split())
        self.status = int(fields["status"])
        self.pid = int(fields["pid"]) if fields["pid"] else None
        self.key = int(fields["key"]) if fields["key"] else None

    def stop(self):
        out, _ = self.shell.communicate("\n", timeout=30)
        return out.strip()

    def log_text(self):
        with open(self.log) as f:
            return f.read()


class CardDaemonTest(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.TemporaryDirectory()
        self.folder = os.path.join(self.work.name, "cards")
        os.mkdir(self.folder)
        self.holders = []

    def tearDown(self):
        for holder in self.holders:
            holder.terminate()
            holder.wait(timeout=30)
            holder.stdout.close()
        self.work.cleanup()

    def hold(self, key):
        """A daemon of its own on key, up once it says "ready"."""
        holder = subprocess.Popen([DAEMON, "--folder", self.folder, "--key", str(key)],
                                  stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, text=True)
        self.holders.append(holder)
        self.assertEqual(holder.stdout.readline().strip(), "ready")
        return holder

    def path(self, name):
        return os.path.join(self.work.name, name)

    def test_a_free_key_is_served(self):
        key = test_key(0)
        run = Run(DAEMON, self.folder, self.path("daemon.log"), key)
        self.assertEqual((run.status, run.key), (0, key))
        self.assertIsNotNone(run.pid)
        self.assertIn(key, segment_keys())
        self.assertEqual(run.log_text(), "ready\n")
        self.assertEqual(run.stop(), "gone")
        # The daemon removes its mailbox when it stops.
        deadline = time.monotonic() + 10
        while key in segment_keys() and time.monotonic() < deadline:
            time.sleep(0.05)
        self.assertNotIn(key, segment_keys())

    def test_a_held_key_moves_to_the_next(self):
        key = test_key(16)
        holder = self.hold(key)
        run = Run(DAEMON, self.folder, self.path("daemon.log"), key)
        self.assertEqual((run.status, run.key), (0, key + 1))
        self.assertTrue({key, key + 1} <= segment_keys())
        self.assertEqual(run.log_text(), "ready\n")
        self.assertEqual(run.stop(), "gone")
        # The other run's daemon is left alone.
        self.assertIsNone(holder.poll())

    def test_every_key_held_fails(self):
        key = test_key(32)
        self.hold(key)
        self.hold(key + 1)
        run = Run(DAEMON, self.folder, self.path("daemon.log"), key, 2)
        self.assertEqual((run.status, run.pid, run.key), (1, None, None))
        self.assertIn("another daemon serves key %d" % (key + 1), run.log_text())
        self.assertEqual(run.stop(), "gone")

    def test_other_failures_are_not_retried(self):
        # A stand-in that counts its starts and ends as a bad command line does.
        counter = self.path("starts")
        fake = self.path("fake_daemon")
        with open(fake, "w") as f:
            f.write("#!/bin/sh\necho x >> %s\necho 'usage: keshdaemon' >&2\nexit 2\n" % counter)
        os.chmod(fake, 0o755)
        run = Run(fake, self.folder, self.path("daemon.log"), test_key(48))
        self.assertEqual((run.status, run.pid), (1, None))
        self.assertEqual(run.stop(), "gone")
        with open(counter) as f:
            self.assertEqual(f.read(), "x\n")
        self.assertIn("usage", run.log_text())

    def test_the_default_key_is_tried_once(self):
        # Without a key the stand-in gets no --key and is not started again.
        counter = self.path("starts")
        fake = self.path("fake_daemon")
        with open(fake, "w") as f:
            f.write("#!/bin/sh\necho \"$*\" >> %s\n"
                    "echo 'keshdaemon: another daemon serves key 1330' >&2\nexit 1\n" % counter)
        os.chmod(fake, 0o755)
        run = Run(fake, self.folder, self.path("daemon.log"), "")
        self.assertEqual((run.status, run.pid, run.key), (1, None, None))
        self.assertEqual(run.stop(), "gone")
        with open(counter) as f:
            self.assertEqual(f.read(), "--folder %s\n" % self.folder)


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    DAEMON = os.path.abspath(sys.argv.pop(1))
    unittest.main()
