#!/bin/bash
# A tiny sweep over P and seeds, spread by GNU parallel as the README shows;
# every CSV must be complete and equal to the same run made on its own.
set -euo pipefail

batch=${1:?usage: sweep.sh PATH-TO-tollwut-batch}
if ! command -v parallel >/dev/null; then
    echo "sweep.sh: GNU parallel is missing; install the Debian package 'parallel'" >&2
    exit 1
fi

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

parallel --will-cite --halt now,fail=1 \
    "$batch" --p {1} --seed {2} --steps 10 --columns 20 --rows 10 \
    '>' "$out/p{1}-seed{2}.csv" '2>' "$out/p{1}-seed{2}.seed" \
    ::: 300 600 ::: 11 12

fehler=0
for p in 300 600; do
    for seed in 11 12; do
        csv=$out/p$p-seed$seed.csv
        if [ ! -f "$csv" ]; then
            echo "missing: $csv" >&2; fehler=1; continue
        fi
        if ! grep -qx "seed $seed" "$out/p$p-seed$seed.seed"; then
            echo "$out/p$p-seed$seed.seed does not report seed $seed" >&2; fehler=1
        fi
        zeilen=$(tail -n +2 "$csv" | wc -l)
        if [ "$zeilen" -ne 11 ]; then
            echo "$csv: $zeilen data rows, expected 11" >&2; fehler=1
        fi
        if ! "$batch" --p "$p" --seed "$seed" --steps 10 --columns 20 --rows 10 2>/dev/null | cmp -s - "$csv"; then
            echo "$csv differs from the same run made on its own" >&2; fehler=1
        fi
    done
done
# Different P must give different runs, or the sweep swept nothing.
if cmp -s "$out/p300-seed11.csv" "$out/p600-seed11.csv"; then
    echo "P 300 and P 600 gave the same run" >&2; fehler=1
fi
exit $fehler
