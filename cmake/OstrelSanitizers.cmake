# With OSTREL_SANITIZE every target is built with ASan and UBSan, and any
# undefined behaviour aborts the test that hit it.
if(OSTREL_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
  # Clang 14 cannot emit some coroutines with the check of indirect calls'
  # function types ("Cannot represent a difference across sections").
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    add_compile_options(-fno-sanitize=function)
  endif()
endif()

# A fuzzing build instruments every target for coverage as well; the harness
# programs add libFuzzer's own main (tests/fuzz). Clang 14 cannot emit
# coroutines with both coverage and the check of indirect calls' function
# types ("Cannot represent a difference across sections"), so that one check
# is left out.
if(OSTREL_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "OSTREL_FUZZ needs clang (CMAKE_CXX_COMPILER=clang++)")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize=function
                      -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
