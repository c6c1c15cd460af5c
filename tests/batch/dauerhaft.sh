#!/bin/bash
# Every output file of both programs reaches the disk in the order that
# survives a crash: the temporary file synced, renamed into place, then its
# folder synced. Watched with strace (status 77, skipped, without it).
set -euo pipefail

batch=$(realpath "${1:?usage: dauerhaft.sh tollwut-batch tollwut-stats}")
stats=$(realpath "${2:?usage: dauerhaft.sh tollwut-batch tollwut-stats}")
if ! command -v strace >/dev/null || ! strace -o /dev/null true 2>/dev/null; then
    echo "dauerhaft.sh: strace is missing or may not trace here" >&2
    exit 77
fi

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
cd "$out"
mkdir aus

spur() { # LOG COMMAND...: the program's syncs and renames
    local log=$1; shift
    # LeakSanitizer cannot work under ptrace: in the sanitizer stage, leaks
    # are the other tests' business.
    ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" strace -f -y -qq -e trace=fsync,fdatasync,rename,renameat,renameat2 -o "$log" "$@" >/dev/null 2>&1
}

fehler=0
# geordnet LOG FILE: a sync of FILE's temporary file, its rename onto FILE,
# then a sync of FILE's folder, in this order.
geordnet() {
    local log=$1 datei=$out/$2 ordner
    ordner=$(dirname "$datei")
    if ! awk -v d="$datei" -v o="$ordner" '
        index($0, "fsync(") && index($0, "<" d ".") { s = NR }
        s && !r && index($0, "rename(\"" d ".") && index($0, "\"" d "\")") { r = NR }
        r && !n && index($0, "fsync(") && index($0, "<" o ">") { n = NR }
        END { exit !(s && r && n && s < r && r < n) }' "$log"; then
        echo "$2: not synced, renamed and its folder synced in this order:" >&2
        cat "$log" >&2
        fehler=1
    fi
}

spur einzel.log "$batch" --columns 10 --rows 4 --steps 3 --seed 1 --summary aus/s.csv --grid aus/g.txt \
    --record aus/r.json --save-state aus/z.txt
for f in aus/s.csv aus/g.txt aus/r.json aus/z.txt; do geordnet einzel.log "$f"; done

spur replikate.log "$batch" --columns 10 --rows 4 --steps 3 --seed 1 --replicates 2 --jobs 1 --runs-dir aus/l
geordnet replikate.log aus/l/seed-2.csv

spur stats.log "$stats" aus/l/seed-1.csv aus/l/seed-2.csv --summary aus/t.csv
geordnet stats.log aus/t.csv

spur studie.log "$batch" --columns 10 --rows 4 --steps 3 --seed 1 --vary p=1,2 --jobs 1 --study st
for f in st/study.json st/plan.csv st/runs/point-2/seed-1.csv st/runs/point-2/seed-1.summary.csv st/stats.csv \
    st/record.json; do
    geordnet studie.log "$f"
done
exit $fehler
