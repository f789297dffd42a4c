# cmake -DLIST=parts.txt -DSRC=src -DOUT=app.js -P join_parts.cmake
#
# Joins the page's parts, in the order of the part list, into one file.
# Each script part ends with its own "//# sourceURL=" line: the embed tool
# puts each part inline as a script element of its own, so an error in the
# page names the part and its line. Style parts (OUT ending in .css) are
# joined as they stand, into the one style element.
include("${CMAKE_CURRENT_LIST_DIR}/page_parts.cmake")
page_parts("${LIST}" names)
set(joined "")
foreach(name IN LISTS names)
  file(READ "${SRC}/${name}" text)
  if(OUT MATCHES "\\.css$")
    string(APPEND joined "${text}\n")
  else()
    string(APPEND joined "${text}\n//# sourceURL=${name}\n")
  endif()
endforeach()
# Unchanged output keeps its time stamp, so the program is not rebuilt for nothing.
file(WRITE "${OUT}.new" "${joined}")
file(COPY_FILE "${OUT}.new" "${OUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUT}.new")
