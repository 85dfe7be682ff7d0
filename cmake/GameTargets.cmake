# Helpers shared by every folder's CMakeLists.txt.

# game_library(<name> [RECURSE] [DEPS <targets...>] [PRIVATE_DEPS <targets...>])
# One static library per subsystem folder, made of every .cpp directly in that folder (with
# RECURSE, also in its subfolders)
# (a subfolder that is a library of its own has its own CMakeLists.txt).
# The repository root is the include root, so headers are included as "core/Log.h".
function(game_library name)
  cmake_parse_arguments(ARG "RECURSE" "" "DEPS;PRIVATE_DEPS" ${ARGN})
  if(ARG_RECURSE)
    # A layer split into subfolders (one per group of screens) still builds one library.
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  else()
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  endif()
  if(NOT sources)
    # A folder that has no code yet still names its dependencies for whoever links it.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
    return()
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
endfunction()

# game_paths(<target> [<NAME> <value>]...)
# The folders and programs a test, benchmark or fuzz program reads or starts, by name, for
# tests/support/TestPaths.h (values may be generator expressions, as $<TARGET_FILE:tarvenne>).
# They go into one source the build writes for the program into its build folder, never onto the
# compile command line: there a checkout's path would make every object of the program differ
# in the compiler cache from the same object built in another checkout.
function(game_paths target)
  if(NOT TARGET game_test_paths)
    add_library(game_test_paths STATIC ${PROJECT_SOURCE_DIR}/tests/support/TestPaths.cpp)
    target_include_directories(game_test_paths PUBLIC ${PROJECT_SOURCE_DIR})
  endif()
  get_target_property(written ${target} GAME_PATHS_SOURCE)
  if(NOT written)
    set(source ${CMAKE_CURRENT_BINARY_DIR}/${target}_paths.cpp)
    # Read when the build files are written, so names added after this call are in it too.
    set(entries "$<TARGET_GENEX_EVAL:${target},$<TARGET_PROPERTY:${target},GAME_PATHS>>")
    file(GENERATE OUTPUT ${source} CONTENT
"// Written by the build: the paths ${target} reads (tests/support/TestPaths.h).
extern const char* const kGameTestPaths[];
const char* const kGameTestPaths[] = {
    \"$<JOIN:${entries},\"$<COMMA>\n    \">\",
    nullptr};
")
    target_sources(${target} PRIVATE ${source})
    target_link_libraries(${target} PRIVATE game_test_paths)
    set_target_properties(${target} PROPERTIES GAME_PATHS_SOURCE ${source})
  endif()
  set(arguments ${ARGN})
  list(LENGTH arguments count)
  math(EXPR odd "${count} % 2")
  if(odd)
    message(FATAL_ERROR "game_paths(${target}): every name needs a value")
  endif()
  while(arguments)
    list(POP_FRONT arguments name value)
    set_property(TARGET ${target} APPEND PROPERTY GAME_PATHS "${name}=${value}")
  endwhile()
endfunction()

# The environment every test, benchmark and tool run uses: headless video, no sound card, and the
# game a test starts held to 60 frames a second (its own cap is 120: a game waiting in a menu
# would take most of a two-core machine's processor from the entries beside it).
set(GAME_HEADLESS_ENV
  SDL_VIDEODRIVER=offscreen
  SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS=1
  ALSOFT_DRIVERS=null
  LP_NUM_THREADS=2
  TARVENNE_FRAME_LIMIT=60)

# The longest entries and about how many seconds each took beside the others (ctest -j4 on a
# loaded machine): ctest starts them first where it has no timings of its own yet (the first run of
# a new build, as CI's), so that the run does not end waiting on one long entry started last.
set(GAME_TEST_COSTS
  app 700 game 700 playthrough_career_xvfb 690 playthrough_online_relay_xvfb 340
  playthrough_killed_xvfb 220 app_xvfb 180 tools 175 playthrough_online_xvfb 165
  playthrough_consequences_xvfb 190 playthrough_online_leave_xvfb 150
  playthrough_online_unfinished_xvfb 150 playthrough_online_night_xvfb 140
  playthrough_online_timelimit_xvfb 135 playthrough_online_room_xvfb 110 ui 95
  playthrough_online_kick_xvfb 85 car 80 net 75 screens 70)

# Gives the entry its cost from GAME_TEST_COSTS, where it is listed.
function(game_test_cost name)
  list(FIND GAME_TEST_COSTS ${name} at)
  if(at GREATER_EQUAL 0)
    math(EXPR at "${at} + 1")
    list(GET GAME_TEST_COSTS ${at} cost)
    set_tests_properties(${name} PROPERTIES COST ${cost})
  endif()
endfunction()

# game_test(<subsystem> [LIBS <targets...>] [ENV <VAR=value...>] [SOURCES <files...>])
# One GoogleTest binary "test_<subsystem>" registered as one CTest test, run in its own
# scratch directory so tests may create files freely.
function(game_test subsystem)
  cmake_parse_arguments(ARG "" "" "LIBS;ENV;SOURCES" ${ARGN})
  if(NOT ARG_SOURCES)
    file(GLOB ARG_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  endif()
  if(NOT ARG_SOURCES)
    return()
  endif()
  if(NOT ARG_LIBS)
    set(ARG_LIBS ${subsystem})
  endif()
  set(target test_${subsystem})
  add_executable(${target} ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main Threads::Threads)
  game_paths(${target}
    TEST_SOURCE_DIR "${CMAKE_CURRENT_SOURCE_DIR}"
    TEST_BINARY_DIR "${CMAKE_CURRENT_BINARY_DIR}"
    GAME_SOURCE_DIR "${PROJECT_SOURCE_DIR}"
    GAME_RUN_DIR "${GAME_RUN_DIR}")
  set(workdir ${CMAKE_CURRENT_BINARY_DIR}/work)
  file(MAKE_DIRECTORY ${workdir})
  add_test(NAME ${subsystem} COMMAND ${target} WORKING_DIRECTORY ${workdir})
  set_tests_properties(${subsystem} PROPERTIES ENVIRONMENT "${GAME_HEADLESS_ENV};${ARG_ENV}" TIMEOUT 900)
  game_test_cost(${subsystem})
endfunction()

# game_test_xvfb(<subsystem> FILTER <gtest filter> [NAME <entry name>] [LANE <lane>])
# Runs the tests of "test_<subsystem>" that match the filter once more on a real X server
# (Xvfb, GLX and real X input) as the CTest entry "<subsystem>_xvfb" (or NAME). SDL's X11 video
# does not restart reliably within one process, so groups that each start it get an entry each.
# Each entry has its own display (searched from a base of its own) and its own work folder. The
# entries of one lane still run one after another: the play-throughs drive the game by its log in
# real time (a slide into a barrier timed by the speed the game reports), which a machine loaded
# by several games at once throws off. A second lane (the long online play-throughs) runs beside
# the first.
function(game_test_xvfb subsystem)
  cmake_parse_arguments(ARG "" "FILTER;NAME;LANE" "" ${ARGN})
  if(NOT ARG_NAME)
    set(ARG_NAME ${subsystem}_xvfb)
  endif()
  find_program(XVFB_RUN xvfb-run)
  if(NOT XVFB_RUN OR NOT TARGET test_${subsystem})
    return()
  endif()
  set(env ${GAME_HEADLESS_ENV})
  list(FILTER env EXCLUDE REGEX "^SDL_VIDEODRIVER=")
  set(workdir ${CMAKE_CURRENT_BINARY_DIR}/work_${ARG_NAME})
  file(MAKE_DIRECTORY ${workdir})
  # xvfb-run -a can hand two servers started at once the same display number; each entry
  # searches from its own base instead.
  get_property(count GLOBAL PROPERTY GAME_XVFB_COUNT)
  if(NOT count)
    set(count 0)
  endif()
  math(EXPR count "${count} + 1")
  set_property(GLOBAL PROPERTY GAME_XVFB_COUNT ${count})
  math(EXPR server "100 + ${count} * 10")
  add_test(NAME ${ARG_NAME}
    COMMAND ${XVFB_RUN} -a -n ${server} -s "-screen 0 1024x768x24" $<TARGET_FILE:test_${subsystem}> --gtest_filter=${ARG_FILTER}
    WORKING_DIRECTORY ${workdir})
  if(NOT ARG_LANE)
    set(ARG_LANE xvfb)
  endif()
  set_tests_properties(${ARG_NAME} PROPERTIES ENVIRONMENT "${env};SDL_VIDEODRIVER=x11" TIMEOUT 900
    RESOURCE_LOCK ${ARG_LANE})
  game_test_cost(${ARG_NAME})
endfunction()

# game_unity_build(<folder> <batch size>)
# Compiles every library and program of the folder and its subfolders that has more than one source
# in batches of <batch size> sources, each batch one compiler run (the quick build, GAME_TEST_QUICK_BUILD).
# The sources of one batch share one translation unit: their file-local names (anonymous
# namespaces, static functions and constants) must differ, and none may have a file-wide
# "using namespace". A new clash shows in the quick build as a redefinition or an ambiguous name;
# give the file-local name a more specific one.
function(game_unity_build folder batch)
  get_property(targets DIRECTORY ${folder} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    get_target_property(sources ${target} SOURCES)
    list(LENGTH sources count)
    if(type MATCHES "^(STATIC_LIBRARY|EXECUTABLE)$" AND count GREATER 1)
      set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${batch})
    endif()
  endforeach()
  get_property(subfolders DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
  foreach(subfolder ${subfolders})
    game_unity_build(${subfolder} ${batch})
  endforeach()
endfunction()
