# The explorer page's engine (src/web/engine.cpp): the reader, the search
# and the route of the program, compiled to WebAssembly with emscripten's
# em++ and built into kordavin-route, which puts it in every page it writes
# (draw/explorer.h). KORDAVIN_PAGE_ENGINE: ON (em++ required), OFF, or AUTO
# (where em++ is found). Without it the pages show their grid but do not
# edit or solve one. Included from the top CMakeLists.txt; sets
# kordavin_page_engine and kordavin_page_engine_source (the generated C++
# file that holds the engine, or src/draw/no_engine.cpp).
set(KORDAVIN_PAGE_ENGINE AUTO CACHE STRING
    "Build the page's editing engine with emscripten (em++): ON, OFF, or AUTO (where found)")
set_property(CACHE KORDAVIN_PAGE_ENGINE PROPERTY STRINGS ON OFF AUTO)
set(kordavin_page_engine_packages "emscripten node-acorn")
set(kordavin_page_engine OFF)
if(kordavin_pages AND NOT KORDAVIN_PAGE_ENGINE STREQUAL "OFF")
  find_program(KORDAVIN_EMXX em++)
  if(KORDAVIN_EMXX)
    set(kordavin_page_engine ON)
  elseif(KORDAVIN_PAGE_ENGINE STREQUAL "ON")
    message(FATAL_ERROR "KORDAVIN_PAGE_ENGINE=ON, but em++ is not found (apt-get install ${kordavin_page_engine_packages})")
  endif()
endif()
if(NOT kordavin_pages)
  set(kordavin_page_engine_source "")
elseif(NOT kordavin_page_engine)
  message(STATUS "kordavin-route pages: without their editing engine (for pages that edit and solve grids: "
                 "apt-get install ${kordavin_page_engine_packages})")
  set(kordavin_page_engine_source src/draw/no_engine.cpp)
else()
  message(STATUS "kordavin-route pages: with their editing engine (${KORDAVIN_EMXX})")
  # Debian's node does not look in Debian's module folder, where the
  # optimiser's acorn is.
  set(kordavin_em_env ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs)
  set(kordavin_em_flags -std=c++20 -O2 -fexceptions -Wall -Wextra -Wshadow -Wconversion
      -DKORDAVIN_VERSION="${PROJECT_VERSION}" -I${PROJECT_SOURCE_DIR}/src -I${PROJECT_SOURCE_DIR}/include)
  if(KORDAVIN_WERROR)
    list(APPEND kordavin_em_flags -Werror)
  endif()
  # The x86 kernels build empty here (kernels/simd.h): the portable set runs.
  file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/web)
  set(kordavin_em_objects "")
  foreach(source ${kordavin_search_sources} src/route/check.cpp src/route/route_text.cpp src/library/kordavin.cpp
                 src/web/engine.cpp)
    string(REPLACE "/" "_" object ${source})
    set(object ${PROJECT_BINARY_DIR}/web/${object}.o)
    add_custom_command(OUTPUT ${object}
      COMMAND ${kordavin_em_env} ${KORDAVIN_EMXX} ${kordavin_em_flags} -MD -MF ${object}.d -c
              ${PROJECT_SOURCE_DIR}/${source} -o ${object}
      DEPENDS ${source} DEPFILE ${object}.d
      COMMENT "em++ ${source}" VERBATIM)
    list(APPEND kordavin_em_objects ${object})
  endforeach()
  set(kordavin_em_exports _kd_read _kd_solve _kd_message _kd_rows _kd_columns _kd_kinds _kd_answer _kd_counts
      _kd_route _kd_route_cells _kd_route_text _malloc _free)
  string(REPLACE ";" "," kordavin_em_exports "${kordavin_em_exports}")
  # The script and the module apart: the page inflates the module itself
  # and hands it over (wasmBinary), so that nothing is fetched.
  add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/web/engine.js ${PROJECT_BINARY_DIR}/web/engine.wasm
    COMMAND ${kordavin_em_env} ${KORDAVIN_EMXX} -O2 -fexceptions ${kordavin_em_objects}
            -o ${PROJECT_BINARY_DIR}/web/engine.js -sENVIRONMENT=worker -sMODULARIZE=1
            -sEXPORT_NAME=KordavinEngine -sALLOW_MEMORY_GROWTH=1 -sMAXIMUM_MEMORY=2GB
            -sEXPORTED_FUNCTIONS=${kordavin_em_exports}
            -sEXPORTED_RUNTIME_METHODS=UTF8ToString
    DEPENDS ${kordavin_em_objects}
    COMMENT "em++: the page's engine" VERBATIM)
  set(kordavin_page_engine_source ${PROJECT_BINARY_DIR}/explorer_engine.cpp)
  add_custom_command(OUTPUT ${kordavin_page_engine_source}
    COMMAND ${CMAKE_COMMAND} -DSCRIPT=${PROJECT_BINARY_DIR}/web/engine.js -DWASM=${PROJECT_BINARY_DIR}/web/engine.wasm
            -DOUT=${kordavin_page_engine_source} -P ${PROJECT_SOURCE_DIR}/src/web/embed.cmake
    DEPENDS ${PROJECT_BINARY_DIR}/web/engine.js ${PROJECT_BINARY_DIR}/web/engine.wasm src/web/embed.cmake
    COMMENT "the page's engine into kordavin-route" VERBATIM)
endif()
