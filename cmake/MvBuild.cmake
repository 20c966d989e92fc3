# Compiler settings and helper functions shared by every target.

find_program(MV_CCACHE ccache)
if(MV_CCACHE)
    set(CMAKE_C_COMPILER_LAUNCHER ${MV_CCACHE})
    set(CMAKE_CXX_COMPILER_LAUNCHER ${MV_CCACHE})
endif()

add_compile_options(-Wall -Wextra -ffp-contract=off
                    "-fmacro-prefix-map=${CMAKE_SOURCE_DIR}/=")

if(MV_SANITIZE)
    add_compile_options(-fsanitize=${MV_SANITIZE} -fno-omit-frame-pointer
                        -fno-sanitize-recover=all)
    add_link_options(-fsanitize=${MV_SANITIZE})
endif()

if(MV_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        message(FATAL_ERROR "MV_FUZZ needs clang")
    endif()
    # Coverage for the whole library, not only the fuzz targets.
    add_compile_options(-fsanitize=fuzzer-no-link)
endif()

# Plug-ins and shared libraries are named as on Windows, without the "lib" prefix.
set(CMAKE_SHARED_MODULE_PREFIX "")

set(MV_PLUGIN_EXPORTS ${CMAKE_CURRENT_LIST_DIR}/MvPluginExports.map)

# mv_configure_plugin(<target> <output name>): the settings every plug-in module shares.
# It carries a private copy of the colour library whose symbols stay inside it, and
# exports only the plug-in entry points (MvPluginExports.map); MvError and the interface
# classes are still caught and called across the boundary, which matches types by name.
function(mv_configure_plugin target output)
    set_target_properties(${target} PROPERTIES
        OUTPUT_NAME ${output}
        PREFIX ""
        CXX_VISIBILITY_PRESET hidden
        VISIBILITY_INLINES_HIDDEN ON)
    target_link_libraries(${target} PRIVATE MvColorLib)
    if(UNIX AND NOT APPLE)
        target_link_options(${target} PRIVATE -Wl,--exclude-libs,ALL
                            "-Wl,--version-script=${MV_PLUGIN_EXPORTS}")
        set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${MV_PLUGIN_EXPORTS})
    endif()
endfunction()

# The folder every plug-in deliverable is built into, the one a host loads.
set(MV_PLUGIN_DIR ${CMAKE_BINARY_DIR}/bin/plugins)

# mv_add_plugin(<Name> <sources...>): the plug-in deliverable Mv<Name>, a module named
# like MvSimulon.so, built into MV_PLUGIN_DIR.
function(mv_add_plugin name)
    add_library(Mv${name} MODULE ${ARGN})
    mv_configure_plugin(Mv${name} Mv${name})
    set_target_properties(Mv${name} PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${MV_PLUGIN_DIR})
endfunction()

set(MV_TEST_SHARDS 4 CACHE STRING "Processes each test binary is split into")

# mv_add_test_area(<Area> <sources...>): one GoogleTest binary per source area.
function(mv_add_test_area area)
    set(target ${area}Tests)
    add_executable(${target} ${ARGN})
    target_link_libraries(${target} PRIVATE MvTestSupport GTest::gtest_main GTest::gmock)
    # Test code compiles four times faster unoptimised with line tables only; the library
    # it tests keeps its own optimisation and full debug information.
    target_compile_options(${target} PRIVATE $<$<CONFIG:Debug>:-O0 -g1>)
    # A few processes per binary instead of one per test: sanitizer start-up dominates
    # otherwise. Run a binary directly with --gtest_filter to pick single tests.
    math(EXPR last "${MV_TEST_SHARDS} - 1")
    foreach(shard RANGE ${last})
        add_test(NAME ${area}.${shard} COMMAND ${target} --gtest_brief=1)
        set_tests_properties(${area}.${shard} PROPERTIES LABELS ${area}
            ENVIRONMENT "GTEST_TOTAL_SHARDS=${MV_TEST_SHARDS};GTEST_SHARD_INDEX=${shard}")
    endforeach()
endfunction()

# mv_add_benchmark(<name> <sources...>)
function(mv_add_benchmark name)
    add_executable(${name} ${ARGN})
    target_link_libraries(${name} PRIVATE MvColorLib benchmark::benchmark_main)
endfunction()

# mv_add_fuzzer(<name> <source>): a libFuzzer target with MV_FUZZ, otherwise a
# replayer over fuzz/corpus/<name> that CTest runs.
function(mv_add_fuzzer name source)
    add_executable(${name} ${source})
    target_link_libraries(${name} PRIVATE MvColorLib)
    if(MV_FUZZ)
        target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
        target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    else()
        target_link_libraries(${name} PRIVATE MvFuzzReplay)
        if(MV_BUILD_TESTS)
            add_test(NAME Fuzz.${name}
                     COMMAND ${name} ${CMAKE_SOURCE_DIR}/fuzz/corpus/${name})
            set_tests_properties(Fuzz.${name} PROPERTIES LABELS fuzz)
        endif()
    endif()
endfunction()
