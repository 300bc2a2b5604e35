# kv_base: the floor that needs no Qt: text, the table layer, the settings
# files, the whole-file operations and the reading of a program's version
# resource. The program, the tests, the benchmark and the fuzz targets link
# it. Included by src/base and by fuzz/ (which builds it with its own flags).
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/floors.cmake)
set(KV_BASE_DIR ${CMAKE_CURRENT_LIST_DIR})
file(GLOB_RECURSE KV_BASE_SOURCES CONFIGURE_DEPENDS ${KV_BASE_DIR}/*.cpp ${KV_BASE_DIR}/*.h)
if(NOT TARGET PkgConfig::SODIUM)
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(SODIUM REQUIRED IMPORTED_TARGET libsodium)
endif()
# The fuzz build makes its own instrumented copy under another name.
if(NOT DEFINED KV_BASE_TARGET)
  set(KV_BASE_TARGET kv_base)
endif()
add_library(${KV_BASE_TARGET} STATIC ${KV_BASE_SOURCES})
kv_floor_includes(${KV_BASE_TARGET} base)
target_link_libraries(${KV_BASE_TARGET} PUBLIC PkgConfig::SODIUM)
