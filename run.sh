#!/usr/bin/env bash
# Builds Veltrano and starts its window. Arguments are passed to nothing: the
# program ignores its command line.
set -euo pipefail
cd "$(dirname "$0")"
. scripts/ensure-packages.sh
ensure_packages "${BUILD_PACKAGES[@]}" "${RUN_PACKAGES[@]}"

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j "$(nproc)"

if [ -x build/ui/veltrano ]; then
  if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "No display found (neither DISPLAY nor WAYLAND_DISPLAY is set): start ./run.sh on a desktop." >&2
    exit 1
  fi
  exec build/ui/veltrano
fi
echo "The window program is not built yet; the same table is available in the terminal:"
echo "  build/cli/veltrano-table --pre 64,16,8,4 8.0"
exec build/cli/veltrano-table --pre 64,16,8,4 8.0
