# One CTest test per GoogleTest suite, run by CTest before it runs the tests (rc_test in
# Project.cmake points CTest at a small include file per program that calls these functions).
#
# A test program is listed (--gtest_list_tests) again whenever it is newer than its saved list;
# each suite then becomes the CTest test <Suite> running
#     program --gtest_filter=<Suite>.* --expect_cases=<cases listed>
# whose exit status tests/TestMain.h makes say whether every listed case ran and passed, or all
# skipped for a stated reason (SKIP_RETURN_CODE). A suite of many cases shares one process, its
# start, sanitizer runtime and GL context; GoogleTest's output names each case that failed.
#
# Parameterised and typed suites list as "Prefix/Suite." and "Suite/0." with a comment after the
# name; cases of a suite defined in several files list under one suite. A program that cannot
# list its cases (it crashes, hangs or fails) becomes one failing test <program>.list_tests that
# shows what it printed.

# CTest reads this file under the policies of no particular version.
cmake_minimum_required(VERSION 3.25)

# Writes the suites of `program` and their counts of enabled cases to `list_file`, one
# "<suite> <cases>" a line, or "!list_tests <status>" followed by the program's output when the
# listing failed.
function(rc_list_suites program list_file working_directory timeout)
  execute_process(COMMAND "${program}" --gtest_list_tests
                  WORKING_DIRECTORY "${working_directory}"
                  TIMEOUT ${timeout}
                  OUTPUT_VARIABLE listing
                  ERROR_VARIABLE errors
                  RESULT_VARIABLE result)
  if(NOT result STREQUAL "0")
    file(WRITE "${list_file}" "!list_tests ${result}\n${listing}${errors}")
    return()
  endif()
  # A value parameter's comment may hold any character but a line end (GoogleTest prints it on
  # one line); the names are C++ identifiers, '/' and digits. Comments and any character that
  # would split or quote a CMake list go before the lines are taken apart.
  string(REGEX REPLACE " +#[^\n]*" "" listing "${listing}")
  string(REGEX REPLACE "[][;\\\\\"]" "_" listing "${listing}")
  string(REPLACE "\n" ";" lines "${listing}")
  set(suites)
  set(suite)
  foreach(line IN LISTS lines)
    if(line MATCHES "^([A-Za-z0-9_/]+)\\.$")
      set(suite "${CMAKE_MATCH_1}")
      if(NOT DEFINED cases_${suite})
        list(APPEND suites "${suite}")
        set(cases_${suite} 0)
      endif()
    elseif(suite AND line MATCHES "^  ([A-Za-z0-9_/]+)$")
      set(case "${CMAKE_MATCH_1}")
      # GoogleTest leaves DISABLED_ cases out of a run unless asked; they are not expected.
      if(NOT suite MATCHES "^DISABLED_|/DISABLED_" AND NOT case MATCHES "^DISABLED_")
        math(EXPR cases_${suite} "${cases_${suite}} + 1")
      endif()
    endif()
  endforeach()
  set(text "")
  foreach(suite IN LISTS suites)
    string(APPEND text "${suite} ${cases_${suite}}\n")
  endforeach()
  file(WRITE "${list_file}" "${text}")
endfunction()

# Adds the CTest tests of one program from its list file: properties as in rc_test (LABELS),
# the working directory, and COST so that CTest, without timings of an earlier run, starts the
# suites of many cases first instead of finishing with them.
function(rc_add_suite_tests name program list_file working_directory labels)
  file(STRINGS "${list_file}" entries)
  set(first "")
  if(entries)
    list(GET entries 0 first)
  endif()
  if(first MATCHES "^!list_tests (.*)$")
    # The test shows what the program printed when it was listed, and fails.
    add_test("${name}.list_tests" sh -c
             "echo \"$0 --gtest_list_tests ended with status $1:\"; tail -n +2 \"$2\"; exit 1"
             "${program}" "${CMAKE_MATCH_1}" "${list_file}")
    set_tests_properties("${name}.list_tests" PROPERTIES LABELS "${labels}")
    return()
  endif()
  get_property(taken GLOBAL PROPERTY RC_SUITE_TEST_NAMES)
  foreach(entry IN LISTS entries)
    if(NOT entry MATCHES "^([^ ]+) ([0-9]+)$")
      continue()
    endif()
    set(suite "${CMAKE_MATCH_1}")
    set(cases "${CMAKE_MATCH_2}")
    # Two programs may hold suites of one name; the later one's test is named after its program.
    set(test "${suite}")
    if(test IN_LIST taken)
      set(test "${name}:${suite}")
    endif()
    list(APPEND taken "${test}")
    add_test("${test}" "${program}" "--gtest_filter=${suite}.*" "--expect_cases=${cases}")
    set_tests_properties("${test}" PROPERTIES
                         WORKING_DIRECTORY "${working_directory}"
                         SKIP_RETURN_CODE 77  # testmain::kSuiteSkipped
                         COST ${cases}
                         LABELS "${labels}")
    # A suite named ...OnPort<n> binds that fixed port: such suites never run at once.
    if(suite MATCHES "OnPort([0-9]+)$")
      set_tests_properties("${test}" PROPERTIES RESOURCE_LOCK "port_${CMAKE_MATCH_1}")
    endif()
    if(cases EQUAL 0)
      # Only DISABLED_ cases: CTest reports the suite as not run, disabled.
      set_tests_properties("${test}" PROPERTIES DISABLED TRUE)
    endif()
  endforeach()
  set_property(GLOBAL PROPERTY RC_SUITE_TEST_NAMES "${taken}")
endfunction()

# The tests of one program, listed anew when the program or this file changed since its list was
# written, or when the last listing failed (a failure is never taken from a saved list).
function(rc_suite_tests name program list_file working_directory labels timeout)
  if(NOT EXISTS "${program}")
    add_test("${name}.not_built" "${name}.not_built")
    return()
  endif()
  set(stale TRUE)
  if(EXISTS "${list_file}" AND "${list_file}" IS_NEWER_THAN "${program}"
     AND "${list_file}" IS_NEWER_THAN "${CMAKE_CURRENT_FUNCTION_LIST_FILE}")
    file(READ "${list_file}" head LIMIT 1)
    if(NOT head MATCHES "^!")
      set(stale FALSE)
    endif()
  endif()
  if(stale)
    rc_list_suites("${program}" "${list_file}" "${working_directory}" ${timeout})
  endif()
  rc_add_suite_tests("${name}" "${program}" "${list_file}" "${working_directory}" "${labels}")
endfunction()
