# cmake -P make_packages.cmake with EXE README NSI ICON VERSION EPOCH STRIP ZIP MAKENSIS STAGE
# ZIP_OUT SETUP_OUT: the zip and the installer from one stripped copy of the program.
set(folder orvane-${VERSION})
file(REMOVE_RECURSE ${STAGE})
file(MAKE_DIRECTORY ${STAGE}/${folder})
file(REMOVE ${ZIP_OUT} ${SETUP_OUT})

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    list(JOIN ARGN " " command)
    message(FATAL_ERROR "failed (${status}): ${command}")
  endif()
endfunction()

# The build's exe carries debug information; the download does not. strip stamps the PE
# header anew: with SOURCE_DATE_EPOCH, the build's time.
run(${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${EPOCH}
    ${STRIP} --strip-all -o ${STAGE}/${folder}/orvane.exe ${EXE})
file(COPY_FILE ${README} ${STAGE}/${folder}/readme.txt)
# Fixed modes and times, whatever the umask and the clock of the build.
file(CHMOD ${STAGE}/${folder}/orvane.exe PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
     GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
file(CHMOD ${STAGE}/${folder}/readme.txt PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
run(touch -h -d @${EPOCH} ${STAGE}/${folder}/orvane.exe ${STAGE}/${folder}/readme.txt)

# -X: no owner or extra time fields; -D: no directory entries; a zip's times are local, so UTC.
run(${CMAKE_COMMAND} -E chdir ${STAGE} ${CMAKE_COMMAND} -E env TZ=UTC
    ${ZIP} -X -D -q -9 ${ZIP_OUT} ${folder}/orvane.exe ${folder}/readme.txt)

file(SIZE ${STAGE}/${folder}/orvane.exe exe_bytes)
math(EXPR exe_kib "(${exe_bytes} + 1023) / 1024")
run(${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${EPOCH} TZ=UTC
    ${MAKENSIS} -V2 -NOCD -INPUTCHARSET UTF8
    -DVERSION=${VERSION} -DEXE=${STAGE}/${folder}/orvane.exe -DICON=${ICON}
    -DEXE_KIB=${exe_kib} -DOUTFILE=${SETUP_OUT} ${NSI})
