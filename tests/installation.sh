#!/usr/bin/env bash
# cmake --install puts the programs, their manual pages and completions, the
# window's desktop entry and icon and the licence in place, and the installed
# runner runs.
set -euo pipefail
build="$1"
ziel="$(mktemp -d)"
trap 'rm -rf "$ziel"' EXIT
cmake --install "$build" --prefix "$ziel" >/dev/null
for datei in bin/tollwut bin/tollwut-batch bin/tollwut-stats share/applications/tollwut.desktop \
             share/icons/hicolor/scalable/apps/tollwut.svg share/doc/tollwut/copyright \
             share/man/man1/{tollwut,tollwut-batch,tollwut-stats}.1.gz \
             share/bash-completion/completions/{tollwut,tollwut-batch,tollwut-stats}; do
  [[ -f "$ziel/$datei" ]] || { echo "not installed: $datei" >&2; exit 1; }
done
aus="$("$ziel/bin/tollwut-batch" --seed 1 --steps 1 --columns 4 --rows 1 2>/dev/null)"
[[ "${aus%%$'\n'*}" == 'step,healthy,infected,dead,infected_percent' ]]
