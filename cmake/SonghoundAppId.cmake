# sh_app_id(<out-var> <home-page>): the program's desktop and AppStream id,
# the home page's host name reversed and the product name after it:
# https://songhound.example.org/ gives org.example.songhound.Songhound.
# A leading "www." is dropped; a "-" becomes "_" and a part that starts with
# a digit gets "_" before it, so that the id is valid everywhere it is used.
function(sh_app_id out homePage)
  if(NOT homePage MATCHES "^[A-Za-z][A-Za-z0-9+.-]*://([^/:?#@]+)")
    message(FATAL_ERROR "SONGHOUND_HOME_PAGE '${homePage}' has no host name")
  endif()
  string(TOLOWER "${CMAKE_MATCH_1}" host)
  string(REGEX REPLACE "^www\\." "" host "${host}")
  string(REPLACE "." ";" parts "${host}")
  list(REVERSE parts)
  set(id "")
  foreach(part IN LISTS parts)
    if(part STREQUAL "")
      continue()
    endif()
    string(REPLACE "-" "_" part "${part}")
    if(part MATCHES "^[0-9]")
      set(part "_${part}")
    endif()
    list(APPEND id "${part}")
  endforeach()
  list(APPEND id "Songhound")
  list(JOIN id "." id)
  set(${out} "${id}" PARENT_SCOPE)
endfunction()
