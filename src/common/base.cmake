# kv_base: the part of src/common that needs no Qt — text, the table layer,
# the settings files and the whole-file operations. The program, the tests,
# the benchmark and the fuzz targets link it. Included by src/common and by
# fuzz/ (which builds it with its own flags).
set(KV_BASE_DIR ${CMAKE_CURRENT_LIST_DIR})
file(GLOB KV_BASE_SOURCES CONFIGURE_DEPENDS
  ${KV_BASE_DIR}/text/*.cpp ${KV_BASE_DIR}/text/*.h
  ${KV_BASE_DIR}/dbf/*.cpp ${KV_BASE_DIR}/dbf/*.h
  ${KV_BASE_DIR}/settings/*.cpp ${KV_BASE_DIR}/settings/*.h
  ${KV_BASE_DIR}/fileops.cpp ${KV_BASE_DIR}/fileops.h)
list(FILTER KV_BASE_SOURCES EXCLUDE REGEX "/text/qt_[^/]*$")
if(NOT TARGET PkgConfig::SODIUM)
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(SODIUM REQUIRED IMPORTED_TARGET libsodium)
endif()
# The fuzz build makes its own instrumented copy under another name.
if(NOT DEFINED KV_BASE_TARGET)
  set(KV_BASE_TARGET kv_base)
endif()
add_library(${KV_BASE_TARGET} STATIC ${KV_BASE_SOURCES})
target_include_directories(${KV_BASE_TARGET} PUBLIC ${KV_BASE_DIR}/..)
target_link_libraries(${KV_BASE_TARGET} PUBLIC PkgConfig::SODIUM)
