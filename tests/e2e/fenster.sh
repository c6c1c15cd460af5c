#!/usr/bin/env bash
# fenster.sh SCENARIO TOLLWUT ARTEFACT-FOLDER CLOSE-HELPER
# Drives the real window program in an X server with the keyboard, as a
# person would, and checks what it wrote and what the screen shows.
#   ablauf     Infected Line, Start, Stop, screenshot, Quit
#   schliessen closing the window during a run ends the program
#   doppelt    Start twice during a run; one Stop ends both loops; the
#              program keeps working afterwards
#   rohr       standard output into a FIFO whose reader leaves after the
#              first line (as | head -n 1): the run goes on, a new reader
#              gets the later lines, Quit ends with status 0
#   eingabe    numbers typed into the P and B boxes without Enter, then
#              Alt+S and Alt+I: the run and the reset use what the boxes show
# Without DISPLAY it starts its own X server.
set -euo pipefail

SZENARIO="${1:?scenario}"
TOLLWUT="${2:?path of tollwut}"
ARTEFAKTE="${3:?artefact folder}"
SCHLIESSEN="${4:?path of the close helper}"
HIER="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

fehlt() {
  printf 'FAILED: %s is missing; scripts/test installs it (Debian: apt-get install %s)\n' "$1" "$2" >&2
  exit 1
}
for werkzeug in xdotool:xdotool import:imagemagick convert:imagemagick python3:python3 timeout:coreutils; do
  command -v "${werkzeug%%:*}" >/dev/null || fehlt "${werkzeug%%:*}" "${werkzeug#*:}"
done

if [[ -z "${DISPLAY:-}" ]]; then
  [[ -z "${TOLLWUT_E2E_EIGENER_SERVER:-}" ]] || { echo "FAILED: xvfb-run gave no DISPLAY" >&2; exit 1; }
  command -v xvfb-run >/dev/null || fehlt xvfb-run "xvfb xauth"
  command -v xauth >/dev/null || fehlt xauth xauth
  export TOLLWUT_E2E_EIGENER_SERVER=1
  exec xvfb-run -a -s "-screen 0 1280x1024x24" bash "${BASH_SOURCE[0]}" "$@"
fi

export QT_QPA_PLATFORM=xcb
mkdir -p "$ARTEFAKTE"
ARTEFAKTE="$(cd "$ARTEFAKTE" && pwd)"
ARBEIT="$(mktemp -d)"
export XDG_RUNTIME_DIR="$ARBEIT/xdg"
mkdir -m 700 "$XDG_RUNTIME_DIR"
AUS="$ARTEFAKTE/$SZENARIO.stdout"
ERR="$ARTEFAKTE/$SZENARIO.stderr"
rm -f "$AUS" "$ERR" "$ARTEFAKTE/$SZENARIO"*.png

PID=""
HELFER=() # readers a scenario started; one waiting to open a FIFO would never end
aufraeumen() {
  local p
  for p in "$PID" "${HELFER[@]}"; do
    if [[ -n "$p" ]] && kill -0 "$p" 2>/dev/null; then
      kill -KILL "$p" 2>/dev/null || true
      wait "$p" 2>/dev/null || true
    fi
  done
  rm -rf "$ARBEIT"
}
trap aufraeumen EXIT

log() { printf '[%3d s] %s\n' "$SECONDS" "$*"; }

scheitern() {
  echo "FAILED: $*" >&2
  import -window root "$ARTEFAKTE/$SZENARIO-fehler.png" 2>/dev/null &&
    echo "screen at the failure: $ARTEFAKTE/$SZENARIO-fehler.png" >&2
  if [[ -s "$ERR" ]]; then
    echo "--- standard error of tollwut:" >&2
    tail -n 20 "$ERR" >&2
  fi
  exit 1
}

zeilen() { if [[ -f "$AUS" ]]; then wc -l <"$AUS"; else echo 0; fi; }

# warte_zeilen N [SECONDS]: until standard output holds at least N lines.
warte_zeilen() {
  local ziel="$1" frist=$((SECONDS + ${2:-60}))
  while (($(zeilen) < ziel)); do
    lebt || scheitern "tollwut ended while a run should go on"
    ((SECONDS < frist)) || scheitern "the run wrote $(zeilen) lines, expected at least $ziel"
    sleep 0.1
  done
}

# warte_stillstand: until standard output stops growing (no new line for 3 s;
# a run writes one every third step, many per second). Prints the line count.
warte_stillstand() {
  local frist=$((SECONDS + 60)) vorher=-1 jetzt ruhig=0
  while ((ruhig < 6)); do
    ((SECONDS < frist)) || scheitern "standard output keeps growing after Stop ($(zeilen) lines)"
    sleep 0.5
    jetzt="$(zeilen)"
    if ((jetzt == vorher)); then ruhig=$((ruhig + 1)); else ruhig=0; fi
    vorher="$jetzt"
  done
  echo "$vorher"
}

lebt() { kill -0 "$PID" 2>/dev/null; }

# warte_ende: the program ends within 20 s; its exit status must be 0.
warte_ende() {
  local frist=$((SECONDS + 20)) status=0
  while lebt; do
    ((SECONDS < frist)) || scheitern "tollwut still runs 20 s after $1"
    sleep 0.1
  done
  wait "$PID" || status=$?
  PID=""
  ((status == 0)) || scheitern "tollwut ended with status $status after $1"
  log "ended with status 0 after $1"
}

taste() {
  lebt || scheitern "tollwut is gone before the key $1"
  # XTEST input goes to the window that has the focus; events sent to a window
  # directly (xdotool key --window) are ignored by Qt.
  xdotool windowfocus --sync "$FENSTER"
  xdotool key "$1"
  log "key $1"
}

# klicken X Y: a left click at that screen position, into the window.
klicken() {
  lebt || scheitern "tollwut is gone before the click at $1,$2"
  xdotool windowfocus --sync "$FENSTER"
  xdotool mousemove --sync "$1" "$2" click 1
  log "click at $1,$2"
}

tippen() {
  lebt || scheitern "tollwut is gone before typing $1"
  xdotool windowfocus --sync "$FENSTER"
  xdotool type --delay 50 "$1"
  log "typed $1"
}

# Sets FELD_P, FELD_Q, FELD_B to "x y" of the three boxes' fields, found on
# a screenshot (the layout follows the machine's font).
felder_finden() {
  local datei="$ARTEFAKTE/$SZENARIO-felder.png" X Y WIDTH HEIGHT WINDOW SCREEN
  eval "$(xdotool getwindowgeometry --shell "$FENSTER")"
  import -window root "$datei"
  local felder
  felder="$(python3 "$HIER/pruefen.py" felder "$datei" "$X" "$Y" "$WIDTH" "$HEIGHT")" ||
    scheitern "no spin boxes on the screenshot"
  { read -r FELD_P; read -r FELD_Q; read -r FELD_B; } <<<"$felder"
  log "fields P at $FELD_P, Q at $FELD_Q, B at $FELD_B"
}

# starten [OUTPUT]: standard output into OUTPUT, the table's file by default.
starten() {
  "$TOLLWUT" >"${1:-$AUS}" 2>"$ERR" &
  PID=$!
  local frist=$((SECONDS + 30))
  FENSTER=""
  while [[ -z "$FENSTER" ]]; do
    lebt || scheitern "tollwut ended at start-up"
    ((SECONDS < frist)) || scheitern "no visible main window 30 s after the start"
    sleep 0.1
    FENSTER="$(xdotool search --onlyvisible --name '^Korvan - Tollwutmodell - Version 1\.5 - pmx05$' 2>/dev/null | head -n1 || true)"
  done
  log "main window $FENSTER"
  # The window carries the program's icon, as Qt hands it to the window
  # manager; the property may follow the window's mapping by a moment.
  local bis=$((SECONDS + 5))
  until xprop -id "$FENSTER" _NET_WM_ICON 2>/dev/null | grep -q '^_NET_WM_ICON(CARDINAL) = '; do
    ((SECONDS < bis)) || scheitern "the window has no icon"
    sleep 0.1
  done
}

# The grid must show the whole infected line before the run starts; the keys
# land in order, so a short pause is enough for the click to be animated.
infizierte_linie_und_start() {
  taste alt+i
  sleep 0.5
  taste alt+s
}

bild_pruefen() {
  local datei="$ARTEFAKTE/$SZENARIO.png" X Y WIDTH HEIGHT WINDOW SCREEN
  # The window's size after the run: the labels' texts may have widened it.
  eval "$(xdotool getwindowgeometry --shell "$FENSTER")"
  import -window root "$datei"
  log "screenshot $datei (window at $X,$Y ${WIDTH}x$HEIGHT)"
  python3 "$HIER/pruefen.py" bild "$datei" "$X" "$Y" "$WIDTH" "$HEIGHT" || scheitern "screenshot check"
}

# Standard error holds the seed line and nothing else: Qt reports painting
# and X errors there.
fehlerkanal_pruefen() {
  grep -qvx 'seed [0-9]\+' "$ERR" && scheitern "tollwut wrote to standard error"
  [[ "$(grep -cx 'seed [0-9]\+' "$ERR")" == 1 ]] || scheitern "no single seed line on standard error"
}

# The table, and nothing else on standard error.
protokoll_pruefen() {
  python3 "$HIER/pruefen.py" protokoll "$AUS" "$@" || scheitern "progress table check"
  fehlerkanal_pruefen
}

case "$SZENARIO" in
  ablauf)
    starten
    infizierte_linie_und_start
    # 120 steps: time enough for the wave to leave dead territories behind it.
    warte_zeilen 40
    taste alt+o
    n="$(warte_stillstand)"
    log "stopped after $n lines"
    bild_pruefen
    taste alt+q
    warte_ende "Quit"
    protokoll_pruefen
    ;;
  schliessen)
    starten
    infizierte_linie_und_start
    warte_zeilen 10
    "$SCHLIESSEN" "$FENSTER" || scheitern "could not send the close request"
    log "close request sent during the run"
    warte_ende "the close request"
    protokoll_pruefen
    ;;
  doppelt)
    starten
    infizierte_linie_und_start
    warte_zeilen 10
    taste alt+s
    warte_zeilen $(($(zeilen) + 10))
    taste alt+o
    n="$(warte_stillstand)"
    log "both loops stopped after $n lines"
    taste alt+s
    warte_zeilen $((n + 10))
    taste alt+o
    n="$(warte_stillstand)"
    log "the second run stopped after $n lines"
    taste alt+q
    warte_ende "Quit"
    protokoll_pruefen --wiederholung
    ;;
  rohr)
    mkfifo "$ARBEIT/rohr"
    head -n 1 <"$ARBEIT/rohr" >"$ARTEFAKTE/$SZENARIO.erste" &
    KOPF=$!
    HELFER+=("$KOPF")
    starten "$ARBEIT/rohr"
    infizierte_linie_und_start
    wait "$KOPF" || scheitern "head -n 1 failed"
    log "the first reader has left"
    # Several table lines go to a FIFO nobody reads: each write fails.
    sleep 2
    lebt || scheitern "tollwut ended when the reader of its standard output left"
    cat <"$ARBEIT/rohr" >"$AUS" &
    LESER=$!
    HELFER+=("$LESER")
    warte_zeilen 10
    taste alt+o
    n="$(warte_stillstand)"
    log "the second reader got $n lines"
    taste alt+q
    warte_ende "Quit"
    wait "$LESER" || scheitern "the second reader failed"
    erste="$(cat "$ARTEFAKTE/$SZENARIO.erste")"
    [[ "$erste" == $'3\t0.4\t0.15\t0.8\t0\t0' ]] || scheitern "the first reader got '$erste'"
    # Lines were lost in between: the second reader's table starts later.
    (($(head -n 1 "$AUS" | cut -f 1) > 3)) || scheitern "the second reader's table starts at step 3"
    protokoll_pruefen --mitten
    ;;
  eingabe)
    # The number stays uncommitted in the box: a mnemonic leaves the focus
    # there. Start must run with P 0.9 from its first line on.
    starten
    felder_finden
    taste alt+i
    sleep 0.5
    # shellcheck disable=SC2086 # "x y"
    klicken $FELD_P
    taste ctrl+a
    tippen 900
    taste alt+s
    warte_zeilen 5
    # B 900 against Q 150 is corrected to 850, as on Enter; the reset during
    # the run ends it with a line for step 0 that shows the new B.
    # shellcheck disable=SC2086
    klicken $FELD_B
    taste ctrl+a
    tippen 900
    taste alt+i
    n="$(warte_stillstand)"
    log "the reset ended the run after $n lines"
    taste alt+q
    warte_ende "Quit"
    letzte="$(tail -n 1 "$AUS")"
    [[ "$letzte" == $'0\t0.9\t0.15\t0.85\t0\t0' ]] ||
      scheitern "the reset's line is '$letzte', expected step 0 with P 0.9 and B 0.85"
    head -n -1 "$AUS" >"$ARBEIT/lauf"
    python3 "$HIER/pruefen.py" protokoll "$ARBEIT/lauf" --parameter 0.9,0.15,0.8 ||
      scheitern "progress table check"
    fehlerkanal_pruefen
    ;;
  *)
    echo "unknown scenario $SZENARIO" >&2
    exit 2
    ;;
esac
log "passed"
