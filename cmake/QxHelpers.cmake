# The layers from the bottom up: a library uses only layers below its own, and
# graphics and sound_input sit side by side, so neither uses the other.
set(QX_LAYER_RANK_platform 0)
set(QX_LAYER_RANK_data 1)
set(QX_LAYER_RANK_graphics 2)
set(QX_LAYER_RANK_sound_input 2)
set(QX_LAYER_RANK_match 3)
set(QX_LAYER_RANK_app 4)
set(QX_LAYER_RANK_online 5)
set(QX_LAYERS platform data graphics sound_input match app online)
# The same as LAYER:RANK pairs, as cmake/layer_includes.sh takes them.
set(QX_LAYER_RANKS "")
foreach(layer ${QX_LAYERS})
  list(APPEND QX_LAYER_RANKS ${layer}:${QX_LAYER_RANK_${layer}})
endforeach()

# Stops the configuration when layer `name` would use a library of its own rank
# or above; the include roots below rest on this order.
function(qx_check_layer_order name)
  if(NOT DEFINED QX_LAYER_RANK_${name})
    message(FATAL_ERROR "qx_${name}: not a layer (${QX_LAYERS})")
  endif()
  foreach(dep ${ARGN})
    if(dep MATCHES "^qx_(.+)$" AND DEFINED QX_LAYER_RANK_${CMAKE_MATCH_1})
      if(NOT QX_LAYER_RANK_${CMAKE_MATCH_1} LESS QX_LAYER_RANK_${name})
        message(FATAL_ERROR "qx_${name} may not use ${dep}: dependencies run one way, "
                            "platform, data, graphics and sound_input, match, app, online")
      endif()
    endif()
  endforeach()
endfunction()

# The include root of one layer: a folder in the build tree that holds only a
# link to the layer's own sources, so "<layer>/file.h" is found there and no
# other layer's folder is. A library sees its own root and, through the
# libraries it links, the roots of the layers below; an include of a layer
# above (or of the sibling layer) is not found and the build stops.
function(qx_layer_include_root name out_var)
  set(root ${PROJECT_BINARY_DIR}/layers/${name})
  file(MAKE_DIRECTORY ${root})
  file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${root}/${name} SYMBOLIC)
  set(${out_var} ${root} PARENT_SCOPE)
endfunction()

# One static library per layer, qx_<name> over src/<name>: every .cpp below the
# folder belongs to it, so adding a file needs no edit here.
function(qx_library name)
  qx_check_layer_order(${name} ${ARGN})
  qx_layer_include_root(${name} include_root)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  file(GLOB_RECURSE hdrs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  if(srcs)
    add_library(qx_${name} STATIC ${srcs} ${hdrs})
    target_include_directories(qx_${name} PUBLIC ${include_root})
    target_link_libraries(qx_${name} PUBLIC ${ARGN})
    # No layer compiles before its includes are checked (src/CMakeLists.txt).
    add_dependencies(qx_${name} qx_layer_includes)
    if(QX_EDITION_TESTS_ONLY)
      # Built only as far as an edition test needs it.
      set_target_properties(qx_${name} PROPERTIES EXCLUDE_FROM_ALL TRUE)
    endif()
  else()
    # Nothing built in this subsystem yet: headers only.
    add_library(qx_${name} INTERFACE)
    target_include_directories(qx_${name} INTERFACE ${include_root})
    target_link_libraries(qx_${name} INTERFACE ${ARGN})
  endif()
endfunction()

# Tests of one subsystem: each tests/<name>/<file>_test.cpp is one program,
# <name>_<file>_test, so one suite builds and runs on its own. Files named
# *_edition_test.cpp test code that depends on an edition constant; only they
# are built by the edition builds of CI. Shared fixtures go in support/.
include(GoogleTest)
# How long ctest waits for a test program to list its tests. A program lists them in well
# under a second; the limit only has to hold on a machine whose every core is busy.
set(QX_TEST_DISCOVERY_SECONDS 120)
function(qx_tests name)
  file(GLOB test_srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  file(GLOB support_srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/support/*.cpp)
  set(support_lib "")
  if(support_srcs)
    # Fixtures are compiled once and shared by every test program of the folder.
    set(support_lib ${name}_test_support)
    add_library(${support_lib} STATIC ${support_srcs})
    target_link_libraries(${support_lib} PUBLIC ${ARGN} GTest::gtest GTest::gmock)
    target_include_directories(${support_lib} PUBLIC ${PROJECT_SOURCE_DIR}/tests)
    if(QX_EDITION_TESTS_ONLY)
      set_target_properties(${support_lib} PROPERTIES EXCLUDE_FROM_ALL TRUE)
    endif()
  endif()
  foreach(src ${test_srcs})
    get_filename_component(base ${src} NAME_WE)
    string(REGEX MATCH "_edition_test$" is_edition ${base})
    if(QX_EDITION_TESTS_ONLY AND NOT is_edition)
      continue()
    endif()
    set(target ${name}_${base})
    add_executable(${target} ${src})
    target_link_libraries(${target} PRIVATE ${support_lib} ${ARGN} GTest::gtest_main GTest::gmock)
    target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
    # Linked at a fixed address, a test program's own relocations are done once by the
    # linker instead of at every start: a sanitized program has hundreds of thousands, the
    # better part of the time it takes to list its tests.
    target_link_options(${target} PRIVATE -no-pie)
    # A folder labels its tests by setting QX_TEST_LABELS before qx_tests: the
    # directory's own LABELS property does not reach tests found at test time.
    set(label_properties "")
    if(QX_TEST_LABELS)
      set(label_properties LABELS "${QX_TEST_LABELS}")
    endif()
    # And bounds each with QX_TEST_TIMEOUT (seconds) when it is set.
    if(QX_TEST_TIMEOUT)
      list(APPEND label_properties TIMEOUT ${QX_TEST_TIMEOUT})
    endif()
    # No test needs the machine's display: windows are drawn offscreen, or on an X server a
    # test starts of its own. (One variable per environment property: the discovery does not
    # pass a list on.)
    gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST
      DISCOVERY_TIMEOUT ${QX_TEST_DISCOVERY_SECONDS}
      WORKING_DIRECTORY ${PROJECT_BINARY_DIR}
      PROPERTIES ENVIRONMENT "QX_SOURCE_DIR=${PROJECT_SOURCE_DIR}"
                 ENVIRONMENT_MODIFICATION "QT_QPA_PLATFORM=set:offscreen" ${label_properties})
  endforeach()
endfunction()

# A folder of small programs (tools, benchmarks): every subfolder with a
# CMakeLists of its own is added.
function(qx_add_subfolders)
  file(GLOB children LIST_DIRECTORIES true ${CMAKE_CURRENT_SOURCE_DIR}/*)
  foreach(child ${children})
    if(IS_DIRECTORY ${child} AND EXISTS ${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()
