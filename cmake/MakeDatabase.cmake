# cmake -DSQLITE3=tool -DSQL=in.sql -DDB=out.db3 -P MakeDatabase.cmake
# Builds the database afresh, so a changed dump never lands on top of old rows.
get_filename_component(dir ${DB} DIRECTORY)
file(MAKE_DIRECTORY ${dir})
file(REMOVE ${DB} ${DB}.tmp)
execute_process(COMMAND ${SQLITE3} -bail ${DB}.tmp INPUT_FILE ${SQL} RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
    file(REMOVE ${DB}.tmp)
    message(FATAL_ERROR "sqlite3 failed on ${SQL}: ${err}")
endif()
file(RENAME ${DB}.tmp ${DB})
