# shellcheck shell=bash disable=SC2034  # the arrays are used by the sourcing scripts
# Shared by scripts/run and scripts/test: package set-up and CMake builds.
# Source it; it sets ROOT to the project root.

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

# What building and running the window needs. qt6-base-dev brings the GL
# headers, the Qt Test library, the offscreen and xcb platform plugins and,
# through fontconfig, a font. pybind11 and Python's headers build the Python
# module; NumPy, pandas and matplotlib are what it and its examples use.
BUILD_PACKAGES=(cmake g++ ninja-build qt6-base-dev qt6-svg-dev libgif-dev libbenchmark-dev libssl-dev
                pybind11-dev python3-dev python3-numpy python3-pandas python3-matplotlib)

# A real X server and the tools that drive and photograph a window; clang
# with its libFuzzer runtime for the fuzz targets (scripts/fuzz); SLURM and
# munge for a one-node cluster (scripts/slurm-cluster); what makes, checks
# and uses the Debian package, its manual pages and completions; strace for
# the order in which outputs reach the disk.
TEST_PACKAGES=(xvfb xauth xdotool imagemagick x11-utils parallel python3 clang libclang-rt-14-dev
               slurm-wlm munge dpkg-dev lintian desktop-file-utils bash-completion groff man-db strace)

log() { printf '==> %s\n' "$*" >&2; }
die() { printf 'error: %s\n' "$*" >&2; exit 1; }

# ensure_packages PKG...: installs only what dpkg does not report installed,
# and refreshes the package lists only then, so a set-up machine costs nothing.
ensure_packages() {
  local missing=() pkg
  for pkg in "$@"; do
    if [[ "$(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null)" != "install ok installed" ]]; then
      missing+=("$pkg")
    fi
  done
  ((${#missing[@]})) || return 0

  local sudo=()
  if ((EUID != 0)); then
    command -v sudo >/dev/null || die "missing packages (${missing[*]}) and not root"
    sudo=(sudo)
  fi
  log "installing ${missing[*]}"
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${missing[@]}" </dev/null
}

# configure DIR CMAKE_ARGS...: configures DIR with Ninja unless it already is,
# with the same arguments. Once configured, ninja itself re-runs CMake when a
# CMakeLists.txt changes, so a second configure would only cost time.
configure() {
  local dir="$1"; shift
  local stamp="$dir/.tollwut-configure-args"
  local wanted
  wanted="$(printf '%s\n' "$@")"
  if [[ -f "$dir/build.ninja" && -f "$stamp" && "$(<"$stamp")" == "$wanted" ]]; then
    return 0
  fi
  # A cache from another generator or other options would fight the new one.
  if [[ -f "$dir/CMakeCache.txt" ]] && ! grep -qx 'CMAKE_GENERATOR:INTERNAL=Ninja' "$dir/CMakeCache.txt"; then
    log "dropping the non-Ninja CMake cache in $dir"
    rm -rf "$dir/CMakeCache.txt" "$dir/CMakeFiles"
  fi
  log "configuring $dir"
  cmake -S "$ROOT" -B "$dir" -G Ninja "$@"
  printf '%s\n' "$wanted" >"$stamp"
}

# build DIR [TARGET...]
build() {
  local dir="$1"; shift
  log "building $dir${*:+ ($*)}"
  if (($#)); then
    cmake --build "$dir" --target "$@"
  else
    cmake --build "$dir"
  fi
}

# The everyday build, shared by the window and the test run.
MAIN_BUILD="$ROOT/build"
MAIN_CMAKE_ARGS=(-DCMAKE_BUILD_TYPE=Release)
