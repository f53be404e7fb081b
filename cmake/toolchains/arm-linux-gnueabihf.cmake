# 32-bit ARM (the phone ABI armeabi-v7a), with Debian's cross toolchain and its baseline (ARMv7,
# Thumb-2, hardware floating point): cmake --preset release-armhf. pixman picks its NEON paths at
# run time.
set(CMAKE_SYSTEM_PROCESSOR armv7l)
set(BOLTWICK_CROSS_TRIPLE arm-linux-gnueabihf)
set(BOLTWICK_DEBIAN_ARCH armhf)
set(BOLTWICK_QEMU qemu-arm-static)
# 64-bit file offsets and inode numbers: without them stat() and readdir() fail with EOVERFLOW on
# a file system that hands out 64-bit values. GCC notes every ARM parameter-passing change since
# GCC 7; the whole program is built by one compiler, so they say nothing here.
set(CMAKE_C_FLAGS_INIT "-D_FILE_OFFSET_BITS=64")
set(CMAKE_CXX_FLAGS_INIT "-D_FILE_OFFSET_BITS=64 -Wno-psabi")

# What a 32-bit program run by qemu-user on a 64-bit kernel needs in the tests: Mesa's llvmpipe
# draws wrong pictures through its JIT there (softpipe draws right), and ext4 gives qemu, a 64-bit
# process, 64-bit directory positions that the JVM's 32-bit readdir cannot return (EOVERFLOW), so
# the JVM keeps its temporary files on tmpfs.
set(BOLTWICK_TEST_ENVIRONMENT GALLIUM_DRIVER=softpipe)
set(BOLTWICK_JVM_OPTIONS -Djava.io.tmpdir=/dev/shm)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
