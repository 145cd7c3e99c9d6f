# The sources of one folder of tests or benchmarks, split into those that
# need only the core (`pure_var`) and those named qt_*.cpp that need the Qt
# platform layer (`qt_var`).
function(korvane_folder_sources folder pure_var qt_var)
  file(GLOB all CONFIGURE_DEPENDS ${folder}/*.cpp)
  set(pure ${all})
  list(FILTER pure EXCLUDE REGEX "/qt_[^/]*$")
  set(qt ${all})
  list(FILTER qt INCLUDE REGEX "/qt_[^/]*$")
  set(${pure_var} ${pure} PARENT_SCOPE)
  set(${qt_var} ${qt} PARENT_SCOPE)
endfunction()
