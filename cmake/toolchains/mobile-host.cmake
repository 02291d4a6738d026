# The phone build of the game, made with this machine's own compiler and libraries: the same
# sources Android's and iOS's builds compile, without the desktop's adapters, so that a change
# that breaks the phone build shows here (scripts/test builds it). Used by the mobile-host preset:
#
#   cmake --preset mobile-host && cmake --build --preset mobile-host
#
# Android's toolchain (the NDK's build/cmake/android.toolchain.cmake) and iOS's
# (CMAKE_SYSTEM_NAME=iOS) set ANDROID or IOS, which choose PO_TARGET=mobile by themselves; this
# file sets it for a build that is not cross-compiled. See docs/phone-build.md.
set(PO_TARGET mobile CACHE STRING "Kind of device to build for: desktop or mobile")
