# 64-bit ARM (the phone ABI arm64-v8a), with Debian's cross toolchain: cmake --preset release-arm64.
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(BOLTWICK_CROSS_TRIPLE aarch64-linux-gnu)
set(BOLTWICK_DEBIAN_ARCH arm64)
set(BOLTWICK_QEMU qemu-aarch64-static)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
