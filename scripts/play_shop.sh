#!/usr/bin/env bash
# A game of two cabinets in one shop, for `bash scripts/run.sh play online` and `play versus`
# (which have built the programs and written ./data), as `scripts/play_shop.sh MODE`: a network
# namespace for the shop's box with its bridge, the box host at 10.77.0.1 with the shop's record
# server, and at 10.77.0.9 the database and match servers with their alive ports; a namespace
# each for cabinet A (10.77.0.2) and cabinet B (10.77.0.3), each on the online road of
# tests/app/main/online_road.sh: its own keshdaemon on a mailbox key of its own, its card folder
# with a new player's card as play.crd, its play script (scripts/play/MODE-a.play, -b.play) and
# its card FIFO, at real pace on the host clock, after the operator's set-up in the test mode.
#   online: seats A1 and B1 of two pairs, an online battle through the match server; cabinet B's
#     card starts at 9 avatar points; the operator (scripts/play/operator-online.play) sets the
#     online win limit to one win.
#   versus: seats A1 and A2 of one pair, an in-shop versus through the match server that seat
#     A1's game runs; the operators (scripts/play/operator-versus-a.play, -b.play) set the seats
#     and the in-shop win limit to one win.
# Both draw on one virtual X server (its socket file reaches every namespace). Each cabinet's
# screenshots, folder and output go below build/release/play/MODE/; the cards are printed before
# and after. Status 0 when both games ended with 0, 2 when no namespaces can be made here (the
# reason on standard error).
set -euo pipefail
cd "$(dirname "$0")/.."
top=$PWD
release=$top/build/release
mode=${1:-}
case "$mode" in
  online) what="an online battle" seats=(A1 B1) points=(0 9) ;;
  versus) what="an in-shop versus" seats=(A1 A2) points=(0 0) ;;
  *) echo "usage: bash scripts/play_shop.sh online|versus" >&2; exit 2 ;;
esac
out=$release/play/$mode
netfakes=$release/tools/netfakes/netfakes
cardinfo=$release/tools/cardinfo/cardinfo

if [ -z "${DISPLAY:-}" ]; then
  exec bash scripts/xserver.sh bash "$0" "$@"
fi

command -v ip > /dev/null || { echo "play_shop: ip(8) is not installed (scripts/deps.sh)" >&2; exit 2; }
tag=$$
box=rcbox$tag cab_a=rca$tag cab_b=rcb$tag
if ! why=$(ip netns add "$box" 2>&1); then
  echo "play_shop: $what needs network namespaces, and this user may not make" \
       "them: $why" >&2
  exit 2
fi
pids=""
cleanup() {
  for p in $pids; do
    kill "$p" 2> /dev/null || true
  done
  for p in $pids; do
    wait "$p" 2> /dev/null || true
  done
  # Whatever still runs in the namespaces (servers, daemons) ends with them.
  for ns in "$cab_a" "$cab_b" "$box"; do
    for p in $(ip netns pids "$ns" 2> /dev/null); do
      kill "$p" 2> /dev/null || true
    done
  done
  sleep 0.5
  for ns in "$cab_a" "$cab_b" "$box"; do
    for p in $(ip netns pids "$ns" 2> /dev/null); do
      kill -9 "$p" 2> /dev/null || true
    done
    ip netns del "$ns" 2> /dev/null || true
  done
}
trap cleanup EXIT

# The shop: the bridge in the box's namespace, a cabinet's eth0 joined to it.
in_ns() { local ns=$1; shift; ip netns exec "$ns" "$@"; }
ip netns add "$cab_a"
ip netns add "$cab_b"
in_ns "$box" sh -c 'ip link set lo up && ip link add br0 type bridge && ip link set br0 up &&
  ip addr add 10.77.0.1/24 broadcast 10.77.0.255 dev br0 && ip addr add 10.77.0.9/24 dev br0'
join() {
  local ns=$1 host=$2 name=$3
  ip link add "v$name$tag" type veth peer name "p$name$tag"
  ip link set "v$name$tag" netns "$ns"
  ip link set "p$name$tag" netns "$box"
  in_ns "$box" sh -c "ip link set p$name$tag master br0 && ip link set p$name$tag up"
  in_ns "$ns" sh -c "ip link set v$name$tag name eth0 && ip addr add 10.77.0.$host/24 broadcast \
10.77.0.255 dev eth0 && ip link set eth0 up && ip link set lo up"
}
join "$cab_a" 2 a
join "$cab_b" 3 b

rm -rf "$out"
mkdir -p "$out/servers"
servers=$out/servers
# The box's namespace: the server key file, the record server at the box's address on the
# database port, the database and match servers on the second address, then the box host.
"$netfakes" keygen "$servers/server.keys" > "$servers/keygen.out" 2>&1
mkdir -p "$servers/record-requests" "$servers/db-requests"
in_ns "$box" "$netfakes" recordserver --bind 10.77.0.1 --port 10100 \
  --requests "$servers/record-requests" --alive > "$servers/recordserver.out" 2>&1 &
pids="$pids $!"
in_ns "$box" "$netfakes" dbserver --keys "$servers/server.keys" --serial ONLN-000001 \
  --requests "$servers/db-requests" --bind 10.77.0.9 --port 10100 --alive \
  > "$servers/dbserver.out" 2>&1 &
pids="$pids $!"
in_ns "$box" "$netfakes" matchserver --keys "$servers/server.keys" --bind 10.77.0.9 --alive \
  > "$servers/matchserver.out" 2>&1 &
pids="$pids $!"
in_ns "$box" "$netfakes" boxhost --bind 10.77.0.1 > "$servers/boxhost.out" 2>&1 &
pids="$pids $!"
for _ in $(seq 200); do
  grep -q '^ports ' "$servers/matchserver.out" 2> /dev/null \
    && grep -q '^port ' "$servers/dbserver.out" 2> /dev/null \
    && grep -q 'boxhost ready' "$servers/boxhost.out" 2> /dev/null && break
  sleep 0.05
done
grep -q '^ports ' "$servers/matchserver.out" && grep -q '^port ' "$servers/dbserver.out" \
  || { tail -n 5 "$servers"/*.out >&2; echo "play_shop: a server did not start" >&2; exit 1; }
{
  echo "db 10.77.0.9 $(sed -n 's/^port //p' "$servers/dbserver.out")"
  echo "match 10.77.0.9 $(sed -n 's/^ports //p' "$servers/matchserver.out")"
  echo "keys $servers/server.keys"
} > "$servers/servers.txt"

# A cabinet's folder: the data, its card, its script with the shots in $out.
cabinet() {
  local name=$1 points=$2
  mkdir -p "$out/$name/card"
  ln -s "$top/data" "$out/$name/data"
  "$cardinfo" --new "$out/$name/card/play.crd" --avatar-points "$points" > /dev/null
  echo "cabinet ${name^^}'s card before the run:"
  "$cardinfo" "$out/$name/card/play.crd"
  sed "s|^shot build/release/play/$mode/|shot $out/|" "scripts/play/$mode-$name.play" \
    > "$out/$name/$mode.play"
}
cabinet a "${points[0]}"
cabinet b "${points[1]}"

run_cabinet() {
  local ns=$1 name=$2 seat=$3 host=$4 key=$5
  local operator=$top/scripts/play/operator-$mode.play
  [ -f "$operator" ] || operator=$top/scripts/play/operator-$mode-$name.play
  in_ns "$ns" env ONLINE_ROAD_SERVERS="$servers/servers.txt" ONLINE_ROAD_SEAT="$seat" \
    ONLINE_ROAD_PACE=real ONLINE_ROAD_DISPLAY=shared ONLINE_ROAD_OPERATOR="$operator" \
    sh tests/app/main/online_road.sh run "$out/$name" "$release/app/main/torvane" "$netfakes" \
    "$release/platform/cardunit/keshdaemon" "$key" "10.77.0.$host" "$out/$name/$mode.play" \
    > "$out/$name.log" 2>&1
}
key=$((0x4D000000 | (tag & 0xFFFF) << 8))
run_cabinet "$cab_a" a "${seats[0]}" 2 "$key" &
game_a=$!
run_cabinet "$cab_b" b "${seats[1]}" 3 "$((key + 1))" &
game_b=$!
echo "two cabinets play (about five minutes at real pace); their output: $out/a.log, $out/b.log"
wait "$game_a" || true
wait "$game_b" || true

status=0
for name in a b; do
  line=$(grep -m 1 '^online_road status ' "$out/$name.log" || echo "online_road status none")
  echo "cabinet ${name^^}: ${line#online_road }"
  [ "$line" = "online_road status 0" ] || status=1
  echo "cabinet ${name^^}'s card after the run:"
  "$cardinfo" "$out/$name/card/play.crd" || true
done
echo "screenshots: $out/"
exit "$status"
