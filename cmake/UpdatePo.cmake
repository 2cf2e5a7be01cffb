# Extracts every Tr("...") text of the sources into po/default.pot and merges it into the
# catalogues, keeping their translations.
file(GLOB_RECURSE sources RELATIVE ${SRC} ${SRC}/src/*.cpp ${SRC}/src/*.h)
list(SORT sources)
execute_process(COMMAND ${XGETTEXT} --from-code=UTF-8 --language=C++ --keyword=Tr --keyword=N_
                        --no-location --sort-output --package-name=SolvoDesigner
                        -o po/default.pot ${sources}
                WORKING_DIRECTORY ${SRC} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "xgettext failed")
endif()
foreach(code da en xx)
  execute_process(COMMAND ${MSGMERGE} --quiet --update --backup=none --no-location --sort-output
                          po/${code}.po po/default.pot
                  WORKING_DIRECTORY ${SRC})
endforeach()
