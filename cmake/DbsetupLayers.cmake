# Each folder of the program is a layer: a library of its own that links only the layers it may
# use. Its headers are included as "<folder>/<Header>.h" through an include root that holds that
# one folder and nothing else, and a library sees only its own root and those of the layers it
# links. So an include in the wrong direction (platform/ including settings/) fails to build.

# dbsetup_add_layer(<target> FOLDER <folder> [USES <layer targets...>])
# A static library over the sources that the folder adds with target_sources().
function(dbsetup_add_layer target)
    cmake_parse_arguments(LAYER "" "FOLDER" "USES" ${ARGN})
    add_library(${target} STATIC)
    dbsetup_include_root(${target} ${LAYER_FOLDER} PUBLIC)
    target_link_libraries(${target} PUBLIC ${LAYER_USES})
endfunction()

# dbsetup_include_root(<target> <folder> <PUBLIC|PRIVATE|INTERFACE>)
# Gives target the include root of folder (a path relative to the source tree).
function(dbsetup_include_root target folder scope)
    string(REPLACE "/" "-" name ${folder})
    get_filename_component(leaf ${folder} NAME)
    set(root ${PROJECT_BINARY_DIR}/include-roots/${name})
    if(NOT IS_SYMLINK ${root}/${leaf})
        file(MAKE_DIRECTORY ${root})
        file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder} ${root}/${leaf} SYMBOLIC RESULT failure)
        if(failure)
            # Windows lets only some users create symbolic links. Such a build still works, but
            # there every layer sees every header: the other builds check the directions.
            message(WARNING "No include root for ${folder} (${failure}): include directions "
                            "between the layers are not checked in this build")
            target_include_directories(${target} ${scope} ${PROJECT_SOURCE_DIR})
            return()
        endif()
    endif()
    target_include_directories(${target} ${scope} ${root})
endfunction()
