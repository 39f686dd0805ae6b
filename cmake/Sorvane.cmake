# Small helpers that keep each folder's CMakeLists.txt to a line or two.

# Adds every folder below (and including) the given one that carries a CMakeLists.txt,
# parents before children. A folder's own CMakeLists.txt never adds its sub-folders.
function(sorvane_add_area dir)
    set(_abs "${CMAKE_SOURCE_DIR}/${dir}")
    if(NOT IS_DIRECTORY "${_abs}")
        return()
    endif()
    if(EXISTS "${_abs}/CMakeLists.txt")
        add_subdirectory("${_abs}" "${CMAKE_BINARY_DIR}/${dir}")
    endif()
    file(GLOB _children RELATIVE "${_abs}" "${_abs}/*")
    list(SORT _children)
    foreach(_c IN LISTS _children)
        if(IS_DIRECTORY "${_abs}/${_c}")
            sorvane_add_area("${dir}/${_c}")
        endif()
    endforeach()
endfunction()

set(SORVANE_WARNINGS -Wall -Wextra -Wno-unused-parameter)

# Nearly every source parses the whole of JUCE, which costs more than its own code: each
# target's sources are compiled a few at a time as one translation unit. Names at file scope
# (anonymous namespaces included) must therefore be unique within a target; sources that pull
# in X11's headers, whose names clash with JUCE's, stay on their own.
option(SORVANE_UNITY "Compile each target's sources in batches" ON)

# Keeps the given sources of a target out of the batches.
function(sorvane_keep_apart target)
    set_property(SOURCE ${ARGN} TARGET_DIRECTORY ${target} PROPERTY SKIP_UNITY_BUILD_INCLUSION ON)
endfunction()

# Keeps the sources among the given ones that include X11's headers out of a target's batches.
function(_sorvane_keep_x11_apart target)
    foreach(_f IN LISTS ARGN)
        file(STRINGS "${_f}" _x11 REGEX "#include [<\"](X11/|.*X11)")
        if(_x11)
            sorvane_keep_apart(${target} "${_f}")
        endif()
    endforeach()
endfunction()

# sorvane_library(<name> [DEPS targets...] [SOURCES extra...])
# A static library of every .cpp/.c directly in the calling folder. Sources include each
# other from the repository root ("engine/compressor/CompressorEngine.h").
function(sorvane_library name)
    cmake_parse_arguments(A "" "" "DEPS;SOURCES" ${ARGN})
    file(GLOB _src CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.c")
    add_library(${name} STATIC ${_src} ${A_SOURCES})
    target_include_directories(${name} PUBLIC "${CMAKE_SOURCE_DIR}")
    target_link_libraries(${name} PUBLIC sorvane_juce ${A_DEPS})
    target_compile_options(${name} PRIVATE ${SORVANE_WARNINGS})
    set_target_properties(${name} PROPERTIES UNITY_BUILD ${SORVANE_UNITY})
    _sorvane_keep_x11_apart(${name} ${_src})
endfunction()

# sorvane_test(<name> [DEPS targets...] [LABELS labels...] [THREADS] [SERIAL])
# One GoogleTest executable of every .cpp directly in the calling folder, with the shared
# test main (JUCE's GUI initialiser held for the whole run). THREADS marks tests that also run
# in the ThreadSanitizer build; other tests are left out of that build. SERIAL tests run
# with no other test beside them.
function(sorvane_test name)
    cmake_parse_arguments(A "THREADS;SERIAL" "" "DEPS;LABELS" ${ARGN})
    if(SORVANE_SANITIZE STREQUAL "thread" AND NOT A_THREADS)
        return()
    endif()
    file(GLOB _src CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
    add_executable(${name} ${_src})
    target_link_libraries(${name} PRIVATE sorvane_test_main ${A_DEPS} GTest::gtest GTest::gmock)
    target_compile_options(${name} PRIVATE ${SORVANE_WARNINGS})
    set_target_properties(${name} PROPERTIES UNITY_BUILD ${SORVANE_UNITY})
    _sorvane_keep_x11_apart(${name} ${_src})
    set(_labels ${A_LABELS})
    if(A_THREADS)
        list(APPEND _labels threads)
    endif()
    # The properties are set by a script of our own that runs after discovery: lists passed
    # through gtest_discover_tests's PROPERTIES come out flattened, so a second label or a
    # second environment variable would shift every property after it.
    if(A_SERIAL)
        set(_serial TRUE)
    else()
        set(_serial FALSE)
    endif()
    # Tests that open windows each take a display of their own from the pool the test script
    # offers (see scripts/services.sh): keyboard focus and the active application are per
    # display. Without a pool they share the display they were started on and take turns on it:
    # the test main waits for its turn when SORVANE_TEST_OPENS_WINDOWS is set.
    if("gui" IN_LIST _labels)
        set(_groups "displays:1")
        set(_windows_env ";SORVANE_TEST_OPENS_WINDOWS=1")
    else()
        set(_groups "")
        set(_windows_env "")
    endif()
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60)
    set(_script "${CMAKE_CURRENT_BINARY_DIR}/${name}_properties.cmake")
    file(WRITE "${_script}"
        "foreach(_test IN LISTS ${name}_TESTS)\n"
        "    set_tests_properties(\"\${_test}\" PROPERTIES\n"
        "        LABELS \"${_labels}\" TIMEOUT 300 RUN_SERIAL ${_serial}\n"
        "        ENVIRONMENT \"SORVANE_SOURCE_DIR=${CMAKE_SOURCE_DIR};SORVANE_BINARY_DIR=${CMAKE_BINARY_DIR}${_windows_env}\")\n"
        "    if(NOT \"${_groups}\" STREQUAL \"\")\n"
        "        set_tests_properties(\"\${_test}\" PROPERTIES RESOURCE_GROUPS \"${_groups}\")\n"
        "    endif()\n"
        "endforeach()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${_script}")
endfunction()

# sorvane_bench(<name> SOURCES files... [DEPS targets...])
function(sorvane_bench name)
    cmake_parse_arguments(A "" "" "DEPS;SOURCES" ${ARGN})
    add_executable(${name} ${A_SOURCES})
    target_link_libraries(${name} PRIVATE benchmark::benchmark ${A_DEPS})
    target_compile_options(${name} PRIVATE ${SORVANE_WARNINGS})
endfunction()
