#!/usr/bin/env bash
# An ensemble at the defaults, on the grid and steps of docs/field-data.md
# but from other seeds, against the figures stated there (docs/field/
# ensemble-measures.csv): the two mean front speeds' 95 % intervals overlap,
# and the median periods agree within 5 %.
set -euo pipefail
batch="$1" doku="$2"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
"$batch" --replicates 16 --jobs 2 --seed 5001 --columns 1000 --rows 20 --steps 800 \
  --measures "$tmp/m.csv" >/dev/null 2>&1
# Fields: 2 mean, 3 low, 4 high speed; 9 the period's median.
read -r m1 l1 h1 p1 < <(awk -F, 'NR == 2 { print $2, $3, $4, $9 }' "$doku")
read -r m2 l2 h2 p2 < <(awk -F, 'NR == 2 { print $2, $3, $4, $9 }' "$tmp/m.csv")
echo "docs: speed $m1 ($l1 .. $h1), period $p1; now: speed $m2 ($l2 .. $h2), period $p2"
awk -v l1="$l1" -v h1="$h1" -v l2="$l2" -v h2="$h2" -v p1="$p1" -v p2="$p2" 'BEGIN {
  if (l2 > h1 || l1 > h2) { print "the intervals of the speeds do not overlap"; exit 1 }
  d = p2 / p1 - 1; if (d < 0) d = -d
  if (d > 0.05) { print "the periods differ by more than 5 %"; exit 1 }
}'
