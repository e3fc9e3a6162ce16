# velloran_plugin_module(TARGET SUFFIX FOLDER)
# A plug-in shared object named "Velloran" + SUFFIX in FOLDER, that exports only
# what the exports.map beside the calling CMakeLists.txt names, with every other
# symbol (its copy of the library and of JUCE) hidden and nothing left undefined.
function(velloran_plugin_module target suffix folder)
  set_target_properties(${target} PROPERTIES
    OUTPUT_NAME "Velloran"
    PREFIX ""
    SUFFIX ${suffix}
    LIBRARY_OUTPUT_DIRECTORY ${folder}
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON
    LINK_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/exports.map)
  target_link_options(${target} PRIVATE
    -Wl,--version-script=${CMAKE_CURRENT_SOURCE_DIR}/exports.map
    -Wl,--no-undefined)
endfunction()
