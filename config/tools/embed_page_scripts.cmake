# Build-time step: writes a C++ source that holds each page script's text
# byte for byte, named after its file.
#   cmake -DOUTPUT=page_scripts.cpp "-DSCRIPTS=a.js|b.js" -P embed_page_scripts.cmake
# The output is rewritten only when its text changes.
string(REPLACE "|" ";" SCRIPTS "${SCRIPTS}")
set(text "// Written by the build from framework/scripts/*.js; edit those instead.\n")
string(APPEND text "#include \"framework/scripts/page_script_sources.hpp\"\n\nnamespace fw::scripts {\n")
foreach(script IN LISTS SCRIPTS)
  get_filename_component(name "${script}" NAME_WE)
  file(READ "${script}" hex HEX)
  string(LENGTH "${hex}" digits)
  math(EXPR size "${digits} / 2")
  # Every byte as a hex escape, 32 to a line: no character of the script can
  # end the literal early.
  string(REGEX REPLACE "(..)" "\\\\x\\1" escaped "${hex}")
  string(REGEX REPLACE "(\\\\x..\\\\x..\\\\x..\\\\x..\\\\x..\\\\x..\\\\x..\\\\x..\\\\x..\\\\x..\\\\x..\\\\x..\\\\x..\\\\x..\\\\x..\\\\x..)"
         "\\1\"\n    \"" escaped "${escaped}")
  string(APPEND text "extern const std::string_view ${name}{\n    \"${escaped}\",\n    ${size}};\n")
endforeach()
string(APPEND text "}  // namespace fw::scripts\n")
set(previous "")
if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" previous)
endif()
if(NOT previous STREQUAL text)
  file(WRITE "${OUTPUT}" "${text}")
endif()
