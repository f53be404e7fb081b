# SDL2_mixer for a cross build without its :<arch> development package, which Debian cannot
# install beside the host's (their fluidsynth and jack development packages conflict): the
# processor's runtime library and the host's header, which is the same on every processor.
# Defines PkgConfig::SDL2_MIXER as pkg_check_modules would.

find_library(BOLTWICK_SDL2_MIXER_RUNTIME NAMES SDL2_mixer libSDL2_mixer-2.0.so.0
  PATHS /usr/lib/${CMAKE_LIBRARY_ARCHITECTURE} NO_DEFAULT_PATH)
find_path(BOLTWICK_SDL2_MIXER_INCLUDE SDL_mixer.h PATH_SUFFIXES SDL2 REQUIRED)
if(NOT BOLTWICK_SDL2_MIXER_RUNTIME)
  message(FATAL_ERROR "SDL2_mixer: no libSDL2_mixer-2.0.so.0 for ${CMAKE_LIBRARY_ARCHITECTURE}; "
    "install libsdl2-mixer-2.0-0:<arch> (scripts/setup <arch>)")
endif()
add_library(PkgConfig::SDL2_MIXER INTERFACE IMPORTED)
target_include_directories(PkgConfig::SDL2_MIXER INTERFACE ${BOLTWICK_SDL2_MIXER_INCLUDE})
target_link_libraries(PkgConfig::SDL2_MIXER INTERFACE ${BOLTWICK_SDL2_MIXER_RUNTIME}
  PkgConfig::SDL2)
message(STATUS "SDL2_mixer: ${BOLTWICK_SDL2_MIXER_RUNTIME} with the host's header")
