# One static library per subsystem: every .cpp below the folder belongs to it,
# so adding a file needs no edit here.
function(qx_library name)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  file(GLOB_RECURSE hdrs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  if(srcs)
    add_library(qx_${name} STATIC ${srcs} ${hdrs})
    target_include_directories(qx_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src ${PROJECT_BINARY_DIR}/generated)
    target_link_libraries(qx_${name} PUBLIC ${ARGN})
    if(QX_EDITION_TESTS_ONLY)
      # Built only as far as an edition test needs it.
      set_target_properties(qx_${name} PROPERTIES EXCLUDE_FROM_ALL TRUE)
    endif()
  else()
    # Nothing built in this subsystem yet: headers only.
    add_library(qx_${name} INTERFACE)
    target_include_directories(qx_${name} INTERFACE ${PROJECT_SOURCE_DIR}/src ${PROJECT_BINARY_DIR}/generated)
    target_link_libraries(qx_${name} INTERFACE ${ARGN})
  endif()
endfunction()

# Tests of one subsystem: tests/<name>/*_test.cpp form <name>_tests. Files named
# *_edition_test.cpp test code that depends on an edition constant; they form
# <name>_edition_tests, which the edition builds of CI run as well.
include(GoogleTest)
function(qx_tests name)
  file(GLOB edition_srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_edition_test.cpp)
  file(GLOB all_srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  file(GLOB support_srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/support/*.cpp)
  set(plain_srcs ${all_srcs})
  if(edition_srcs)
    list(REMOVE_ITEM plain_srcs ${edition_srcs})
  endif()
  if(plain_srcs AND NOT QX_EDITION_TESTS_ONLY)
    add_executable(${name}_tests ${plain_srcs} ${support_srcs})
    target_link_libraries(${name}_tests PRIVATE ${ARGN} GTest::gtest_main GTest::gmock)
    target_include_directories(${name}_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests)
    gtest_discover_tests(${name}_tests DISCOVERY_MODE PRE_TEST
      WORKING_DIRECTORY ${PROJECT_BINARY_DIR}
      PROPERTIES ENVIRONMENT "QX_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
  endif()
  if(edition_srcs)
    add_executable(${name}_edition_tests ${edition_srcs} ${support_srcs})
    target_link_libraries(${name}_edition_tests PRIVATE ${ARGN} GTest::gtest_main GTest::gmock)
    target_include_directories(${name}_edition_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests)
    gtest_discover_tests(${name}_edition_tests DISCOVERY_MODE PRE_TEST
      WORKING_DIRECTORY ${PROJECT_BINARY_DIR}
      PROPERTIES ENVIRONMENT "QX_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
  endif()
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
