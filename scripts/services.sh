# Sourced by the test scripts: starts a virtual X display and a JACK server on the dummy
# back end when none is reachable, and stops what it started when the shell exits.

_sorvane_started_pids=()

sorvane_stop_services() {
  for pid in "${_sorvane_started_pids[@]:-}"; do
    [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
  done
}

sorvane_start_xvfb() {
  if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
    return 0
  fi
  local n
  for n in $(seq 90 140); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
    Xvfb ":$n" -screen 0 1920x1080x24 +extension GLX +render -nolisten tcp >/dev/null 2>&1 &
    _sorvane_started_pids+=("$!")
    export DISPLAY=":$n"
    local i
    for i in $(seq 1 100); do
      xdpyinfo >/dev/null 2>&1 && return 0
      sleep 0.1
    done
    echo "Xvfb did not start on :$n" >&2
    return 1
  done
  echo "no free X display number" >&2
  return 1
}

sorvane_start_jack() {
  export JACK_NO_AUDIO_RESERVATION=1
  if jack_lsp >/dev/null 2>&1; then
    return 0
  fi
  jackd --no-realtime -d dummy -r 48000 -p 512 >/tmp/sorvane-jackd.log 2>&1 &
  _sorvane_started_pids+=("$!")
  local i
  for i in $(seq 1 100); do
    jack_lsp >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  echo "jackd did not start (see /tmp/sorvane-jackd.log)" >&2
  return 1
}

trap sorvane_stop_services EXIT
