# Extracts every Tr("...")/N_("...") text of the sources and the translated display texts of
# the system database into po/default.pot and merges it into the catalogues, keeping their
# translations; then regenerates the translators' index catalogue po/xx.po.
#   -DSRC=<source tree> -DWORK=<scratch folder> -DSYSDATA=<built SysData.fdb>
#   -DXGETTEXT= -DMSGMERGE= -DMSGCAT= -DPYTHON=
foreach(var SRC WORK SYSDATA XGETTEXT MSGMERGE MSGCAT PYTHON)
  if(NOT ${var})
    message(FATAL_ERROR "UpdatePo.cmake: ${var} is not set")
  endif()
endforeach()
if(NOT EXISTS ${SYSDATA})
  message(FATAL_ERROR "The system database ${SYSDATA} has not been built")
endif()
file(MAKE_DIRECTORY ${WORK})

# 1. Texts of the sources.
file(GLOB_RECURSE sources RELATIVE ${SRC} ${SRC}/src/*.cpp ${SRC}/src/*.h)
list(SORT sources)
execute_process(COMMAND ${XGETTEXT} --from-code=UTF-8 --language=C++ --keyword=Tr --keyword=N_
                        --no-location --sort-output --package-name=SolvoDesigner
                        -o ${WORK}/sources.pot ${sources}
                WORKING_DIRECTORY ${SRC} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "xgettext failed")
endif()

# 2. Texts of the system database.
execute_process(COMMAND ${PYTHON} ${SRC}/po/tools/dbtexts.py ${SYSDATA} ${WORK}/database.pot
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "po/tools/dbtexts.py failed")
endif()

# 3. One template; the header is the one of xgettext.
execute_process(COMMAND ${MSGCAT} --use-first --sort-output --no-location
                        -o po/default.pot ${WORK}/sources.pot ${WORK}/database.pot
                WORKING_DIRECTORY ${SRC} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "msgcat failed")
endif()

# 4. The translated catalogues.
foreach(code da en)
  execute_process(COMMAND ${MSGMERGE} --quiet --update --backup=none --no-location --sort-output
                          po/${code}.po po/default.pot
                  WORKING_DIRECTORY ${SRC} RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "msgmerge of po/${code}.po failed")
  endif()
endforeach()

# 5. The index catalogue: every text marked, nothing left to translate by hand.
execute_process(COMMAND ${PYTHON} ${SRC}/po/tools/index.py po/default.pot po/xx.po
                WORKING_DIRECTORY ${SRC} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "po/tools/index.py failed")
endif()
