#!/bin/sh
# The online road for a game run in a network namespace of its own whose eth0 is on a shop's
# bridge (tests/net/ShopNamespace.h), the box host elsewhere on it. Two modes:
#
#     online_road.sh data DIR GAMEDBGEN LAYOUTGEN SCENEGEN OLFGEN FONTGEN
#         writes the small game data set into DIR/data (the databases, the layouts, the loading
#         pictures, the outline fonts, the bitmap font);
#     online_road.sh run DIR TORVANE NETFAKES KESHDAEMON KEY ADDRESS PLAY_SCRIPT [EXTRA_INI]
#         in DIR (holding data/): a fresh server key file, the database server (that key file,
#         port 10100) and the match server (that key file) on loopback, each with its alive port
#         (every server set of the settings names them, whichever set the database server's
#         configuration picks), and keshdaemon on mailbox key KEY; the shop's record server runs
#         beside the box host, at its address on the same port (tests/app/main/OnlineRoad.h
#         starts it, writing DIR/recordserver.out); then the game on a stepped clock
#         with a virtual X server of its own, its host network answers those of shop address
#         ADDRESS (router and name server at host 254, which the settings also name as both
#         routers), the network service available, the card unit through the daemon, the play
#         script PLAY_SCRIPT, whose card steps reach the daemon. EXTRA_INI is appended to the
#         settings file. The database server answers from DIR/db-replies (netfakes' --replies:
#         scripted tables, none when the folder is empty). The game's output goes
#         to standard output, each server's to DIR/<name>.out (its last lines follow the game's,
#         marked "[<name>] "); the last line is
#         "online_road status N", the game's exit status. The servers and the daemon end with it.
#
# The fakes of this script listen on 127.0.0.1 only, so they share the game's namespace.
#
# For one of two cabinets of a shop (tests/app/main/play_online/OnlinePair.h,
# scripts/play_online.sh), the environment changes a run: ONLINE_ROAD_SERVERS names a file whose lines "db ADDRESS PORT", "match ADDRESS TCP SEND
# RECV" and "keys FILE" give the database and match servers that run elsewhere (this script then
# starts neither); ONLINE_ROAD_SEAT is the cabinet's seat (else STANDALONE); ONLINE_ROAD_PACE=real
# runs the game on the host clock, as a shop's cabinets run, without the stepped frame clock;
# ONLINE_ROAD_DISPLAY=shared draws on the X server of DISPLAY instead of one of its own;
# ONLINE_ROAD_OPERATOR names a play script the game runs first in its test mode (-t, on the
# stepped clock), as the operator sets the cabinet up: the backup record it writes
# (state/eeprom.bin) holds the online win limit and the seat, which win over the settings file.
# Its lines "online_road operator online win limit N" (the record's list: 1 or 3) and
# "online_road operator in-shop win limit N seat S" (1, 3, 5 or 0 for none; the seat's item)
# follow.
# ONLINE_ROAD_CARD_FIFO names the control FIFO of a card unit daemon that its caller runs on
# mailbox key KEY (tests/app/main/OnlineRoad.h, through tests/player/KeshDaemonProcess.h): this
# script then starts none and gives the game that FIFO for the script's card steps.
set -u

if [ "${1:-}" = data ]; then
  [ $# -eq 7 ] || { echo "usage: $0 data DIR GAMEDBGEN LAYOUTGEN SCENEGEN OLFGEN FONTGEN" >&2; exit 2; }
  here=$(cd "$(dirname "$0")" && pwd)
  top=$(cd "$here/../../.." && pwd)
  cd "$2" || exit 1
  "$3" --small data > gen.log 2>&1 \
    && "$4" --game data >> gen.log 2>&1 \
    && "$5" --loading data >> gen.log 2>&1 \
    && "$6" --game data >> gen.log 2>&1 \
    && mkdir -p data/TEST \
    && python3 "$top/tools/fontgen/pcf2glyphs.py" /usr/share/fonts/X11/misc/12x24.pcf.gz 20 7E > listing.txt \
    && "$7" listing.txt data/TEST/size22_font.sfz >> gen.log 2>&1 \
    && "$7" --vertical listing.txt data/TEST/size22_font_v.sfz >> gen.log 2>&1 \
    || { cat gen.log; echo "online_road: the data set was not written" >&2; exit 1; }
  exit 0
fi

[ "${1:-}" = run ] && [ $# -ge 8 ] && [ $# -le 9 ] \
  || { echo "usage: $0 run DIR TORVANE NETFAKES KESHDAEMON KEY ADDRESS PLAY_SCRIPT [EXTRA_INI]" >&2; exit 2; }
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../../.." && pwd)
dir=$2 torvane=$3 netfakes=$4 keshdaemon=$5 key=$6 address=$7 play=$8 extra=${9:-}
# The game reads its shader programs from NUVO_DIR (the working folder holds only data/), as
# scripts/run.sh sets it.
export NUVO_DIR="${NUVO_DIR:-$top/engine}"
cd "$dir" || exit 1
router=${address%.*}.254
network=${address%.*}.0/24

pids=""
stop() {
  for p in $pids; do
    kill "$p" 2> /dev/null
    wait "$p" 2> /dev/null
  done
}
trap stop EXIT
trap 'exit 143' TERM

# The first line of a started server's output that matches PATTERN, within 10 s.
first_line() {
  for i in $(seq 200); do
    line=$(grep -m 1 "$2" "$1" 2> /dev/null) && { echo "$line"; return 0; }
    sleep 0.05
  done
  return 1
}

mkdir -p db-requests db-replies record-requests card
# The database server takes only a cabinet of the serial the settings name.
serial=ONLN-000001
servers=${ONLINE_ROAD_SERVERS:-}
db_host=127.0.0.1 match_host=127.0.0.1 keys=$dir/server.keys
if [ -z "$servers" ]; then
"$netfakes" keygen server.keys > keygen.out 2>&1 || { cat keygen.out; echo "online_road: no key file" >&2; exit 1; }
# The port the game also asks the record server on, at the box's address (OnlineRoad.h).
"$netfakes" dbserver --keys server.keys --serial "$serial" --requests db-requests \
  --replies db-replies --port 10100 --alive > dbserver.out 2>&1 &
pids="$pids $!"
"$netfakes" matchserver --keys server.keys --alive > matchserver.out 2>&1 &
pids="$pids $!"
else
  # The servers of the shop's two cabinets, started in the box's namespace.
  db_line=$(grep -m 1 '^db ' "$servers") && match_line=$(grep -m 1 '^match ' "$servers") \
    && keys_line=$(grep -m 1 '^keys ' "$servers") \
    || { echo "online_road: $servers does not name the servers" >&2; exit 1; }
  set -- $db_line
  db_host=$2
  echo "port $3" > dbserver.out
  # The shop's record server answers at the box on the same port.
  echo "port $3" > recordserver.out
  set -- $match_line
  match_host=$2
  echo "ports $3 $4 $5" > matchserver.out
  keys=${keys_line#keys }
fi
# The daemon's control lines (a card put in the slot: "insert NAME" of a file in DIR/card) come
# from the play script's card steps through a FIFO this shell holds open for reading and writing,
# so that neither side waits for the other.
card_fifo=${ONLINE_ROAD_CARD_FIFO:-}
if [ -z "$card_fifo" ]; then
  card_fifo=$dir/card.fifo
  rm -f card.fifo
  mkfifo card.fifo || { echo "online_road: no card FIFO" >&2; exit 1; }
  exec 3<> card.fifo
  "$keshdaemon" --folder card --key "$key" <&3 > keshdaemon.out 2>&1 &
  pids="$pids $!"
fi

db=$(first_line dbserver.out '^port ') && record=$(first_line recordserver.out '^port ') \
  && match=$(first_line matchserver.out '^ports ') \
  && { [ -n "${ONLINE_ROAD_CARD_FIFO:-}" ] || first_line keshdaemon.out '^ready' > /dev/null; } \
  || { tail -n 5 ./*.out; echo "online_road: a server did not start" >&2; exit 1; }
db=${db#port } record=${record#port }
set -- $match
match_tcp=$2 match_send=$3 match_recv=$4
echo "online_road servers db $db record $record match $match_tcp"
# From the game's namespace, the record server's alive port at the box echoes a probe.
box=${address%.*}.1
python3 - "$box" "$((record + 1))" <<'PY' && echo "online_road record server answers at $box"
import socket, sys
s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
s.settimeout(2.0)
probe = bytes(range(32))
s.sendto(probe, (sys.argv[1], int(sys.argv[2])))
sys.exit(0 if s.recvfrom(64)[0] == probe else 1)
PY

cat > torvane.ini <<INI
[ Graphics ]
Width = 800
Height = 600

[ DebugSetting ]
SYNCMODE = 0
$([ "${ONLINE_ROAD_PACE:-}" = real ] || echo "FRAME_STEP_MS = 16")

[ Device ]
SERIAL_ID = $serial
CARD_USE_FILE = 0
CARD_UNIT_KEY = $key
OSINFO_SHOP_ADDRESS = $address
PLAY_SCRIPT = $play
CARD_CONTROL_FIFO = $card_fifo

[ NetService ]
AVAILABLE = 1

[ Network ]
STORE_USE_SERVERMONITOR = 1
STORE_NETWORK = $network
STORE_ROUTER_HOST = $router
BROADBAND_ROUTER_HOST = $router
SERVER_KEY_FILE = $keys
$(for n in 0 1 2 3 4 5; do echo "USERDB_SERVER_ADDR_$n = $db_host"; done)
USERDB_SERVER_PORT_TCP = $db
$(for n in 0 1 2 3 4 5; do echo "MATCH_SERVER_ADDR_$n = $match_host"; done)
MATCH_SERVER_PORT_TCP = $match_tcp
MATCH_SERVER_PORT_UDP_SEND = $match_send
MATCH_SERVER_PORT_UDP_RECV = $match_recv

[ Assignments ]
SEAT_NUMBER = ${ONLINE_ROAD_SEAT:-STANDALONE}
INI
[ -n "$extra" ] && cat "$extra" >> torvane.ini

# The game in one of its X servers: the shared one or its own.
game() {
  if [ "${ONLINE_ROAD_DISPLAY:-}" = shared ]; then
    "$torvane" "$@" 2>&1 3>&-
  else
    bash "$top/scripts/xserver.sh" "$torvane" "$@" 2>&1 3>&-
  fi
}

operator=${ONLINE_ROAD_OPERATOR:-}
if [ -n "$operator" ]; then
  sed -e "s|^PLAY_SCRIPT = .*|PLAY_SCRIPT = $operator|" -e '/^FRAME_STEP_MS = /d' \
    -e 's|^SYNCMODE = 0$|SYNCMODE = 0\nFRAME_STEP_MS = 16|' torvane.ini > operator.ini
  game -t -i "$dir/operator.ini" > operator.out
  operator_status=$?
  # Byte 39 of the record, the online win limit's item (0 one win, 1 three): the file's first
  # copy of the record follows its CRC word.
  limit=$(od -An -tu1 -j43 -N1 state/eeprom.bin 2> /dev/null | tr -d ' ')
  case "$limit" in
    0) echo "online_road operator online win limit 1" ;;
    1) echo "online_road operator online win limit 3" ;;
    *) tail -n 20 operator.out
       echo "online_road: the operator's set-up (status $operator_status) wrote no record" >&2
       echo "online_road status operator"
       exit 0 ;;
  esac
  # Bytes 38 and 35, the in-shop win limit's item (1, 3, 5 wins, none) and the seat (0 single,
  # then A1, A2, B1, ...).
  store=$(od -An -tu1 -j42 -N1 state/eeprom.bin | tr -d ' ')
  seat=$(od -An -tu1 -j39 -N1 state/eeprom.bin | tr -d ' ')
  case "$store" in
    0) store=1 ;; 1) store=3 ;; 2) store=5 ;; 3) store=0 ;;
  esac
  echo "online_road operator in-shop win limit $store seat $seat"
fi

status=0
game -i "$dir/torvane.ini" || status=$?
# The servers' last words, for a run that went wrong.
for f in dbserver recordserver matchserver keshdaemon; do
  [ "$f" = keshdaemon ] && [ -n "${ONLINE_ROAD_CARD_FIFO:-}" ] && continue
  tail -n 20 "$f.out" | sed "s/^/[$f] /"
done
echo "online_road status $status"
exit 0
