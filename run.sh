#!/usr/bin/env bash
# Builds what is asked for and runs it:
#   ./run.sh              the window (the program ignores its command line)
#   ./run.sh table ARGS   veltrano-table with ARGS: only its output on standard
#                         output, the installing and building on standard error
#   ./run.sh page         the calculator's page; prints the path of its
#                         index.html, to open from the disk in a browser
# JOBS sets how many compile jobs run at once (default: one per processor).
set -euo pipefail
cd "$(dirname "$0")"
. scripts/ensure-packages.sh

case "${1:-}" in
  page)
    # cmake and Ninja drive Emscripten; Chromium is one browser to open it in.
    ensure_packages cmake ninja-build "${WEB_PACKAGES[@]}" >&2
    exec env JOBS="${JOBS:-$(nproc)}" web/build.sh
    ;;
  table)
    shift
    ensure_packages "${BUILD_PACKAGES[@]}" >&2
    target=veltrano-table
    ;;
  *)
    ensure_packages "${BUILD_PACKAGES[@]}" "${RUN_PACKAGES[@]}"
    target=veltrano
    ;;
esac

# The programs alone, in a folder of their own: no tests and no benchmark, so
# neither GoogleTest nor Google Benchmark is needed.
cmake -S . -B build-run -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DBUILD_TESTING=OFF -DVELTRANO_BUILD_BENCH=OFF >/dev/null
if [ "$target" = veltrano-table ]; then
  cmake --build build-run -j "${JOBS:-$(nproc)}" --target veltrano-table >&2
  exec build-run/cli/veltrano-table "$@"
fi
cmake --build build-run -j "${JOBS:-$(nproc)}" --target veltrano

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found (neither DISPLAY nor WAYLAND_DISPLAY is set): start ./run.sh on a desktop." >&2
  exit 1
fi
exec build-run/ui/veltrano
