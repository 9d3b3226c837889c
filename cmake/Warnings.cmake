add_library(kv_warnings INTERFACE)
target_compile_options(kv_warnings INTERFACE
  -Wall -Wextra -Wshadow=local -Wnon-virtual-dtor -Woverloaded-virtual -Wno-unused-parameter
  # g++ 12 at -O3 reports false overlaps inside std::string assignments.
  -Wno-restrict
  $<$<BOOL:${KELVANE_WERROR}>:-Werror>)
