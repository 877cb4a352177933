# The page scripts of framework/scripts, compiled into the host as text.
# Sets OUTPUT_VAR to the generated C++ source, which goes with framework/core.
function(korvel_page_scripts OUTPUT_VAR ROOT BINARY_DIR)
  file(GLOB scripts CONFIGURE_DEPENDS "${ROOT}/framework/scripts/*.js")
  set(output "${BINARY_DIR}/generated/page_scripts_data.cpp")
  # A list would be split into several arguments on the way.
  string(REPLACE ";" "|" joined "${scripts}")
  add_custom_command(
    OUTPUT "${output}"
    COMMAND ${CMAKE_COMMAND} "-DOUTPUT=${output}" "-DSCRIPTS=${joined}"
            -P "${ROOT}/config/tools/embed_page_scripts.cmake"
    DEPENDS ${scripts} "${ROOT}/config/tools/embed_page_scripts.cmake"
    COMMENT "Embedding the page scripts"
    VERBATIM)
  set(${OUTPUT_VAR} "${output}" PARENT_SCOPE)
endfunction()
