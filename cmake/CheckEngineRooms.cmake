# Fails when a room of the engine includes a room above it. The rooms, lowest
# first: formats (file formats, free of the engine) and core; draw, gl and
# sound beside each other (gl reads only the blend modes of draw); present
# above gl and draw; start (the engine thread's start) above them all. Run with
#   cmake -DSOURCE_DIR=<repository> -P cmake/CheckEngineRooms.cmake
cmake_minimum_required(VERSION 3.20)
if(NOT SOURCE_DIR)
  message(FATAL_ERROR "Set SOURCE_DIR to the repository's root.")
endif()

# Each room and the rooms it may not include.
set(formats_forbidden core gl draw sound present start hosts)
set(core_forbidden gl draw sound present start hosts)
set(draw_forbidden gl sound present start hosts)
set(gl_forbidden draw sound present start hosts)
set(sound_forbidden gl draw present start hosts)
set(present_forbidden sound start hosts)
set(allowed engine/draw/blend_mode.h)

set(failures 0)
foreach(room formats core draw gl sound present)
  file(GLOB_RECURSE files "${SOURCE_DIR}/engine/${room}/*.h" "${SOURCE_DIR}/engine/${room}/*.cc"
       "${SOURCE_DIR}/engine/${room}/*.c")
  foreach(file ${files})
    file(STRINGS "${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"engine/")
    foreach(line ${lines})
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*" "\\1" included "${line}")
      string(REGEX MATCH "^engine/([a-z_]+)/" _ "${included}")
      set(target_room "${CMAKE_MATCH_1}")
      if(target_room IN_LIST ${room}_forbidden AND NOT included IN_LIST allowed)
        file(RELATIVE_PATH shown "${SOURCE_DIR}" "${file}")
        message(SEND_ERROR "${shown} (room ${room}) includes ${included}")
        math(EXPR failures "${failures} + 1")
      endif()
    endforeach()
  endforeach()
endforeach()
if(failures GREATER 0)
  message(FATAL_ERROR "${failures} include(s) reach into a room they may not see.")
endif()
