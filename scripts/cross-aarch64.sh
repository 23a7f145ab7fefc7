#!/usr/bin/env bash
# Cross-builds calc, veltrano-table and their tests for 64-bit ARM Linux and
# runs the tests through CTest under qemu user-mode emulation, in
# build-aarch64/. Needs no foreign-architecture packages: the cross toolchain
# brings the target's C and C++ libraries, and GoogleTest is built for the
# target from the sources that libgtest-dev ships.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/ensure-packages.sh
ensure_packages cmake ninja-build libgtest-dev locales g++-aarch64-linux-gnu qemu-user-static

jobs=$(nproc)
werror=OFF
[ "${CI:-}" = "true" ] && werror=ON

cmake -S . -B build-aarch64 -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELTRANO_WERROR=$werror \
  -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/aarch64-linux-gnu.cmake" \
  -DVELTRANO_BUILD_UI=OFF -DVELTRANO_BUILD_BENCH=OFF
cmake --build build-aarch64 -j "$jobs"
ctest --test-dir build-aarch64 --output-on-failure -j "$jobs"
