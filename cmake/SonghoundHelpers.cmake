# sh_add_module(<name> SOURCES <files...> LIBS <libs...>)
# A static library of one src/ folder. Only the ui module may link Qt Widgets.
function(sh_add_module name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src ${PROJECT_BINARY_DIR}/generated)
  target_link_libraries(${name} PUBLIC ${ARG_LIBS})
endfunction()

# sh_add_qt_test(<name> SOURCES <files...> LIBS <libs...> LABEL unit|gui)
# One Qt Test executable registered with CTest. GUI tests run on the offscreen platform.
function(sh_add_qt_test name)
  cmake_parse_arguments(ARG "" "LABEL" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE Qt6::Test sh_testsupport ${ARG_LIBS})
  target_compile_definitions(${name} PRIVATE
    SH_FIXTURES="${PROJECT_SOURCE_DIR}/tests/fixtures"
    SH_CLI_PATH="$<TARGET_FILE:songhound-cli>")
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES LABELS "${ARG_LABEL}" TIMEOUT 600
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QT_LOGGING_RULES=qt.qpa.*=false;XDG_CACHE_HOME=${CMAKE_BINARY_DIR}/tests/xdg-cache")
endfunction()
