# kob_options: the language standard, warnings and Qt defines every target of
# the project builds with. Link it PRIVATE; it carries no code.
add_library(kob_options INTERFACE)
target_compile_features(kob_options INTERFACE cxx_std_20)
set(CMAKE_CXX_EXTENSIONS OFF)

target_compile_options(kob_options INTERFACE
  -Wall -Wextra -Wpedantic
  -Wshadow -Wnon-virtual-dtor -Wold-style-cast -Wcast-align -Wunused
  -Woverloaded-virtual -Wconversion -Wsign-conversion -Wnull-dereference
  -Wdouble-promotion -Wformat=2 -Wimplicit-fallthrough
  -Wmisleading-indentation)
# Warnings only GCC knows (the fuzz targets build with clang).
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  target_compile_options(kob_options INTERFACE
    -Wduplicated-cond -Wduplicated-branches -Wlogical-op -Wuseless-cast)
endif()
if(KOB_WERROR)
  target_compile_options(kob_options INTERFACE -Werror)
endif()

target_compile_definitions(kob_options INTERFACE
  QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII QT_NO_CAST_FROM_BYTEARRAY
  QT_NO_URL_CAST_FROM_STRING QT_USE_QSTRINGBUILDER QT_NO_KEYWORDS
  QT_NO_FOREACH QT_NO_NARROWING_CONVERSIONS_IN_CONNECT)

# Every library the fuzz targets link is instrumented for coverage and checked
# by the address and undefined-behaviour sanitizers; the targets themselves
# link libFuzzer (fuzz/CMakeLists.txt).
if(KOB_FUZZ)
  target_compile_options(kob_options INTERFACE
    -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
    -fno-omit-frame-pointer)
  target_link_options(kob_options INTERFACE -fsanitize=address,undefined)
endif()

if(KOB_SANITIZE)
  target_compile_options(kob_options INTERFACE
    -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  target_link_options(kob_options INTERFACE -fsanitize=address,undefined)
endif()
