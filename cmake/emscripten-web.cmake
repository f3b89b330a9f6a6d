# The browser build: Debian's Emscripten (package emscripten), nothing fetched.
# Shared memory needs every object built with atomics, so -pthread goes on
# every compile and link.
set(VELKOR_EMSCRIPTEN_ROOT "/usr/share/emscripten" CACHE PATH "Emscripten's install folder")
include("${VELKOR_EMSCRIPTEN_ROOT}/cmake/Modules/Platform/Emscripten.cmake")

set(CMAKE_C_FLAGS_INIT "-pthread")
set(CMAKE_CXX_FLAGS_INIT "-pthread")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-pthread")

# Emscripten's link step runs node with Debian's acorn, which lives in
# /usr/share/nodejs: a node not from Debian does not look there by itself.
set(CMAKE_C_LINKER_LAUNCHER "${CMAKE_COMMAND};-E;env;NODE_PATH=/usr/share/nodejs")
set(CMAKE_CXX_LINKER_LAUNCHER "${CMAKE_COMMAND};-E;env;NODE_PATH=/usr/share/nodejs")
