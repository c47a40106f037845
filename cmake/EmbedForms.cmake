# project_embed_forms(<target> <form files...>)
# Compiles the form files into <target>: a generated source registers each file's text under its
# file name at start-up (platform/core/form_resources.h finds it by name). The source is an object
# library whose objects reach the final executable directly, so a static library's forms are not
# dropped by the linker for want of a reference.
set(PROJECT_EMBED_FORMS_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/EmbedFormsScript.cmake)

function(project_embed_forms target)
  set(files)
  foreach(file IN LISTS ARGN)
    get_filename_component(abs ${file} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    list(APPEND files ${abs})
  endforeach()
  if(NOT files)
    message(FATAL_ERROR "project_embed_forms(${target}): no form files given")
  endif()
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${target}_forms.cpp)
  string(REPLACE ";" "|" joined "${files}")
  add_custom_command(
    OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -DOUTPUT=${out} -DTARGET=${target} "-DINPUTS=${joined}"
            -P ${PROJECT_EMBED_FORMS_SCRIPT}
    DEPENDS ${files} ${PROJECT_EMBED_FORMS_SCRIPT}
    COMMENT "Embedding form files into ${target}"
    VERBATIM)
  set(objects ${target}_forms)
  add_library(${objects} OBJECT ${out})
  target_link_libraries(${objects} PRIVATE platform_core)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "EXECUTABLE")
    target_sources(${target} PRIVATE $<TARGET_OBJECTS:${objects}>)
  else()
    target_sources(${target} INTERFACE $<TARGET_OBJECTS:${objects}>)
  endif()
  add_dependencies(${target} ${objects})
endfunction()
