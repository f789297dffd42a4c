# quotes_install_program(TARGET NAME): installs TARGET's executable into the
# binary folder as NAME, stripped when the install strips (`cmake --install
# --strip`, CPack's CPACK_STRIP_FILES) as install(TARGETS) would be (less the
# comment and note sections, as Debian's dh_strip does); that form
# cannot rename, and the build tree keeps the target's own name.
include_guard(GLOBAL)
include(GNUInstallDirs)

function(quotes_install_program target name)
  set(file "${name}${CMAKE_EXECUTABLE_SUFFIX}")
  install(PROGRAMS "$<TARGET_FILE:${target}>" DESTINATION "${CMAKE_INSTALL_BINDIR}" RENAME "${file}")
  if(NOT CMAKE_STRIP)
    return()
  endif()
  if(IS_ABSOLUTE "${CMAKE_INSTALL_BINDIR}")
    set(installed "\$ENV{DESTDIR}${CMAKE_INSTALL_BINDIR}/${file}")
  else()
    set(installed "\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/${file}")
  endif()
  install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
      execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
                      \"${installed}\" COMMAND_ERROR_IS_FATAL ANY)
    endif()")
endfunction()
