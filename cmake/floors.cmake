# The floors of the program: kv_base -> kv_data -> kv_common -> kv_setup,
# kv_scores, kv_tiebreak (each on its own) -> kv_shell -> the program.
#
# A library's public include directory is a folder of the build tree that
# holds a single link, named as its source folder, to that folder:
# build/include/kv_data/data -> src/data. So every header is spelled from its
# floor's folder ("base/dbf/table.h", "data/year_context.h") and a library,
# with whatever links it, sees its own headers and those of the floors it
# links, never a floor above it or beside it.
include_guard(GLOBAL)
get_filename_component(KV_SRC_DIR ${CMAKE_CURRENT_LIST_DIR}/../src REALPATH)

function(kv_floor_includes target folder)
  set(root ${CMAKE_BINARY_DIR}/include/${target})
  file(MAKE_DIRECTORY ${root})
  file(CREATE_LINK ${KV_SRC_DIR}/${folder} ${root}/${folder} SYMBOLIC)
  target_include_directories(${target} PUBLIC ${root})
endfunction()
