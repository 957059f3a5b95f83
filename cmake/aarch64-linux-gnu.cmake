# Cross-compiles for 64-bit ARM Linux phones with Debian's cross compilers against the
# arm64 packages of the multiarch tree (dpkg --add-architecture arm64). Programs built
# here run on this machine under the user-mode emulator, named explicitly because the
# kernel may have no binfmt handler for arm64.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)

set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_STRIP aarch64-linux-gnu-strip)

# The arm64 libraries live in the host's own tree (/usr/lib/aarch64-linux-gnu); headers of
# /usr/include are shared between architectures.
set(CMAKE_FIND_ROOT_PATH /usr/aarch64-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)

set(ENV{PKG_CONFIG_LIBDIR} "/usr/lib/aarch64-linux-gnu/pkgconfig:/usr/share/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")

# -L /: the emulator finds the arm64 loader and libraries in this machine's own tree.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64-static;-L;/)
