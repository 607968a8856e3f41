# The browser build's programs, from the same game/main.cpp as the desktop's:
#   towndefuse       the page's game (towndefuse.js + .wasm + .data): the data folder packed in,
#                    the preferences in IndexedDB, a frame at each of the page's display refreshes
#   towndefuse-node  the same game headless for node (files from the real file system): bots,
#                    benchmarks and recordings of the WebAssembly build (scripts/bench-web)
set(td_web_dir "${PROJECT_SOURCE_DIR}/engine/platform/web")
set(td_font /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf)
set(td_web_common -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=67108864)

target_link_options(towndefuse PRIVATE ${td_web_common} -sENVIRONMENT=web
  "--preload-file=${PROJECT_SOURCE_DIR}/data@/data" "--exclude-file=*.tmp"
  # The UI's font, where the desktop finds it (fonts-dejavu-core).
  "--preload-file=${td_font}@${td_font}"
  "--pre-js=${td_web_dir}/storage.pre.js" "--js-library=${td_web_dir}/pixel_ratio.lib.js" -lidbfs.js
  "-sEXPORTED_FUNCTIONS=_main,_td_console,_td_page_hidden,_malloc,_free"
  "-sEXPORTED_RUNTIME_METHODS=ccall,cwrap")
# The data is packed when the game links: a changed data file links it again.
file(GLOB_RECURSE td_data_files CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/data/*")
set_property(TARGET towndefuse APPEND PROPERTY LINK_DEPENDS "${td_web_dir}/storage.pre.js" "${td_web_dir}/pixel_ratio.lib.js"
             ${td_data_files})

add_executable(towndefuse-node game/main.cpp)
td_target(towndefuse-node)
target_link_libraries(towndefuse-node PRIVATE game engine CLI11::CLI11)
target_compile_definitions(towndefuse-node PRIVATE TD_VERSION="${PROJECT_VERSION}")
target_link_options(towndefuse-node PRIVATE ${td_web_common} -sENVIRONMENT=node -sNODERAWFS=1 -sEXIT_RUNTIME=1)
