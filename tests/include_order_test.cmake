# The include-order check on small trees: a tree that keeps the order passes; each way an include
# can go wrong fails it, with the file and the header named.
#   cmake -DCHECKER=<cmake/check_include_order.cmake> -DWORK=<scratch folder> -P include_order_test.cmake
set(layers "low;high")

# Writes a tree under WORK/<name>: `files` alternates paths and include lines.
function(make_tree name)
  set(dir "${WORK}/${name}")
  file(REMOVE_RECURSE "${dir}")
  file(WRITE "${dir}/engine/core/a.h" "#pragma once\n")
  file(WRITE "${dir}/game/low/l.h" "#pragma once\n#include \"engine/core/a.h\"\n")
  file(WRITE "${dir}/game/high/h.cpp" "#include \"game/high/h.h\"\n#include \"game/low/l.h\"\n")
  file(WRITE "${dir}/game/main.cpp" "#include \"game/high/h.h\"\n#include \"game/game_types.h\"\n")
  set(args ${ARGN})
  while(args)
    list(POP_FRONT args path line)
    file(APPEND "${dir}/${path}" "${line}\n")
  endwhile()
endfunction()

function(expect name outcome expected)
  execute_process(COMMAND "${CMAKE_COMMAND}" "-DSOURCE_DIR=${WORK}/${name}" "-DGAME_LAYERS=${layers}" -P "${CHECKER}"
                  RESULT_VARIABLE rc ERROR_VARIABLE err OUTPUT_QUIET)
  string(REPLACE "\n" " " err "${err}")
  string(REGEX REPLACE " +" " " err "${err}")
  if(outcome STREQUAL "passes" AND NOT rc EQUAL 0)
    message(SEND_ERROR "${name}: the check failed a tree in order: ${err}")
  elseif(outcome STREQUAL "fails")
    if(rc EQUAL 0)
      message(SEND_ERROR "${name}: the check passed a wrong include")
    elseif(NOT err MATCHES "${expected}")
      message(SEND_ERROR "${name}: the check failed without saying '${expected}': ${err}")
    endif()
  endif()
endfunction()

make_tree(in_order)
expect(in_order passes "")

make_tree(upwards "game/low/l.h" "#include \"game/high/h.h\"")
expect(upwards fails "game/low/l.h includes game/high/h.h: low/ comes before high/")

make_tree(root_header "game/low/l.cpp" "#include \"game/game_types.h\"")
expect(root_header fails "game/low/l.cpp includes game/game_types.h: only the game's root files include it")

make_tree(unknown_folder "game/stray/s.cpp" "#include \"game/low/l.h\"")
expect(unknown_folder fails "game/stray/s.cpp: the folder stray/ has no place in the order")

make_tree(engine_includes_game "engine/core/a.cpp" "#include \"game/low/l.h\"")
expect(engine_includes_game fails "engine/core/a.cpp includes game/low/l.h: the engine never includes the game")
