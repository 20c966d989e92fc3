# The GUI test harness: wxWidgets 3.2 (GTK 3, the MvwxToolkit target of the front-end
# library) under a virtual X server.
find_package(X11 REQUIRED)
set(MV_GUI_HOME ${CMAKE_BINARY_DIR}/gui-home)
set(MV_GUI_ARTEFACT_DIR ${CMAKE_BINARY_DIR}/gui-artefacts)
set(MV_LSAN_TOOLKIT ${CMAKE_CURRENT_SOURCE_DIR}/support/MvwxToolkit.supp)
file(MAKE_DIRECTORY ${MV_GUI_HOME})

add_library(MvwxTestSupport STATIC support/MvwxTestMain.cpp support/MvwxTestSupport.cpp support/MvwxTestSupport.h
    support/MvVirtualDisplay.h)
target_link_libraries(MvwxTestSupport PUBLIC MvTestSupport MvwxToolkit X11::X11 GTest::gtest)
target_compile_definitions(MvwxTestSupport PRIVATE MV_GUI_HOME="${MV_GUI_HOME}"
    MV_GUI_ARTEFACT_DIR="${MV_GUI_ARTEFACT_DIR}" MV_LSAN_TOOLKIT_SUPPRESSIONS="${MV_LSAN_TOOLKIT}")

set(MV_GUI_TEST_ENVIRONMENT
    "MV_XVFB_CHILD=1;GDK_BACKEND=x11;LIBGL_ALWAYS_SOFTWARE=1;NO_AT_BRIDGE=1;HOME=${MV_GUI_HOME};XDG_CONFIG_HOME=${MV_GUI_HOME}/config"
    "XDG_DATA_HOME=${MV_GUI_HOME}/data;XDG_CACHE_HOME=${MV_GUI_HOME}/cache;LSAN_OPTIONS=suppressions=${MV_LSAN_TOOLKIT}")
set_property(GLOBAL PROPERTY MV_GUI_SERVER 200)
# The toolkit's headers beside GoogleTest's, for the GUI test binaries and the front-end
# suites that use the toolkit (PRECOMPILE_HEADERS_REUSE_FROM MvwxTestPch).
mv_add_test_pch(MvwxTestPch <gtest/gtest.h> <gmock/gmock.h> <filesystem> <functional> <map> <thread>
    <wx/wx.h> <wx/listctrl.h> <wx/modalhook.h> <wx/notebook.h> <wx/splitter.h> <wx/testing.h> <wx/uiaction.h>)
target_link_libraries(MvwxTestPch PRIVATE MvwxToolkit)

# The GUI binaries that run longest, split into this many processes that CTest runs side by
# side, each on a virtual server of its own (GoogleTest's sharding: test i runs in shard
# i mod N). The others run whole. At 5 the two program tests that take most of
# MvDorvikMainGui's time fall into different shards; at 6 the tool dialogs, run in English
# and in de_DE, end within that; MvDorvikGui's three operator runs of the program go to
# shards of their own.
set(MV_GUI_SHARDS_MvDorvikGui 4)
set(MV_GUI_SHARDS_MvDorvikMainGui 5)
set(MV_GUI_SHARDS_MvDorvikToolsGui 6)
set(MV_GUI_SHARDS_ScanletProgramGui 3)
# The screen of a binary's runs, 1280 x 1024 unless MV_GUI_SCREEN_<Name> names another:
# the data editor's window tests run on the 1280 x 800 screen of a small laptop.
set(MV_GUI_SCREEN_MvDorvikWindowsGui 1280x800x24)
set(MV_GUI_SHARDS_MvDorvikWindowsGui 3)

# mv_add_gui_test_runs(<Name> <target> [<environment entries...>]): the CTest runs of a GUI
# test binary under xvfb-run, labelled gui: <Name>, or <Name>.0 … <Name>.N-1 when
# MV_GUI_SHARDS_<Name> (or of the name before its first dot) splits it. Each run searches
# for a free server number from a place of its own, so runs started together do not race for one.
function(mv_add_gui_test_runs name target)
    string(REGEX REPLACE "[.].*" "" binary ${name})
    set(shards 1)
    if(DEFINED MV_GUI_SHARDS_${binary})
        set(shards ${MV_GUI_SHARDS_${binary}})
    endif()
    set(screen 1280x1024x24)
    if(DEFINED MV_GUI_SCREEN_${binary})
        set(screen ${MV_GUI_SCREEN_${binary}})
    endif()
    math(EXPR last "${shards} - 1")
    foreach(shard RANGE ${last})
        get_property(server GLOBAL PROPERTY MV_GUI_SERVER)
        set(test ${name})
        # A temporary folder per run: shards and the locale variant of one binary run the
        # same tests side by side, and their files must not meet.
        set(scratch ${CMAKE_BINARY_DIR}/gui-tmp/${name}.${shard})
        file(MAKE_DIRECTORY ${scratch})
        set(environment ${MV_GUI_TEST_ENVIRONMENT} "TEST_TMPDIR=${scratch};TMPDIR=${scratch}" ${ARGN})
        if(shards GREATER 1)
            set(test ${name}.${shard})
            list(APPEND environment "GTEST_TOTAL_SHARDS=${shards};GTEST_SHARD_INDEX=${shard}")
        endif()
        add_test(NAME ${test} COMMAND xvfb-run -a -n ${server} -s "-screen 0 ${screen}"
                 $<TARGET_FILE:${target}> --gtest_brief=1)
        set_tests_properties(${test} PROPERTIES LABELS gui ENVIRONMENT "${environment}")
        math(EXPR server "${server} + 25")
        set_property(GLOBAL PROPERTY MV_GUI_SERVER ${server})
    endforeach()
endfunction()

# mv_add_gui_tests(<Name> <sources...>): the GUI test binary <Name>Tests on the harness's
# main, run by CTest under xvfb-run (mv_add_gui_test_runs). Run directly, the binary moves
# itself under xvfb-run.
function(mv_add_gui_tests name)
    set(target ${name}Tests)
    add_executable(${target} ${ARGN})
    target_link_libraries(${target} PRIVATE MvwxTestSupport GTest::gmock)
    mv_unoptimised_in_debug(${target})
    target_precompile_headers(${target} REUSE_FROM MvwxTestPch)
    mv_add_gui_test_runs(${name} ${target})
endfunction()

# Objects, not an archive member: they take effect by their static constructor.
add_library(MvProcessLocale OBJECT support/MvProcessLocale.cpp)

# mv_add_frontend_tests(<Area> <sources...>): a GUI-free front-end suite, run once more
# by CTest with the process in de_DE.UTF-8.
function(mv_add_frontend_tests area)
    mv_add_test_area(${area} ${ARGN})
    target_link_libraries(${area}Tests PRIVATE MvProcessLocale)
    add_test(NAME ${area}.de_DE COMMAND ${area}Tests --gtest_brief=1)
    set_tests_properties(${area}.de_DE PROPERTIES LABELS ${area}
        ENVIRONMENT "LC_ALL=de_DE.UTF-8;MV_TEST_PROCESS_LOCALE=1")
endfunction()

# The harness's own tests: the tiny front end it runs and the checks of its helpers.
add_executable(MvwxTinyProgram support/MvwxTinyProgram.cpp)
target_link_libraries(MvwxTinyProgram PRIVATE MvwxToolkit QuorvexHeaders ${CMAKE_DL_LIBS})
mv_add_gui_tests(MvwxHarness support/MvwxHarnessTest.cpp)
target_link_libraries(MvwxHarnessTests PRIVATE QuorvexHeaders)
target_compile_definitions(MvwxHarnessTests PRIVATE MV_QUORVEX_LIBRARY="$<TARGET_FILE:Quorvex>"
    MV_TINY_PROGRAM="$<TARGET_FILE:MvwxTinyProgram>")
add_dependencies(MvwxHarnessTests Quorvex MvwxTinyProgram)
