# page_parts(LIST_FILE OUT_VAR): the part names of the page's part list, in
# order (the first word of each line that is neither blank nor a comment).
function(page_parts list_file out_var)
  file(STRINGS "${list_file}" lines)
  set(names)
  foreach(line IN LISTS lines)
    if(line MATCHES "^[ \t]*(#|$)")
      continue()
    endif()
    string(REGEX MATCH "^[ \t]*([^ \t]+)" _ "${line}")
    list(APPEND names "${CMAKE_MATCH_1}")
  endforeach()
  set(${out_var} "${names}" PARENT_SCOPE)
endfunction()
