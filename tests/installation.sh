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

# The Python module: for /usr and /usr/local, where Debian's python3 looks
# for that prefix (staged with DESTDIR), importable from there.
if [[ -d "$build/python/tollwut" ]]; then
  for prefix in /usr /usr/local; do
    wurzel="$ziel/wurzel$prefix"
    DESTDIR="$ziel/wurzel" cmake --install "$build" --prefix "$prefix" >/dev/null
    ordner=""
    while read -r p; do
      if [[ "$p" == "$prefix"/* && -f "$ziel/wurzel$p/tollwut/__init__.py" ]]; then
        ordner="$ziel/wurzel$p"
      fi
    done < <(/usr/bin/python3 -c 'import sys; print("\n".join(sys.path))')
    [[ -n "$ordner" ]] || { echo "python module not where python3 looks under $prefix" >&2; exit 1; }
    # A sanitized module needs its runtime preloaded into the interpreter.
    vorladen=()
    [[ -z "${TOLLWUT_PYTHON_VORLADEN:-}" ]] ||
      vorladen=(LD_PRELOAD="$TOLLWUT_PYTHON_VORLADEN" ASAN_OPTIONS=halt_on_error=1:detect_leaks=0)
    [[ "$(cd / && env ${vorladen[@]+"${vorladen[@]}"} PYTHONPATH="$ordner" /usr/bin/python3 -c \
      'import tollwut; m = tollwut.Model(4, 1, 1); m.step(); print(tollwut.__file__.startswith("'"$ordner"'"), m.step_count)')" \
       == "True 1" ]] || { echo "installed python module under $prefix does not run" >&2; exit 1; }
    rm -rf "${wurzel:?}"
  done
fi
