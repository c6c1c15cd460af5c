#!/usr/bin/env bash
# The manual pages and bash completions made from the option table: each
# page names exactly the options the program's --help lists and renders
# without a warning; each completion offers exactly those options, and for
# an option's value its words, or the files with its suffixes.
# Arguments: the folder of the made pages and completions, then the three
# programs (tollwut, tollwut-batch, tollwut-stats).
set -euo pipefail
seiten="$1"; shift
declare -A programm=([tollwut]="$1" [tollwut-batch]="$2" [tollwut-stats]="$3")
fehler=0
falsch() { printf 'FAIL: %s\n' "$*" >&2; fehler=1; }

# shellcheck disable=SC1091
source /usr/share/bash-completion/bash_completion
for name in "${!programm[@]}"; do
  # shellcheck disable=SC1090
  source "$seiten/completions/$name"
done

# ergaenzen LINE: COMPREPLY for the line typed up to its end, sorted, one a
# line. The words as bash makes them: a blank at the end begins an empty
# word, and --opt=value is three words, the '=' one of them.
ergaenzen() {
  local worte=() wort
  local teile=()
  read -ra teile <<<"$1"
  for wort in "${teile[@]}"; do
    if [[ "$wort" == --*=* ]]; then
      worte+=("${wort%%=*}" "=" "${wort#*=}")
    else
      worte+=("$wort")
    fi
  done
  [[ "$1" == *" " ]] && worte+=("")
  COMP_WORDS=("${worte[@]}")
  COMP_CWORD=$((${#worte[@]} - 1))
  COMP_LINE="$1"
  COMP_POINT=${#COMP_LINE}
  COMPREPLY=()
  "_${worte[0]//-/_}"
  printf '%s\n' ${COMPREPLY[@]+"${COMPREPLY[@]}"} | sort
}

for name in tollwut tollwut-batch tollwut-stats; do
  seite="$seiten/man/$name.1"
  hilfe="$("${programm[$name]}" --help | sed -n 's/^  \(--[a-z0-9-]*\).*/\1/p' | sort)"
  [[ -n "$hilfe" ]] || falsch "$name --help lists no option"

  # The tags of the OPTIONS section: the option names with roff's minus signs.
  handbuch="$(awk '/^\.SH /{teil=$2} teil=="OPTIONS" && vorher==".TP" {print} {vorher=$0}' "$seite" |
              sed 's/\\-/-/g; s/^\\fB\(--[a-z0-9-]*\).*/\1/' | sort)"
  [[ "$handbuch" == "$hilfe" ]] || falsch "$name: the page's options differ from --help:
$(diff <(echo "$hilfe") <(echo "$handbuch") || true)"

  warnungen="$(MANWIDTH=80 man --warnings -l "$seite" 2>&1 >/dev/null)"
  [[ -z "$warnungen" ]] || falsch "$name: man warns: $warnungen"
  warnungen="$(groff -man -Tutf8 -wall -z "$seite" 2>&1)"
  [[ -z "$warnungen" ]] || falsch "$name: groff warns: $warnungen"

  angebot="$(ergaenzen "$name --")"
  [[ "$angebot" == "$hilfe" ]] || falsch "$name: the completion's options differ from --help:
$(diff <(echo "$hilfe") <(echo "$angebot") || true)"
done

# Values: words, files by suffix, folders, nothing for numbers.
ordner="$(mktemp -d)"
trap 'rm -rf "$ordner"' EXIT
cd "$ordner"
touch a.png b.svg c.gif d.txt e.csv F.PNG
mkdir sub
faelle=(
  "tollwut-batch --start |healthy line"
  "tollwut-batch --start=l|line"
  "tollwut-batch --plot |F.PNG a.png b.svg sub"
  "tollwut-batch --plot=|F.PNG a.png b.svg sub"
  "tollwut-batch --animation |c.gif sub"
  "tollwut-batch --image |F.PNG a.png sub"
  "tollwut-batch --load-state |F.PNG a.png b.svg c.gif d.txt e.csv sub"
  "tollwut --initial |F.PNG a.png b.svg c.gif d.txt e.csv sub"
  "tollwut-batch --runs-dir |sub"
  "tollwut-batch --seed |"
  "tollwut-batch --walk 1|"
  "tollwut-batch --seed 4 --no-w|--no-way"
  "tollwut-stats |e.csv sub"
  "tollwut-stats a.csv --plot|--plot --plot-size"
  "tollwut-stats --plot |F.PNG a.png b.svg sub"
  "tollwut --load|--load-state"
)
for fall in "${faelle[@]}"; do
  zeile="${fall%%|*}" erwartet="${fall#*|}"
  angebot="$(ergaenzen "$zeile" | tr '\n' ' ')"
  [[ "${angebot% }" == "$erwartet" ]] || falsch "'$zeile': offered '${angebot% }', expected '$erwartet'"
done
exit "$fehler"
