#!/usr/bin/env bash
# langlauf_batch.sh TOLLWUT-BATCH
# 20,000 steps of the headless runner with long-range passes: every row keeps
# the grid's territory count, and the peak memory is that of a 1,000-step run
# (the model allocates all it needs before the first step); the same for an
# animation with a frame at every step, written as the run goes.
set -euo pipefail
BATCH="${1:?path of tollwut-batch}"
HIER="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
command -v python3 >/dev/null || { echo "FAILED: python3 is missing" >&2; exit 1; }
ARBEIT="$(mktemp -d)"
trap 'rm -rf "$ARBEIT"' EXIT

SPALTEN=100 ZEILEN=50 KURZ=1000 LANG=20000 TOLERANZ_KIB=2048

lauf() { # STEPS [OPTION...]: prints the peak resident memory in KiB
  local schritte="$1"; shift
  python3 "$HIER/pruefen.py" spitze "$ARBEIT/$schritte.csv" \
    "$BATCH" --seed 3 --steps "$schritte" --columns "$SPALTEN" --rows "$ZEILEN" "$@"
}

kurz="$(lauf "$KURZ")"
start=$SECONDS
lang="$(lauf "$LANG")"
echo "peak resident memory: $kurz KiB after $KURZ steps, $lang KiB after $LANG steps ($((SECONDS - start)) s)"

awk -F, -v n=$((SPALTEN * ZEILEN)) -v letzter="$LANG" '
  NR == 1 { next }
  $1 != NR - 2 { print "FAILED: row " NR " holds step " $1; bad = 1; exit }
  $2 + $3 + $4 != n { print "FAILED: step " $1 " counts " $2 + $3 + $4 " territories, not " n; bad = 1; exit }
  END { if (!bad && $1 != letzter) { print "FAILED: the last step is " $1 ", not " letzter; bad = 1 }
        if (!bad) print "steps 0 to " $1 ", infected at the end: " $3
        exit bad }' "$ARBEIT/$LANG.csv"

if ((lang > kurz + TOLERANZ_KIB)); then
  echo "FAILED: memory grew by $((lang - kurz)) KiB between $KURZ and $LANG steps" >&2
  exit 1
fi

kurz="$(lauf "$KURZ" --animation "$ARBEIT/a.gif")"
lang="$(lauf "$LANG" --animation "$ARBEIT/a.gif")"
echo "with an animation: $kurz KiB after $KURZ frames, $lang KiB after $LANG frames"
if ((lang > kurz + TOLERANZ_KIB)); then
  echo "FAILED: memory grew by $((lang - kurz)) KiB between $KURZ and $LANG frames" >&2
  exit 1
fi
