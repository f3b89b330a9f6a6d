# cmake -P: copies the page, the game and its data into SITE_DIR and writes
# data/files.json, the list the page loads with progress.
if(NOT IS_DIRECTORY "${DATA_DIR}" OR NOT EXISTS "${DATA_DIR}/ruvar.bor")
  message(FATAL_ERROR "No game data in ${DATA_DIR}: build the linux preset's game_data target first "
                      "(cmake --preset linux && cmake --build --preset linux --target game_data), or set VELKOR_DATA_DIR.")
endif()

file(MAKE_DIRECTORY "${SITE_DIR}/data")
foreach(source IN LISTS PAGE_FILES GAME_FILES VOICED_LINE)
  if(source)
    file(COPY "${source}" DESTINATION "${SITE_DIR}")
  endif()
endforeach()

file(GLOB data_files RELATIVE "${DATA_DIR}" "${DATA_DIR}/*")
list(SORT data_files)
set(entries "")
foreach(name IN LISTS data_files)
  if(IS_DIRECTORY "${DATA_DIR}/${name}")
    continue()
  endif()
  file(COPY "${DATA_DIR}/${name}" DESTINATION "${SITE_DIR}/data")
  file(SIZE "${DATA_DIR}/${name}" bytes)
  list(APPEND entries "{\"name\": \"data/${name}\", \"bytes\": ${bytes}}")
endforeach()
list(JOIN entries ",\n    " joined)
file(WRITE "${SITE_DIR}/data/files.json.new" "{\n  \"files\": [\n    ${joined}\n  ]\n}\n")
file(COPY_FILE "${SITE_DIR}/data/files.json.new" "${SITE_DIR}/data/files.json" ONLY_IF_DIFFERENT)
file(REMOVE "${SITE_DIR}/data/files.json.new")
