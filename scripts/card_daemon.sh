# Sourced by scripts/run.sh: the card unit daemon's stand-in started in the background of the
# calling shell, on a mailbox key that no other daemon on the machine serves.
#
#   start_card_daemon DAEMON FOLDER LOG [KEY [TRIES]]
#
# starts DAEMON --folder FOLDER (standard input the caller's, output into LOG) on KEY, or on the
# daemon's own default key when KEY is empty. A key another daemon holds is refused (the daemon
# ends with status 1 after two seconds); then KEY + 1 is tried, up to TRIES keys (8) in all. The
# default key is tried once. On success card_daemon_pid and card_daemon_key are set (the key empty
# for the default); status 1 when no daemon came up, LOG saying why.
#
#   stop_card_daemon
#
# stops the daemon that start_card_daemon started, if any.

card_daemon_pid=""
card_daemon_key=""

stop_card_daemon() {
  [ -n "$card_daemon_pid" ] || return 0
  kill "$card_daemon_pid" 2> /dev/null || true
  wait "$card_daemon_pid" 2> /dev/null || true
  card_daemon_pid=""
}

# One daemon on the key given (empty: the default): status 0 once it says "ready".
start_card_daemon_once() {
  local daemon=$1 folder=$2 log=$3 key=$4
  local key_args=()
  [ -n "$key" ] && key_args=(--key "$key")
  # Standard input named: a shell without job control gives a background command /dev/null
  # instead, and the control lines (a card inserted, taken) would never arrive.
  "$daemon" --folder "$folder" "${key_args[@]}" <&0 > "$log" 2>&1 &
  card_daemon_pid=$!
  # Ten seconds: a held key is refused after two.
  for _ in $(seq 100); do
    grep -qx ready "$log" 2> /dev/null && return 0
    kill -0 "$card_daemon_pid" 2> /dev/null || break
    sleep 0.1
  done
  stop_card_daemon
  return 1
}

start_card_daemon() {
  local daemon=$1 folder=$2 log=$3 key=${4:-} tries=${5:-8}
  card_daemon_key=""
  if [ -z "$key" ]; then
    start_card_daemon_once "$daemon" "$folder" "$log" ""
    return
  fi
  local attempt
  for attempt in $(seq "$tries"); do
    if start_card_daemon_once "$daemon" "$folder" "$log" "$key"; then
      card_daemon_key=$key
      return 0
    fi
    # Only a key held elsewhere is worth another try.
    grep -q "another daemon serves key" "$log" 2> /dev/null || return 1
    key=$((key + 1))
  done
  return 1
}
