# Builds one SQLite database from the *.sql scripts of a source folder, in name order.
# The scripts run with the source folder as working directory, so `.import --csv` reads
# CSV files that lie beside them.
#   -DSRC=<folder> -DOUT=<file.fdb> -DSQLITE3=<sqlite3> [-DSTAMP_SQL=<statement>]
file(GLOB scripts ${SRC}/*.sql)
list(SORT scripts)
set(tmp ${OUT}.tmp)
file(REMOVE ${tmp})
foreach(script IN LISTS scripts)
  execute_process(COMMAND ${SQLITE3} -bail ${tmp} ".read ${script}"
                  WORKING_DIRECTORY ${SRC}
                  RESULT_VARIABLE rc ERROR_VARIABLE err OUTPUT_VARIABLE out)
  if(NOT rc EQUAL 0 OR err MATCHES "Error|error")
    file(REMOVE ${tmp})
    message(FATAL_ERROR "Building ${OUT} failed in ${script}:\n${err}${out}")
  endif()
endforeach()
if(STAMP_SQL)
  execute_process(COMMAND ${SQLITE3} -bail ${tmp} "${STAMP_SQL}" RESULT_VARIABLE rc ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "Stamping ${OUT} failed: ${err}")
  endif()
endif()
file(RENAME ${tmp} ${OUT})
