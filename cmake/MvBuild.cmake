# Compiler settings and helper functions shared by every target.

find_program(MV_CCACHE ccache)
if(MV_CCACHE)
    # Paths relative to the checkout, so that a clean build, another build folder and another
    # checkout hit (the debug info's paths are mapped below, so the working directory need
    # not be hashed); the precompiled headers of the tests need the sloppiness that ccache
    # names for them.
    set(launcher ${CMAKE_COMMAND} -E env CCACHE_BASEDIR=${CMAKE_SOURCE_DIR} CCACHE_NOHASHDIR=1
        CCACHE_SLOPPINESS=pch_defines,time_macros ${MV_CCACHE})
    set(CMAKE_C_COMPILER_LAUNCHER ${launcher})
    set(CMAKE_CXX_COMPILER_LAUNCHER ${launcher})
endif()

add_compile_options(-Wall -Wextra -ffp-contract=off
                    "-fmacro-prefix-map=${CMAKE_SOURCE_DIR}/="
                    "-fdebug-prefix-map=${CMAKE_SOURCE_DIR}/=")

# GCC 12 warns of overlapping copies inside std::string's own concatenation once it is
# inlined at -O2 (a false positive of that compiler; its later versions dropped it).
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    add_compile_options(-Wno-restrict)
endif()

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
    # The string pools keep no blocks here, whatever the sanitizers (MvMemoryCache.h).
    add_compile_definitions(MV_SANITIZED_BUILD)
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

# mv_add_plugin_objects(<target> <sources...>): code that several plug-in deliverables
# share, compiled once with the plug-ins' settings; each deliverable links the target.
function(mv_add_plugin_objects target)
    add_library(${target} OBJECT ${ARGN})
    set_target_properties(${target} PROPERTIES
        CXX_VISIBILITY_PRESET hidden
        VISIBILITY_INLINES_HIDDEN ON)
    target_link_libraries(${target} PRIVATE MvColorLib)
    target_include_directories(${target} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
endfunction()

# The folder of the vendor SDK libraries, the program's folder beside the plug-in folder
# (as on Windows, where the vendor DLLs sit next to the program).
set(MV_SDK_DIR ${CMAKE_BINARY_DIR}/bin)

# mv_add_sim_sdk(<name> <sources...>): the simulated SDK lib<name>.so in MV_SDK_DIR,
# built on the simulated-SDK kit; its folder holds the SDK header the plug-in includes.
function(mv_add_sim_sdk name)
    add_library(${name} SHARED ${ARGN})
    target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
    # Private: a plug-in links the SDK alone, as it links the vendor's; tests link the kit.
    target_link_libraries(${name} PRIVATE MvSimKit)
    set_target_properties(${name} PROPERTIES
        LIBRARY_OUTPUT_DIRECTORY ${MV_SDK_DIR}
        CXX_VISIBILITY_PRESET hidden
        BUILD_RPATH_USE_ORIGIN ON)
endfunction()

# mv_plugin_link_sdk(<Name> <sdk>): the plug-in Mv<Name> links the SDK library at build
# time and finds it through a run path relative to its own folder ($ORIGIN/..).
function(mv_plugin_link_sdk name sdk)
    target_link_libraries(Mv${name} PRIVATE ${sdk})
    set_target_properties(Mv${name} PROPERTIES BUILD_RPATH_USE_ORIGIN ON)
endfunction()

# mv_unoptimised_in_debug(<target>): the target compiles unoptimised in debug builds. For
# tests and front-end code, whose run time is the toolkit's and the library's: unoptimised
# they compile about twice as fast under the sanitizers and run about as fast.
function(mv_unoptimised_in_debug target)
    target_compile_options(${target} PRIVATE $<$<CONFIG:Debug>:-O0 -g1>)
endfunction()

# mv_toolkit_pch(<target>): the toolkit's headers that most front-end sources include,
# precompiled for the target's debug builds (release builds parse each file's own includes,
# which keeps them checked).
function(mv_toolkit_pch target)
    if(CMAKE_BUILD_TYPE STREQUAL "Debug")
        target_precompile_headers(${target} PRIVATE <wx/wx.h> <wx/bookctrl.h> <wx/filename.h>
            <wx/hyperlink.h> <wx/listctrl.h> <wx/notebook.h> <wx/spinctrl.h> <wx/splitter.h>
            <wx/tglbtn.h> <map> <string> <vector>)
    endif()
endfunction()

set(MV_TEST_SHARDS 4 CACHE STRING "Processes each test binary is split into")

# mv_add_test_area(<Area> <sources...>): one GoogleTest binary per source area.
function(mv_add_test_area area)
    set(target ${area}Tests)
    add_executable(${target} ${ARGN})
    target_link_libraries(${target} PRIVATE MvTestSupport GTest::gtest_main GTest::gmock)
    # Test code compiles four times faster unoptimised; the library it tests keeps its own
    # optimisation.
    mv_unoptimised_in_debug(${target})
    target_precompile_headers(${target} REUSE_FROM MvTestPch)
    # A few processes per binary instead of one per test: sanitizer start-up dominates
    # otherwise. Run a binary directly with --gtest_filter to pick single tests.
    math(EXPR last "${MV_TEST_SHARDS} - 1")
    foreach(shard RANGE ${last})
        add_test(NAME ${area}.${shard} COMMAND ${target} --gtest_brief=1)
        set_tests_properties(${area}.${shard} PROPERTIES LABELS ${area}
            ENVIRONMENT "GTEST_TOTAL_SHARDS=${MV_TEST_SHARDS};GTEST_SHARD_INDEX=${shard}")
    endforeach()
endfunction()

# mv_add_plugin_tests(<Name> [SDKS <simulated SDKs...>] SOURCES <sources...>): the test
# binary <Name>Tests of the plug-in Mv<Name>, on the plug-in harness, linked to the
# simulated SDKs it scripts. MV_TEST_PLUGIN_DIR names a folder that holds only a link to
# this plug-in, so the harness loads it alone: plug-in state is process-wide, one binary
# per plug-in.
function(mv_add_plugin_tests name)
    cmake_parse_arguments(ARG "" "" "SDKS;SOURCES" ${ARGN})
    mv_add_test_area(${name} ${ARG_SOURCES})
    target_link_libraries(${name}Tests PRIVATE MvPluginHarness ${ARG_SDKS})
    if(ARG_SDKS)
        target_link_libraries(${name}Tests PRIVATE MvSimKit)
    endif()
    add_dependencies(${name}Tests Mv${name})
    set(stage ${CMAKE_BINARY_DIR}/bin/plugins-${name})
    set(module Mv${name}${CMAKE_SHARED_MODULE_SUFFIX})
    file(MAKE_DIRECTORY ${stage})
    file(CREATE_LINK ${MV_PLUGIN_DIR}/${module} ${stage}/${module} SYMBOLIC)
    target_compile_definitions(${name}Tests PRIVATE MV_TEST_PLUGIN_DIR="${stage}")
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

# The public reference data that tests and benchmarks read (tests/data/README.md), and the
# header that names its files: link MvReferenceData to use them.
set(MV_REFERENCE_DATA_DIR "${CMAKE_SOURCE_DIR}/tests/data")
add_library(MvReferenceData INTERFACE)
target_include_directories(MvReferenceData INTERFACE ${CMAKE_SOURCE_DIR}/tests/support)
target_compile_definitions(MvReferenceData INTERFACE MV_REFERENCE_DATA_DIR="${MV_REFERENCE_DATA_DIR}")
