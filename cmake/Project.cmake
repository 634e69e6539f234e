# Build conventions shared by every library, test, benchmark and fuzz target.

# No fused multiply-add contraction, whatever the compiler's default or the instruction set the
# flags enable (-march=native brings FMA): a golden trace of the physics must agree bit for bit
# between the test build and the optimised build.
add_compile_options(-ffp-contract=off)

# lld links when installed (scripts/deps.sh installs it): the test programs and the fuzz program
# link every library whole, and GNU ld takes about twice the CPU time over them.
option(RC_LLD "Link with lld when it is installed" ON)
if(RC_LLD)
  find_program(RC_LLD_PROGRAM ld.lld)
  if(RC_LLD_PROGRAM)
    add_link_options(-fuse-ld=lld)
  endif()
endif()

if(RC_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
  # Position-dependent programs: the undefined-behaviour checks' descriptors are pointers, which
  # a position-independent program carries as run-time relocations, a third of its size.
  string(APPEND CMAKE_EXE_LINKER_FLAGS " -no-pie")
endif()
if(RC_TSAN)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()
if(RC_LIBFUZZER)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "RC_LIBFUZZER needs clang: -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++")
  endif()
  # Coverage counters in every library, not only in the harnesses: libFuzzer steers by the edges
  # of the code under test, and a parser without counters is invisible to it. Only the libFuzzer
  # program links the fuzzer itself (rc_fuzz_program); in the test programs and the corpus replay
  # the counters count unread (the sanitizer runtime brings the callbacks), so one build serves
  # the tests and the fuzzing (scripts/test.sh, scripts/fuzz.sh).
  add_compile_options(-fsanitize=fuzzer-no-link)
  add_link_options(-fsanitize=fuzzer-no-link)
endif()

# A unity build compiles each target's sources in batches of RC_UNITY_BATCH, so that the headers
# they share are parsed and their inline code generated once per batch instead of once per file.
# A batch is one translation unit: two files of a target that define the same name with internal
# linkage (anonymous namespace, `static`), or whose macros or using-directives would change the
# meaning of a later file, cannot share one; such files are listed here and compiled on their own.
if(RC_UNITY)
  set(CMAKE_UNITY_BUILD ON)
  set(CMAKE_UNITY_BUILD_BATCH_SIZE ${RC_UNITY_BATCH})
endif()
set(RC_UNITY_SKIP
  # file                                           # what it shares with another file of its target
  core/morvane/LzssEncoder.cpp                     # kRING_MASK: LzssDecoder.cpp
  engine/scene/physics/sMath2.cpp                  # inRange: IntersectLineSegments.cpp
  engine/render/gl/platform/linux/glh_helper_glx.cpp  # orEmpty: glh_helper.cpp
  engine/database/common/sSceneDatabaseLoad.cpp    # kJobWaitMilliseconds: sSceneDatabaseFile.cpp
  engine/render/gl/sShaderCache.cpp                # GL/gl.h without the extension prototypes (through
                                                   # platform/cg/Cg.h) reaches later files
  tests/core/dravik/LockObjectTests.cpp            # kBlockedWindowMs: CriticalSectionTests.cpp; waitersReach: EventTests.cpp
  tests/core/morvane/ExtensibleTest.cpp            # Counted: VectorTest.cpp; Bytes
  tests/core/morvane/LzwStreamAdapterTest.cpp      # bytesOf, kChunks, GoldenCase, SampleCase: LzssStreamAdapterTest.cpp
  tests/core/morvane/ObjectDatabaseTest.cpp        # engineField: ObjectFieldTest.cpp; wheelsField: ObjectArrayFieldTest.cpp
  tests/core/morvane/PrimitiveOperatorTest.cpp     # makeOperator, written, Reader: PrimitiveOperatorRecordsTest.cpp
  tests/core/morvane/SerializerTest.cpp            # bytesOf, readMemory, tempPath: ChunkProcessorTest.cpp, StreamTest.cpp
  tests/engine/database/SkeletonTest.cpp           # expectFields: DisplayListTest.cpp
  tests/engine/database/TexFileTest.cpp            # Owned, through its using-directives
  tests/engine/database/TexImageTest.cpp           # expectFields: DisplayListTest.cpp; Owned
  tests/engine/database/TexParameterTest.cpp       # Owned, through its using-directives
  tests/engine/math/MathStreamTest.cpp             # makeOperator, readBack, written: VertexArrayTest.cpp, StateTest.cpp, SceneGoldenTest.cpp
  tests/engine/vertex/VertexArrayBulkTest.cpp      # arrayFieldOf, makeOperator: VertexArrayTest.cpp
  tests/engine/vertex/VertexArrayCorpusTest.cpp    # corpusDir: SceneGenTest.cpp
  tests/engine/gl/GeometryGlTest.cpp               # liveBuffers: DisplayListGlTest.cpp
  tests/engine/gl/FrameLoopTest.cpp                # the X11 macros of X11/Xlib.h (Status ...) reach later files
  tests/engine/gl/RenderTargetTest.cpp             # the X11 macros of GL/glx.h (Status, None ...) reach later files
  tests/engine/gl/Main.cpp                         # the X11 macros of X11/Xlib.h (Status ...) and GL/gl.h without
                                                   # the extension prototypes reach later files
)

# A compiler cache for rebuilds on a developer's machine; a fresh clone gains nothing from it, so
# nothing depends on it being installed. The precompiled test headers are included with -include,
# which the cache can handle once it is told to ignore their defines and time macros.
if(RC_CCACHE)
  find_program(RC_CCACHE_PROGRAM ccache)
  if(RC_CCACHE_PROGRAM)
    set(launcher ${CMAKE_COMMAND} -E env CCACHE_SLOPPINESS=pch_defines,time_macros ${RC_CCACHE_PROGRAM})
    set(CMAKE_C_COMPILER_LAUNCHER ${launcher})
    set(CMAKE_CXX_COMPILER_LAUNCHER ${launcher})
  endif()
endif()

# Marks the files of RC_UNITY_SKIP in whichever target compiles them; called once, after every
# target is defined, since a source property belongs to the folder of the target using it.
function(rc_apply_unity_skip)
  if(NOT RC_UNITY)
    return()
  endif()
  set(skip)
  foreach(file IN LISTS RC_UNITY_SKIP)
    list(APPEND skip ${PROJECT_SOURCE_DIR}/${file})
  endforeach()
  set(dirs ${PROJECT_SOURCE_DIR})
  set(matched)
  while(dirs)
    list(POP_FRONT dirs dir)
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    list(APPEND dirs ${subdirs})
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
      get_target_property(sources ${target} SOURCES)
      if(NOT sources)
        continue()
      endif()
      foreach(source IN LISTS sources)
        get_filename_component(path ${source} ABSOLUTE BASE_DIR ${dir})
        if(path IN_LIST skip)
          set_source_files_properties(${path} DIRECTORY ${dir} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
          list(APPEND matched ${path})
        endif()
      endforeach()
    endforeach()
  endwhile()
  # A stale entry would hide that a renamed file now shares a batch again.
  foreach(path IN LISTS skip)
    if(NOT path IN_LIST matched)
      message(WARNING "RC_UNITY_SKIP: ${path} is compiled by no target")
    endif()
  endforeach()
endfunction()

# The GL headers declare the ARB, EXT and NV functions the engine calls by name (the legacy GL
# library exports them) everywhere: one definition for the whole build, so that no file, and no
# unity batch, meets GL/gl.h without them.
add_compile_definitions(GL_GLEXT_PROTOTYPES=1)

# Warnings are errors in our own code only; third-party headers come in as system includes.
function(rc_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor
                         -Wcast-align -Wformat=2 -Werror)
  # g++ 12 at -O2 and above warns falsely about overlapping copies inside std::string's
  # operator+ (the library's own code, inlined); later versions do not.
  target_compile_options(${target} PRIVATE
                         $<$<AND:$<CXX_COMPILER_ID:GNU>,$<VERSION_LESS:$<CXX_COMPILER_VERSION>,13>>:-Wno-restrict>)
  # In a unity batch every source is an included file, so g++ takes a test fixture in an anonymous
  # namespace for one declared in a header; the normal build keeps the check.
  if(RC_UNITY)
    target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
  endif()
endfunction()

# rc_library(<name> DIRS <dir>... [EXCLUDE <dir>...] [DEPS <lib>...] [PUBLIC_DEPS <lib>...])
# A static library from every .cpp under the given folders (relative to the calling folder), minus
# the excluded subfolders (a layer of its own inside a folder of this one).
# Include paths are rooted at the repository top, so headers are included as "core/morvane/Object.h".
function(rc_library name)
  cmake_parse_arguments(ARG "" "" "DIRS;EXCLUDE;DEPS;PUBLIC_DEPS" ${ARGN})
  set(sources)
  foreach(dir IN LISTS ARG_DIRS)
    # Normalised, so that DIRS . yields paths the EXCLUDE patterns below can match.
    get_filename_component(root ${CMAKE_CURRENT_SOURCE_DIR}/${dir} ABSOLUTE)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${root}/*.cpp)
    list(APPEND sources ${found})
  endforeach()
  foreach(ex IN LISTS ARG_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "^${CMAKE_CURRENT_SOURCE_DIR}/${ex}/")
  endforeach()
  if(NOT sources)
    message(STATUS "library ${name}: no sources yet")
    return()
  endif()
  add_library(${name} STATIC ${sources})
  set_property(GLOBAL APPEND PROPERTY RC_LIBRARIES ${name})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_DEPS} PRIVATE ${ARG_DEPS})
  rc_warnings(${name})
endfunction()

# rc_link_whole(<target> <lib>... [PLAIN <lib>...])
# Links the given libraries and every library of ours they depend on, each once, as one
# whole-archive group, so that no static registrar is dropped and none is linked twice. PLAIN
# libraries (fixture generators and the like) are linked as usual, in the same order, so that
# the libraries of ours they need are not linked a second time after them.
function(rc_link_whole target)
  cmake_parse_arguments(ARG "" "" "PLAIN" ${ARGN})
  get_property(ours GLOBAL PROPERTY RC_LIBRARIES)
  set(whole_named ${ARG_UNPARSED_ARGUMENTS})
  # Depth-first post-order over the project's static libraries, reversed: every library comes
  # before the libraries it depends on, so the linker never needs one of them a second time.
  set(order)
  set(stack)
  foreach(lib IN LISTS ARG_UNPARSED_ARGUMENTS ARG_PLAIN)
    list(APPEND stack "enter:${lib}")
  endforeach()
  list(REVERSE stack)
  set(seen)
  while(stack)
    list(POP_BACK stack item)
    string(REGEX REPLACE "^(enter|leave):" "" lib "${item}")
    if(item MATCHES "^leave:")
      list(APPEND order ${lib})
      continue()
    endif()
    if(lib IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${lib})
    list(APPEND stack "leave:${lib}")
    if(TARGET ${lib})
      get_target_property(imported ${lib} IMPORTED)
      get_target_property(deps ${lib} LINK_LIBRARIES)
      if(deps AND NOT imported)
        list(REVERSE deps)
        foreach(dep IN LISTS deps)
          if(dep IN_LIST seen OR NOT TARGET ${dep})
            continue()
          endif()
          get_target_property(dep_type ${dep} TYPE)
          get_target_property(dep_imported ${dep} IMPORTED)
          if(dep_type STREQUAL "STATIC_LIBRARY" AND NOT dep_imported)
            list(APPEND stack "enter:${dep}")
          endif()
        endforeach()
      endif()
    endif()
  endwhile()
  list(REVERSE order)
  set(items)
  foreach(lib IN LISTS order)
    if(lib IN_LIST ours OR lib IN_LIST whole_named)
      list(APPEND items "$<LINK_LIBRARY:WHOLE_ARCHIVE,${lib}>")
      set_property(TARGET ${target} PROPERTY LINK_LIBRARY_OVERRIDE_${lib} WHOLE_ARCHIVE)
    else()
      list(APPEND items ${lib})
    endif()
  endforeach()
  target_link_libraries(${target} PRIVATE ${items})
endfunction()

# The GoogleTest and standard headers nearly every test file includes, precompiled once by the
# first test program and reused by the others (they all compile with the same flags).
# -Winvalid-pch reports a program whose flags drifted from the first one's, which would silently
# parse the headers again.
function(rc_test_pch target)
  # The test programs' own sources carry no coverage counters: no fuzzer reads them, and the
  # comparison callbacks made a test's checking loops several times slower (the libraries under
  # test keep theirs, for the fuzzing of the same build). Set here, where every test program
  # passes, since a shared precompiled header needs the same flags in each user.
  if(RC_LIBFUZZER)
    target_compile_options(${target} PRIVATE -fno-sanitize=fuzzer-no-link)
  endif()
  if(NOT RC_PCH)
    return()
  endif()
  get_property(owner GLOBAL PROPERTY RC_TEST_PCH_OWNER)
  if(owner)
    target_precompile_headers(${target} REUSE_FROM ${owner})
  else()
    target_precompile_headers(${target} PRIVATE
      <gtest/gtest.h> <algorithm> <atomic> <cstdint> <cstdio> <cstdlib> <cstring> <functional>
      <memory> <string> <thread> <vector>)
    set_property(GLOBAL PROPERTY RC_TEST_PCH_OWNER ${target})
  endif()
  target_compile_options(${target} PRIVATE -Winvalid-pch -Wno-error=invalid-pch)
endfunction()

# rc_test(<name> DIR <dir> LIBS <lib>... [EXCLUDE <subdir>...] [LABELS <label>...] [OWN_MAIN])
# One GoogleTest executable from every .cpp under tests/<dir> (minus the excluded subfolders).
# Libraries with self-registering classes are linked whole so that no registrar is dropped by
# the linker. OWN_MAIN: the folder brings its own main (for a global test environment), through
# tests/TestMain.h as tests/TestMain.cpp does for the others.
function(rc_test name)
  cmake_parse_arguments(ARG "OWN_MAIN" "DIR" "LIBS;LABELS;EXCLUDE" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/${ARG_DIR}/*.cpp)
  foreach(ex IN LISTS ARG_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "^${PROJECT_SOURCE_DIR}/tests/${ARG_DIR}/${ex}/")
  endforeach()
  if(NOT sources)
    return()
  endif()
  if(NOT ARG_OWN_MAIN)
    list(APPEND sources ${PROJECT_SOURCE_DIR}/tests/TestMain.cpp)
  endif()
  add_executable(${name} ${sources})
  rc_link_whole(${name} ${ARG_LIBS})
  target_link_libraries(${name} PRIVATE GTest::gtest GTest::gmock)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  rc_warnings(${name})
  # g++ 12 at -O3 warns falsely that std::vector's insert, inlined, copies out of bounds or reads
  # past its source, and that a moved std::string may be uninitialised (the tests build byte
  # vectors and records that way all over); later versions do not.
  target_compile_options(${name} PRIVATE
      "$<$<AND:$<CXX_COMPILER_ID:GNU>,$<VERSION_LESS:$<CXX_COMPILER_VERSION>,13>>:-Wno-array-bounds;-Wno-stringop-overread;-Wno-stringop-overflow;-Wno-maybe-uninitialized>")
  rc_test_pch(${name})
  rc_test_suites(${name} LABELS ${ARG_LABELS})
endfunction()

# rc_test_suites(<target> [LABELS <label>...])
# One CTest test per GoogleTest suite of the program (cmake/TestSuites.cmake), its cases listed
# when CTest starts and the program is newer than their list. The tests run in the top folder of
# the build: a compiler cache with a base folder (ccache's base_dir) rewrites the source paths
# relative to it, __FILE__ among them, and tests find their fixtures next to their sources
# through __FILE__.
function(rc_test_suites target)
  cmake_parse_arguments(ARG "" "" "LABELS" ${ARGN})
  set(include_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake)
  file(GENERATE OUTPUT ${include_file} CONTENT
"include([==[${PROJECT_SOURCE_DIR}/cmake/TestSuites.cmake]==])
rc_suite_tests([==[${target}]==] [==[$<TARGET_FILE:${target}>]==]
               [==[${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.txt]==]
               [==[${CMAKE_BINARY_DIR}]==] [==[${ARG_LABELS}]==] 60)
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()

# rc_fuzz(<name> SOURCE <file> LIBS <lib>...)
# A fuzz target: its source, compiled on its own with LLVMFuzzerTestOneInput (and
# LLVMFuzzerInitialize) renamed after the target, is an object library fuzz_<name>, to which
# target_link_libraries adds what only it needs. rc_fuzz_program() then links every target into
# one program, fuzz_driver: linked once, where one program per target took a few gigabytes of
# disk and most of the fuzz build's time. The program replays a target's checked-in corpus
# (fuzz_driver <name> fuzz/corpus/<name>), which CTest runs; with RC_LIBFUZZER the same objects
# also make fuzz_libfuzzer, a libFuzzer binary fuzzing the target named by FUZZ_TARGET.
function(rc_fuzz name)
  cmake_parse_arguments(ARG "" "SOURCE" "LIBS" ${ARGN})
  if(NOT name MATCHES "^[A-Za-z0-9_]+$")
    message(FATAL_ERROR "fuzz target name ${name}: letters, digits and underscores only")
  endif()
  add_library(fuzz_${name} OBJECT ${ARG_SOURCE})
  target_link_libraries(fuzz_${name} PRIVATE ${ARG_LIBS})
  target_include_directories(fuzz_${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_definitions(fuzz_${name} PRIVATE
      LLVMFuzzerTestOneInput=rcFuzzTestOneInput_${name}
      LLVMFuzzerInitialize=rcFuzzInitialize_${name})
  rc_warnings(fuzz_${name})
  set_property(GLOBAL APPEND PROPERTY RC_FUZZ_TARGETS ${name})
  set_property(GLOBAL APPEND PROPERTY RC_FUZZ_LIBS ${ARG_LIBS})
  add_test(NAME fuzz_replay.${name}
           COMMAND fuzz_driver ${name} ${PROJECT_SOURCE_DIR}/fuzz/corpus/${name})
  set_tests_properties(fuzz_replay.${name} PROPERTIES LABELS fuzz)
endfunction()

# rc_fuzz_program(<program> <driver source> [LIBFUZZER])
# A program of every rc_fuzz target, with the table of their entry points generated at configure
# time; the target names are also written to fuzz/targets.txt of the build, one a line, for
# scripts/fuzz.sh. LIBFUZZER: linked with libFuzzer, which brings main.
function(rc_fuzz_program program driver)
  cmake_parse_arguments(ARG "LIBFUZZER" "" "" ${ARGN})
  get_property(targets GLOBAL PROPERTY RC_FUZZ_TARGETS)
  # The libraries of every target, those given to rc_fuzz and those added to it since, all linked
  # whole once: the objects join the program as sources, so that no library comes twice.
  get_property(named GLOBAL PROPERTY RC_FUZZ_LIBS)
  list(REMOVE_DUPLICATES named)
  set(libs)
  set(objects)
  foreach(name IN LISTS targets)
    get_target_property(linked fuzz_${name} LINK_LIBRARIES)
    if(linked)
      list(APPEND libs ${linked})
    endif()
    list(APPEND objects $<TARGET_OBJECTS:fuzz_${name}>)
  endforeach()
  list(REMOVE_DUPLICATES libs)
  set(declarations "")
  set(rows "")
  foreach(name IN LISTS targets)
    string(APPEND declarations
"extern \"C\" int rcFuzzTestOneInput_${name}(const uint8_t* data, size_t size);
extern \"C\" __attribute__((weak)) int rcFuzzInitialize_${name}(int* argc, char*** argv);
")
    string(APPEND rows "    {\"${name}\", rcFuzzTestOneInput_${name}, rcFuzzInitialize_${name}},\n")
  endforeach()
  set(table ${CMAKE_CURRENT_BINARY_DIR}/${program}_table.cpp)
  file(CONFIGURE OUTPUT ${table} CONTENT
"// Generated by rc_fuzz_program (cmake/Project.cmake): every fuzz target's entry points.
#include \"fuzz/driver/FuzzTargets.h\"

${declarations}
namespace rcfuzz {

const Target kTargets[] = {
${rows}};
const size_t kTargetCount = sizeof(kTargets) / sizeof(kTargets[0]);

} // namespace rcfuzz
" @ONLY)
  string(REPLACE ";" "\n" listed "${targets}")
  file(CONFIGURE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/targets.txt CONTENT "${listed}\n" @ONLY)
  add_executable(${program} ${driver} ${PROJECT_SOURCE_DIR}/fuzz/driver/FuzzTargets.cpp ${table}
                 ${objects})
  # One source: the generated table must not join a unity batch with the driver.
  set_target_properties(${program} PROPERTIES UNITY_BUILD OFF)
  target_include_directories(${program} PRIVATE ${PROJECT_SOURCE_DIR})
  rc_warnings(${program})
  # What the targets named in rc_fuzz linked whole, as each did alone; what was added to a target
  # after (fixture generators and the like) as usual.
  set(plain ${libs})
  list(REMOVE_ITEM plain ${named})
  rc_link_whole(${program} ${named} PLAIN ${plain})
  if(ARG_LIBFUZZER)
    target_link_options(${program} PRIVATE -fsanitize=fuzzer)
  endif()
endfunction()

# rc_bench(<name> SOURCES <file>... LIBS <lib>...)
function(rc_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(bench_${name} ${ARG_SOURCES})
  rc_link_whole(bench_${name} ${ARG_LIBS})
  target_link_libraries(bench_${name} PRIVATE benchmark::benchmark)
  target_include_directories(bench_${name} PRIVATE ${PROJECT_SOURCE_DIR})
  rc_warnings(bench_${name})
endfunction()
