# Checks which way the project's includes go (run as a script: cmake -P):
#   - nothing under engine/ includes a header of game/;
#   - a file in a folder of game/ includes game headers of its own folder and of folders earlier
#     in GAME_LAYERS only, never of a later folder nor the root's (game_types.h, which registers
#     them all); the root's own files may include any.
# GAME_LAYERS is the order written in game/CMakeLists.txt. Every fault is listed, then the
# script fails.
#
#   cmake -DSOURCE_DIR=<project> "-DGAME_LAYERS=rules;scenery;..." [-DSTAMP=<file>] -P check_include_order.cmake
if(NOT SOURCE_DIR OR NOT GAME_LAYERS)
  message(FATAL_ERROR "check_include_order: give -DSOURCE_DIR=<project> and -DGAME_LAYERS=<folders, lowest first>")
endif()

set(faults "")
set(include_regex "^[ \t]*#[ \t]*include[ \t]*\"game/[^\"]*\"")

file(GLOB_RECURSE engine_files "${SOURCE_DIR}/engine/*.h" "${SOURCE_DIR}/engine/*.cpp")
foreach(file IN LISTS engine_files)
  file(STRINGS "${file}" lines REGEX "${include_regex}")
  file(RELATIVE_PATH rel "${SOURCE_DIR}" "${file}")
  foreach(line IN LISTS lines)
    string(REGEX MATCH "game/[^\"]*" header "${line}")
    list(APPEND faults "${rel} includes ${header}: the engine never includes the game")
  endforeach()
endforeach()

file(GLOB_RECURSE game_files "${SOURCE_DIR}/game/*.h" "${SOURCE_DIR}/game/*.cpp")
foreach(file IN LISTS game_files)
  file(RELATIVE_PATH rel "${SOURCE_DIR}/game" "${file}")
  if(NOT rel MATCHES "^([^/]+)/")
    continue()  # main.cpp and game_types.*: above every folder
  endif()
  set(folder "${CMAKE_MATCH_1}")
  list(FIND GAME_LAYERS "${folder}" at)
  if(at EQUAL -1)
    list(APPEND faults "game/${rel}: the folder ${folder}/ has no place in the order of game/CMakeLists.txt")
    continue()
  endif()
  file(STRINGS "${file}" lines REGEX "${include_regex}")
  foreach(line IN LISTS lines)
    string(REGEX MATCH "game/[^\"]*" header "${line}")
    if(NOT header MATCHES "^game/([^/]+)/")
      list(APPEND faults "game/${rel} includes ${header}: only the game's root files include it")
      continue()
    endif()
    set(target "${CMAKE_MATCH_1}")
    list(FIND GAME_LAYERS "${target}" target_at)
    if(target_at GREATER at)
      list(APPEND faults "game/${rel} includes ${header}: ${folder}/ comes before ${target}/ in the order of game/CMakeLists.txt")
    elseif(target_at EQUAL -1)
      list(APPEND faults "game/${rel} includes ${header}: ${target}/ has no place in the order of game/CMakeLists.txt")
    endif()
  endforeach()
endforeach()

if(faults)
  list(LENGTH faults count)
  list(JOIN faults "\n  " text)
  list(JOIN GAME_LAYERS " " order)
  message(FATAL_ERROR "include order: ${count} include(s) go the wrong way:\n  ${text}\n"
                      "The game's folders, lowest first: ${order}")
endif()
if(STAMP)
  file(TOUCH "${STAMP}")
endif()
