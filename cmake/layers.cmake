# The plug-in's layers as separate libraries whose dependencies point one way:
# platform below, then the parameter table, the note decision's pure parts, the
# detector, the defaults file and the editor, and the glue (core) on top.
#
# tamborix_layer(<target> <folder>) makes <folder> visible, under its own name,
# to the target and to whatever links it, and nothing else of the source tree:
# each target's include path holds only the folders of the layers it links, so
# an include against the direction of the layers does not build.
function(tamborix_layer target folder)
  set(root ${PROJECT_BINARY_DIR}/layers/${target})
  get_filename_component(parent ${root}/${folder} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder} ${root}/${folder} SYMBOLIC)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE ${root})
    return()
  endif()
  target_include_directories(${target} PUBLIC ${root})
  # The per-sample steps live in one file per subsystem; only the linker can
  # inline them into the sample loop (see TAMBORIX_LTO).
  if(TAMBORIX_LTO)
    target_compile_options(${target} PRIVATE -flto=auto -ffat-lto-objects)
  endif()
endfunction()
