#!/usr/bin/env bash
# cmake --install puts both programs and the window's desktop entry in place,
# and the installed runner runs.
set -euo pipefail
build="$1"
ziel="$(mktemp -d)"
trap 'rm -rf "$ziel"' EXIT
cmake --install "$build" --prefix "$ziel" >/dev/null
for datei in bin/tollwut bin/tollwut-batch bin/tollwut-stats share/applications/tollwut.desktop; do
  [[ -f "$ziel/$datei" ]] || { echo "not installed: $datei" >&2; exit 1; }
done
aus="$("$ziel/bin/tollwut-batch" --seed 1 --steps 1 --columns 4 --rows 1 2>/dev/null)"
[[ "${aus%%$'\n'*}" == 'step,healthy,infected,dead,infected_percent' ]]
