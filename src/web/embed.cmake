# embed.cmake: cmake -DSCRIPT=engine.js -DWASM=engine.wasm -DOUT=file.cpp -P
# embed.cmake writes the C++ file that holds the page's engine: its script
# as a string and its module as bytes (draw/explorer_engine.h). The script
# goes into a script element of the page, so it must not hold what would
# end or alter one there.
file(READ ${SCRIPT} script)
string(TOLOWER "${script}" lower)
foreach(forbidden "</script" "<!--" "<script" ")kordavin_engine\"")
  string(FIND "${lower}" "${forbidden}" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "${SCRIPT} holds '${forbidden}', which cannot stand in the page's script element")
  endif()
endforeach()
file(READ ${WASM} hex HEX)
string(LENGTH "${hex}" digits)
math(EXPR bytes "${digits} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," hex "${hex}")
string(REGEX REPLACE "((0x..,){32})" "\\1\n" hex "${hex}")
file(WRITE ${OUT} "// explorer_engine.cpp - the page's engine (src/web/engine.cpp built by\n"
  "// emscripten), made by CMake (src/web/embed.cmake): do not edit.\n"
  "#include \"draw/explorer_engine.h\"\n\nnamespace kordavin::internal {\nnamespace {\n"
  "const char kScript[] = R\"kordavin_engine(${script})kordavin_engine\";\n"
  "const unsigned char kWasm[${bytes}] = {\n${hex}};\n}  // namespace\n\n"
  "PageEngine ExplorerEngine() { return {kScript, {kWasm, sizeof kWasm}}; }\n\n}  // namespace kordavin::internal\n")
