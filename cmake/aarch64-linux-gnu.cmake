# Cross-compiling for 64-bit ARM Linux with Debian's cross toolchain
# (g++-aarch64-linux-gnu). Programs built for the target, the tests among them,
# run on the build machine through qemu user-mode emulation (qemu-user-static):
# CTest and gtest_discover_tests put the emulator before a target program by
# themselves.
#
#   cmake -S . -B build-aarch64 -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake \
#         -DVELTRANO_BUILD_UI=OFF
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(VELTRANO_CROSS_TRIPLE aarch64-linux-gnu)
set(VELTRANO_CROSS_ROOT /usr/${VELTRANO_CROSS_TRIPLE})

# C as well as C++: GoogleTest's own project enables both.
set(CMAKE_C_COMPILER ${VELTRANO_CROSS_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${VELTRANO_CROSS_TRIPLE}-g++)

# Headers, libraries and packages come from the target's tree only, so that
# nothing built for the build machine is linked by mistake; programs run
# during the build are the build machine's own.
set(CMAKE_FIND_ROOT_PATH ${VELTRANO_CROSS_ROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

find_program(VELTRANO_QEMU_AARCH64 NAMES qemu-aarch64-static qemu-aarch64)
if(NOT VELTRANO_QEMU_AARCH64)
  message(WARNING "qemu-aarch64-static not found (Debian package qemu-user-static): "
                  "the programs build, but the tests cannot run on this machine")
elseif(EXISTS /lib/ld-linux-aarch64.so.1)
  # The host has a C library of the target's architecture installed (a foreign
  # architecture in apt), which the emulated loader finds through the host's
  # library cache. Pointing qemu at the cross C library as well would mix the
  # two, and new threads then hang. The C++ library is linked statically, as
  # the host need not have one for the target.
  set(CMAKE_CROSSCOMPILING_EMULATOR ${VELTRANO_QEMU_AARCH64})
  set(CMAKE_EXE_LINKER_FLAGS_INIT "-static-libstdc++ -static-libgcc")
else()
  # The target's loader and libraries are those of the cross toolchain.
  set(CMAKE_CROSSCOMPILING_EMULATOR ${VELTRANO_QEMU_AARCH64} -L ${VELTRANO_CROSS_ROOT})
endif()
