# Writes and installs the desktop entry, at install time. A launcher has no
# login shell's PATH to look the game up in: the entry names the game alone
# only where every session's PATH has its folder (/usr/bin, /usr/local/bin),
# and by its absolute path everywhere else, /usr/games included, which some
# distributions leave off the PATH.

function(bosco_under_prefix folder result)
  if(IS_ABSOLUTE "${folder}")
    set(${result} "${folder}" PARENT_SCOPE)
  else()
    set(${result} "${CMAKE_INSTALL_PREFIX}/${folder}" PARENT_SCOPE)
  endif()
endfunction()

bosco_under_prefix("${BOSCO_INSTALL_BINDIR}" bindir)
bosco_under_prefix("${BOSCO_INSTALL_DATADIR}" datadir)
if(bindir MATCHES "^/usr(/local)?/bin/?$")
  set(BOSCO_TRY_EXEC bosco)
else()
  set(BOSCO_TRY_EXEC "${bindir}/bosco")
endif()
# The command line of a desktop entry is quoted as a shell's, but with its own
# escapes: a path with a blank is quoted; one with the characters that would
# need escapes as well is refused rather than written wrong.
if(BOSCO_TRY_EXEC MATCHES "[\"`$\\\\]")
  message(FATAL_ERROR "the desktop entry cannot name a game in ${bindir}: "
                      "its path holds a quote, a backquote, a dollar or a backslash")
elseif(BOSCO_TRY_EXEC MATCHES "[ \t]")
  set(BOSCO_COMMAND "\"${BOSCO_TRY_EXEC}\"")
else()
  set(BOSCO_COMMAND "${BOSCO_TRY_EXEC}")
endif()

configure_file("${BOSCO_DESKTOP_TEMPLATE}" "${BOSCO_DESKTOP_STAGE}/bosco.desktop" @ONLY)
file(INSTALL "${BOSCO_DESKTOP_STAGE}/bosco.desktop" DESTINATION "${datadir}/applications")
