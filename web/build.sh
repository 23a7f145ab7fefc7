#!/usr/bin/env bash
# Builds the calculator's page into build-web/ (Debian's emscripten) and prints
# the path of its index.html. Open it from the disk, for example
#   chromium "$(web/build.sh | tail -n 1)"
set -euo pipefail
cd "$(dirname "$0")/.."
# Emscripten's optimiser reads JavaScript with Debian's acorn.
export NODE_PATH=/usr/share/nodejs
# The software extended type: the same texts as on the x87, in integers.
# WebAssembly's own exceptions, and the module optimised for size across its
# files (-Oz, -flto): it is compiled before the page's first answer, and a
# request takes the run core a few milliseconds at most. No run-time type
# information (-fno-rtti): nothing in the core asks a type its name, and the
# names std::function's targets carried were a tenth of the module; thrown
# types keep theirs, which the exceptions are caught by.
emcmake cmake -S . -B build-web -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DVELTRANO_WERROR="${VELTRANO_WERROR:-OFF}" -DCMAKE_CXX_FLAGS_RELEASE="-Oz -DNDEBUG" \
  -DCMAKE_CXX_FLAGS="-fwasm-exceptions -flto -fno-rtti -include $PWD/web/std_compat.hpp" \
  -DVELTRANO_SOFT_EXTENDED=ON -DVELTRANO_BUILD_UI=OFF -DVELTRANO_BUILD_BENCH=OFF \
  -DBUILD_TESTING=OFF >/dev/null
cmake --build build-web -j "${JOBS:-2}" --target veltrano-page >&2
echo "$PWD/build-web/web/index.html"
