# What the processor toolchain files share: Debian's cross compiler for BOLTWICK_CROSS_TRIPLE,
# the :<arch> development packages installed beside the host's (multiarch, so no sysroot), and
# qemu-user to run what is built. Set BOLTWICK_CROSS_TRIPLE, BOLTWICK_DEBIAN_ARCH (the packages'
# architecture name), CMAKE_SYSTEM_PROCESSOR and BOLTWICK_QEMU before including this file.

set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER ${BOLTWICK_CROSS_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${BOLTWICK_CROSS_TRIPLE}-g++)
# The multiarch folders (/usr/lib/<triple>, /usr/include/<triple>) hold the processor's
# libraries; find_package and find_library look there first.
set(CMAKE_LIBRARY_ARCHITECTURE ${BOLTWICK_CROSS_TRIPLE})

# Build tools (python, rsvg-convert, sox, javac) are the host's; libraries and headers come from
# the multiarch folders, which lie under / like the host's own.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)

# pkg-config reads only the processor's .pc files (and the architecture-independent ones).
set(ENV{PKG_CONFIG_LIBDIR} "/usr/lib/${BOLTWICK_CROSS_TRIPLE}/pkgconfig:/usr/share/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")

# No binfmt_misc is needed: ctest, test discovery and the tests that start the game run the
# binaries through qemu-user. Its library prefix is /, not the cross libc's /usr/<triple>: the
# libraries load from the multiarch folders, and their libc.so.6 only works with the loader of
# the same glibc build (the cross package lags behind; a mismatched pair hangs in pthread_create).
find_program(BOLTWICK_QEMU_PROGRAM ${BOLTWICK_QEMU} REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${BOLTWICK_QEMU_PROGRAM} -L /)
