# Sourced by the test scripts: starts a private virtual X display and a private JACK server on
# the dummy back end, and stops both when the shell exits. Neither reuses a display or a JACK
# server that is already there: tests must never play into a user's real sound ports or draw
# on a user's screen, and must not collide with other runs on the same machine.
#   - Xvfb picks a free display number itself (-displayfd) and DISPLAY names it.
#   - jackd runs under a server name of its own; JACK_DEFAULT_SERVER names it for every client
#     started from this shell, and JACK_NO_START_SERVER keeps clients from starting another.

_sorvane_started_pids=()
_sorvane_service_dir=""

sorvane_stop_services() {
  local pid
  for pid in "${_sorvane_started_pids[@]:-}"; do
    [ -n "$pid" ] || continue
    kill "$pid" 2>/dev/null || true
  done
  for pid in "${_sorvane_started_pids[@]:-}"; do
    [ -n "$pid" ] || continue
    local i
    for i in $(seq 1 50); do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
    kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  _sorvane_started_pids=()
  [ -z "$_sorvane_service_dir" ] || rm -rf "$_sorvane_service_dir"
  _sorvane_service_dir=""
}

_sorvane_service_folder() {
  if [ -z "$_sorvane_service_dir" ]; then
    _sorvane_service_dir=$(mktemp -d "${TMPDIR:-/tmp}/sorvane-services.XXXXXX")
  fi
  echo "$_sorvane_service_dir"
}

# Starts an Xvfb server that writes its display number into the named fifo once it accepts
# connections; the caller reads it with _sorvane_read_display.
_sorvane_spawn_xvfb() {
  local fifo=$1 log=$2
  mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 1920x1080x24 +extension GLX +render -nolisten tcp \
    3>"$fifo" >"$log" 2>&1 &
  _sorvane_started_pids+=("$!")
}

# Reads the number a server wrote; a bounded read keeps a server that never comes up from
# hanging the run.
_sorvane_read_display() {
  local fifo=$1 log=$2 number=""
  read -r -t 30 number <"$fifo" || true
  if [ -z "$number" ]; then
    echo "Xvfb did not start:" >&2
    cat "$log" >&2 || true
    return 1
  fi
  echo "$number"
}

sorvane_start_xvfb() {
  local dir number
  dir=$(_sorvane_service_folder)
  _sorvane_spawn_xvfb "$dir/display" "$dir/xvfb.log"
  number=$(_sorvane_read_display "$dir/display" "$dir/xvfb.log")
  export DISPLAY=":$number"
  unset XAUTHORITY
  if ! xdpyinfo >/dev/null 2>&1; then
    echo "Xvfb on $DISPLAY does not answer" >&2
    return 1
  fi
}

# Starts <count> more displays and writes a CTest resource file that offers them as the
# resource "displays", one test at a time each. Tests that open windows ask for one: the
# keyboard focus and the active application are per display, so two such tests on one
# display would take the focus from each other.
#   sorvane_start_display_pool <count> <resource-file>
sorvane_start_display_pool() {
  local count=$1 file=$2 dir i number entries=""
  dir=$(_sorvane_service_folder)
  for i in $(seq 1 "$count"); do
    _sorvane_spawn_xvfb "$dir/pool-$i" "$dir/pool-$i.log"
  done
  for i in $(seq 1 "$count"); do
    number=$(_sorvane_read_display "$dir/pool-$i" "$dir/pool-$i.log")
    entries+="${entries:+,}{\"id\":\"$number\",\"slots\":1}"
  done
  printf '{"version":{"major":1,"minor":0},"local":[{"displays":[%s]}]}\n' "$entries" >"$file"
}

sorvane_start_jack() {
  local dir name
  dir=$(_sorvane_service_folder)
  name="sorvane-test-$$-$RANDOM$RANDOM"
  export JACK_NO_AUDIO_RESERVATION=1 JACK_NO_START_SERVER=1 JACK_DEFAULT_SERVER="$name"
  jackd --name "$name" --no-realtime -d dummy -r 48000 -p 512 >"$dir/jackd.log" 2>&1 &
  _sorvane_started_pids+=("$!")
  local i
  for i in $(seq 1 300); do
    jack_lsp >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  echo "jackd did not start:" >&2
  cat "$dir/jackd.log" >&2 || true
  return 1
}

trap sorvane_stop_services EXIT
