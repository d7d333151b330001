# Build speed: compiles go through ccache when it is installed, and the
# largest libraries and every test program read the Qt headers from a
# precompiled header.
#
#   -DOSTREL_CCACHE=OFF   compile without ccache
#   -DOSTREL_PCH=OFF      no precompiled headers (to see a missing #include)
#   -DOSTREL_LLD=OFF      link with the system's default linker
#   -DOSTREL_SPLIT_DWARF=OFF  keep debug information inside each program

option(OSTREL_CCACHE "Compile through ccache when it is installed" ON)
option(OSTREL_PCH "Precompile the Qt headers" ON)
option(OSTREL_LLD "Link with lld when it is installed" ON)
option(OSTREL_SPLIT_DWARF "Keep debug information in .dwo files beside the objects" ON)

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
