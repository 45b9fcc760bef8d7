#!/usr/bin/env bash
# Installs the Debian packages a build needs, only those that are missing.
# Usage: cmake/install-deps.sh [demo|linux|windows|...]  (default: linux)
set -euo pipefail

declare -A groups=(
  # The module and zanquil-host alone, for make demo; libedit gives the
  # console its line editing; nlohmann-json and pugixml write validate's
  # JSON and JUnit reports; libseccomp filters the system calls of
  # validate's checks and watches the calls a handler makes in its threads
  # check.
  [demo]="cmake ninja-build g++ libfmt-dev libcli11-dev libedit-dev nlohmann-json3-dev libpugixml-dev libseccomp-dev"
  # junitparser reads the JUnit reports back in the tests; clang builds the
  # module alone beside g++; clang-tidy is the linter.
  [linux]="cmake ninja-build g++ clang clang-tidy libfmt-dev libcli11-dev googletest libgtest-dev libedit-dev nlohmann-json3-dev libpugixml-dev libseccomp-dev python3-junitparser"
  # The cross build takes {fmt}, CLI11 and nlohmann-json headers from the
  # build machine, and compiles pugixml from its Debian source (fetched
  # below), as Debian builds it for the build machine only. tmux types
  # into the console under Wine at a terminal.
  [windows]="cmake ninja-build libfmt-dev libcli11-dev nlohmann-json3-dev g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 wine wine64 tmux"
  [memcheck]="valgrind"
  [fuzz]="clang libclang-rt-14-dev"
  # Google Benchmark for the timings, valgrind's callgrind (and its
  # client-request header) for the instruction counts, matplotlib for the
  # picture.
  [bench]="libbenchmark-dev valgrind python3-matplotlib"
)

wanted=()
fetch_sources=0
for group in "${@:-linux}"; do
  [[ $group == windows ]] && fetch_sources=1
  [[ -n "${groups[$group]:-}" ]] || { echo "install-deps: unknown group '$group'" >&2; exit 2; }
  wanted+=(${groups[$group]})
done

missing=()
for pkg in "${wanted[@]}"; do
  dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
done
if [[ ${#missing[@]} -gt 0 ]]; then
  echo "install-deps: installing ${missing[*]}"
  sudo=""
  if [[ $(id -u) -ne 0 ]]; then
    command -v sudo >/dev/null || { echo "install-deps: run as root or install: ${missing[*]}" >&2; exit 1; }
    sudo="sudo"
  fi
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# Sources the cross build compiles, into build/deps/ of this tree.
if [[ $fetch_sources -eq 1 ]]; then
  root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
  "$root/cmake/fetch-source.sh" pugixml "$root/build/deps"
fi
