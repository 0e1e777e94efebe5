# Builds each probe of the layer walls and checks the outcome: cmake -DBUILD_DIR=<build folder>
# -DPROBES=<target|BUILDS or FAILS|header;...> -P CheckLayerWalls.cmake
set(wrong)
# The compilers' messages in English, whatever the locale of the build.
set(ENV{LC_ALL} C)
set(ENV{LANG} C)
foreach(probe IN LISTS PROBES)
    string(REPLACE "|" ";" parts "${probe}")
    list(GET parts 0 target)
    list(GET parts 1 expected)
    list(GET parts 2 header)
    execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} --target ${target}
                    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
    # The probed header itself not found, in the words of GCC, Clang or MSVC; not a header that
    # it includes in turn.
    set(missing FALSE)
    foreach(words "${header}: No such file" "'${header}' file not found"
                  "Cannot open include file: '${header}'")
        string(FIND "${output}" "${words}" at)
        if(NOT at EQUAL -1)
            set(missing TRUE)
        endif()
    endforeach()
    if(expected STREQUAL "BUILDS" AND NOT result EQUAL 0)
        list(APPEND wrong "${target} should build:\n${output}")
    elseif(expected STREQUAL "FAILS" AND (result EQUAL 0 OR NOT missing))
        list(APPEND wrong "${target} should fail for ${header}, which it must not see:\n${output}")
    endif()
endforeach()
if(wrong)
    string(JOIN "\n" message ${wrong})
    message(FATAL_ERROR "${message}")
endif()
message(STATUS "every layer sees the headers of the layers it links, and no others")
