# Builds each probe of the layer walls and checks the outcome: cmake -DBUILD_DIR=<build folder>
# -DPROBES=<target:BUILDS|FAILS;...> -P CheckLayerWalls.cmake
set(wrong)
# The compilers' messages in English, whatever the locale of the build.
set(ENV{LC_ALL} C)
set(ENV{LANG} C)
foreach(probe IN LISTS PROBES)
    string(REPLACE ":" ";" parts ${probe})
    list(GET parts 0 target)
    list(GET parts 1 expected)
    execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} --target ${target}
                    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
    # A header that cannot be found, in the words of GCC and Clang, or of MSVC.
    string(REGEX MATCH "No such file|file not found|Cannot open include file" missing "${output}")
    if(expected STREQUAL "BUILDS" AND NOT result EQUAL 0)
        list(APPEND wrong "${target} should build:\n${output}")
    elseif(expected STREQUAL "FAILS" AND (result EQUAL 0 OR NOT missing))
        list(APPEND wrong "${target} should fail for a header it cannot see:\n${output}")
    endif()
endforeach()
if(wrong)
    string(JOIN "\n" message ${wrong})
    message(FATAL_ERROR "${message}")
endif()
message(STATUS "every layer sees the headers of the layers it links, and no others")
