# Third-party pieces, all from Debian packages (or the mingw sysroot for Windows).
find_package(Threads REQUIRED)

# stb_vorbis: the Debian header carries the implementation; one translation unit
# (engine/sound/stb_vorbis_impl.c) compiles it; elsewhere include it with STB_VORBIS_HEADER_ONLY, on every platform.
find_path(STB_INCLUDE_DIR NAMES stb_vorbis.h PATHS /usr/include/stb /usr/include NO_CMAKE_FIND_ROOT_PATH)
if(NOT STB_INCLUDE_DIR)
  message(FATAL_ERROR "stb_vorbis.h not found: install libstb-dev")
endif()

if(NOT WIN32)
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(SDL2 IMPORTED_TARGET sdl2)
endif()
