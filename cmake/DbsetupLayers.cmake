# Each folder of the program is a layer: a library whose include directory is its own folder, so
# that its headers are included by their names ("FileSystem.h"). A library sees its own headers
# and those of the layers it links, and nothing else: an include in the wrong direction (platform/
# including a header of core/) finds no such file and fails to build, on every host.

# dbsetup_add_layer(<target> [HEADERS_ONLY] [USES <targets...>])
# A static library over the sources that the calling folder adds with target_sources(), or, with
# HEADERS_ONLY, a library of headers alone.
function(dbsetup_add_layer target)
    cmake_parse_arguments(LAYER "HEADERS_ONLY" "" "USES" ${ARGN})
    if(LAYER_HEADERS_ONLY)
        add_library(${target} INTERFACE)
        target_include_directories(${target} INTERFACE
            "$<BUILD_INTERFACE:${CMAKE_CURRENT_SOURCE_DIR}>")
        target_link_libraries(${target} INTERFACE ${LAYER_USES})
        return()
    endif()
    add_library(${target} STATIC)
    target_include_directories(${target} PUBLIC "$<BUILD_INTERFACE:${CMAKE_CURRENT_SOURCE_DIR}>")
    target_link_libraries(${target} PUBLIC ${LAYER_USES})
endfunction()
