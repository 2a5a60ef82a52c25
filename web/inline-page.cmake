# Writes the page: the shell with the program's script (wasm included) in place of its
# {{{ SCRIPT }}} line, so that the page is one file that opens from disk or any web server.
#
#   cmake -DSHELL=shell.html -DSCRIPT=liftmap.js -DPAGE=liftmap.html -P inline-page.cmake
file(READ ${SHELL} shell)
file(READ ${SCRIPT} script)
string(FIND "${script}" "</script" closing)
if(NOT closing EQUAL -1)
  message(FATAL_ERROR "${SCRIPT} contains </script and cannot be inlined")
endif()
string(FIND "${shell}" "{{{ SCRIPT }}}" placeholder)
if(placeholder EQUAL -1)
  message(FATAL_ERROR "${SHELL} has no {{{ SCRIPT }}} placeholder")
endif()
string(REPLACE "{{{ SCRIPT }}}" "<script>\n${script}\n</script>" page "${shell}")
file(WRITE ${PAGE}.part "${page}")
file(RENAME ${PAGE}.part ${PAGE})
