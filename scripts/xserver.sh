#!/usr/bin/env bash
# Runs a command with a virtual X server of its own (Xvfb, 1600x1200, 24 bits) and exits with the
# command's status; the server ends with it. The drawing tests run on it, many at once.
#
#     bash scripts/xserver.sh COMMAND [ARG...]
#
# What it does differently from xvfb-run, each for a failure seen under parallel CTest:
# - -noreset: an X server resets when its last client leaves, and a client connecting during the
#   reset is dropped ("no X display can be opened"). With processes of a test run starting and
#   ending at all times, the count of clients touches zero often.
# - The display is chosen under a lock every run of this script takes: the first number from 1
#   that no socket file in /tmp/.X11-unix holds. Xvfb's own choice (-displayfd alone) tests only
#   its abstract socket, which each network namespace has apart: a server started inside one (an
#   online test's cabinet) took a number a server outside held, replaced its socket file, and that
#   server's clients in other namespaces reached the wrong one ("Invalid MIT-MAGIC-COOKIE-1 key").
#   -displayfd then says when the server accepts connections, instead of a guess.
# - The server's cookie file is its own (the server takes every cookie in it, whatever display it
#   names); the clients get a file for the display the server took.
set -euo pipefail

[ $# -gt 0 ] || { echo "usage: $0 COMMAND [ARG...]" >&2; exit 2; }
for tool in Xvfb xauth mcookie flock; do
  command -v "$tool" >/dev/null || { echo "xserver: $tool is not installed (scripts/deps.sh)" >&2; exit 2; }
done

dir=$(mktemp -d "${TMPDIR:-/tmp}/xserver.XXXXXX")
server=""
stop() {
  if [ -n "$server" ]; then
    kill "$server" 2>/dev/null || true
    wait "$server" 2>/dev/null || true
  fi
  rm -rf "$dir"
}
trap stop EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

cookie=$(mcookie)
xauth -q -f "$dir/server.auth" add :0 . "$cookie" 2>/dev/null
mkfifo "$dir/display"
# Held from the choice until the server's socket file is there; in /tmp, where every namespace's
# X clients look, and open to every user (one who cannot write it chooses under a lock of its own).
lock=/tmp/.xserver-choice.lock
(umask 000 && : >>"$lock") 2>/dev/null || true
[ -w "$lock" ] || lock="$dir/choice.lock"
exec 8>>"$lock"
flock 8
wanted=1
while [ -e "/tmp/.X11-unix/X$wanted" ] || [ -e "/tmp/.X$wanted-lock" ]; do
  wanted=$((wanted + 1))
done
Xvfb ":$wanted" -displayfd 3 -noreset -nolisten tcp -auth "$dir/server.auth" \
     -screen 0 1600x1200x24 3>"$dir/display" 8>&- >"$dir/server.log" 2>&1 &
server=$!
display=""
# The server writes the number once it listens; a server that fails ends and closes the pipe.
read -r -t 60 display <"$dir/display" || true
exec 8>&-
if ! [[ $display =~ ^[0-9]+$ ]]; then
  echo "xserver: Xvfb did not start on :$wanted; its output:" >&2
  sed 's/^/  /' "$dir/server.log" >&2
  exit 1
fi
xauth -q -f "$dir/client.auth" add ":$display" . "$cookie" 2>/dev/null

status=0
DISPLAY=":$display" XAUTHORITY="$dir/client.auth" "$@" || status=$?
exit $status
