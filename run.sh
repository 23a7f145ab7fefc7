#!/usr/bin/env bash
# Builds Veltrano's window and starts it. Arguments are passed to nothing: the
# program ignores its command line.
set -euo pipefail
cd "$(dirname "$0")"
. scripts/ensure-packages.sh
ensure_packages "${BUILD_PACKAGES[@]}" "${RUN_PACKAGES[@]}"

# The window alone, in a folder of its own: no tests and no benchmark, so
# neither GoogleTest nor Google Benchmark is needed.
cmake -S . -B build-run -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DBUILD_TESTING=OFF -DVELTRANO_BUILD_BENCH=OFF >/dev/null
cmake --build build-run -j "$(nproc)" --target veltrano

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found (neither DISPLAY nor WAYLAND_DISPLAY is set): start ./run.sh on a desktop." >&2
  exit 1
fi
exec build-run/ui/veltrano
