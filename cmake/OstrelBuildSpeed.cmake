# Build speed: compiles go through ccache when it is installed, and the
# libraries compile their sources in batches.
#
#   -DOSTREL_CCACHE=OFF   compile without ccache
#   -DOSTREL_PCH=ON       read the Qt headers from precompiled headers
#   -DOSTREL_LLD=OFF      link with the system's default linker
#   -DOSTREL_SPLIT_DWARF=OFF  keep debug information inside each program
#   -DOSTREL_UNITY=OFF    compile every source file on its own

option(OSTREL_CCACHE "Compile through ccache when it is installed" ON)
# Off by default: with GCC and debug information a precompiled header of the
# Qt headers is over 150 MB, and loading it costs more than it saves. An empty
# file took 7.5 s with the tests' one, and a test 14.5-35 s where it takes
# 11-23 s without; with the libraries compiled in batches it saves nothing.
option(OSTREL_PCH "Precompile the Qt headers" OFF)
option(OSTREL_LLD "Link with lld when it is installed" ON)
option(OSTREL_SPLIT_DWARF "Keep debug information in .dwo files beside the objects" ON)
option(OSTREL_UNITY "Compile the libraries' sources a batch at a time" ON)

# Each test program links most of the app's logic. With the debug information
# inside every program a debug build took 12 GB, nearly all of it copies of
# the same information; split out, it is written once per object and the
# linker has far less to copy. Debuggers read the .dwo files beside the objects.
if(OSTREL_SPLIT_DWARF AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  add_compile_options($<$<CONFIG:Debug,RelWithDebInfo>:-gsplit-dwarf>)
  # GCC adds name indexes to every object for split debug information, most
  # of what would still be copied into each program; lld merges them into one
  # index per program instead.
  if(OSTREL_LLD_PROGRAM)
    add_link_options($<$<CONFIG:Debug,RelWithDebInfo>:-Wl,--gdb-index>)
  endif()
endif()

# Every test program links the app's logic with its debug information; lld
# does that in a quarter of the time GNU ld takes.
if(OSTREL_LLD)
  find_program(OSTREL_LLD_PROGRAM ld.lld)
  if(OSTREL_LLD_PROGRAM)
    add_link_options(-fuse-ld=lld)
  endif()
endif()

# A launcher given on the command line is kept; a plain ccache, given or
# found, gets the settings that let it cache compiles that use a precompiled
# header. The machine's own ccache configuration (cache folder, size) stays in
# force; only these settings are added to it:
# - sloppiness: a precompiled header is hashed by its contents, not by its
#   time stamps or the macros it was built with;
# - hash_dir off and base_dir at the source tree: a fresh clone in another
#   folder (a CI run) hits what an earlier clone compiled.
function(ostrel_set_up_ccache)
  set(launcher "${CMAKE_CXX_COMPILER_LAUNCHER}")
  if(NOT launcher AND OSTREL_CCACHE)
    find_program(OSTREL_CCACHE_PROGRAM ccache)
    if(OSTREL_CCACHE_PROGRAM)
      set(launcher "${OSTREL_CCACHE_PROGRAM}")
    endif()
  endif()
  list(LENGTH launcher words)
  if(NOT words EQUAL 1 OR NOT launcher MATCHES "(^|/)ccache$")
    return()
  endif()

  execute_process(COMMAND ${launcher} --get-config sloppiness
    OUTPUT_VARIABLE sloppiness OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  execute_process(COMMAND ${launcher} --get-config base_dir
    OUTPUT_VARIABLE base_dir OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  string(REPLACE "," ";" sloppiness "${sloppiness}")
  list(APPEND sloppiness pch_defines time_macros include_file_mtime include_file_ctime)
  list(REMOVE_ITEM sloppiness "")
  list(REMOVE_DUPLICATES sloppiness)
  list(JOIN sloppiness "," sloppiness)
  set(env CCACHE_SLOPPINESS=${sloppiness} CCACHE_NOHASHDIR=1)
  cmake_path(IS_PREFIX base_dir "${PROJECT_SOURCE_DIR}" NORMALIZE covered)
  if(NOT base_dir OR NOT covered)
    list(APPEND env CCACHE_BASEDIR=${PROJECT_SOURCE_DIR})
  endif()
  set(CMAKE_CXX_COMPILER_LAUNCHER env ${env} ${launcher} PARENT_SCOPE)
endfunction()
ostrel_set_up_ccache()

# ostrel_precompile_qt(<target> [TESTS]): the Qt, QCoro and standard headers
# that the app's logic includes nearly everywhere, and with TESTS those of
# Qt Test. Only headers that change with the system go here; the project's
# own headers would rebuild everything whenever one changed.
function(ostrel_precompile_qt target)
  if(NOT OSTREL_PCH)
    return()
  endif()
  target_precompile_headers(${target} PRIVATE
    <algorithm> <array> <functional> <memory> <optional> <utility> <variant>
    <QByteArray> <QHash> <QJsonArray> <QJsonDocument> <QJsonObject> <QJsonValue>
    <QList> <QMap> <QObject> <QPointer> <QSet> <QString> <QStringList> <QUrl> <QVariant>
    <QNetworkAccessManager> <QNetworkReply>
    <QtQml/qqmlregistration.h>
    <qcoro/qcorotask.h>)
  if("TESTS" IN_LIST ARGN)
    target_precompile_headers(${target} PRIVATE <QTest> <QSignalSpy> <QTemporaryDir> <QFile>)
  endif()
endfunction()

# ostrel_compile_in_batches(<target> [<batch size>]): the target's sources are
# compiled a batch at a time, each batch one file that includes them all. Most
# of a file's compile time goes on the Qt and QCoro headers and the templates
# they instantiate, which a batch reads and instantiates once; on a two-core
# machine this halves the time of a cold build. The files of one batch share
# one anonymous namespace, so two files of a library may not give file-local
# names the same spelling; a file that cannot share (a using-directive at file
# scope) is kept apart with the source property SKIP_UNITY_BUILD_INCLUSION.
function(ostrel_compile_in_batches target)
  if(NOT OSTREL_UNITY)
    return()
  endif()
  set(size 12)
  if(ARGC GREATER 1)
    set(size ${ARGV1})
  endif()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE BATCH
    UNITY_BUILD_BATCH_SIZE ${size})
  # GCC takes every file a batch includes for a header, and warns when a
  # type of an anonymous namespace (a coroutine frame, a lambda) is a member
  # of a type a header declares: in a header that would be an ODR trap, in a
  # batch each file is still included once.
  target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
endfunction()
