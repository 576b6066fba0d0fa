# Installs the built library into a scratch prefix, then configures, builds and
# runs a small consumer project that finds it with find_package(RzXML2) and
# with pkg-config.
file(REMOVE_RECURSE ${WORK_DIR})
set(prefix ${WORK_DIR}/prefix)

function(run_checked)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "command failed (${rc}): ${ARGN}\n${out}\n${err}")
  endif()
  set(last_output "${out}" PARENT_SCOPE)
endfunction()

run_checked(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})
run_checked(${CMAKE_COMMAND} -S ${SOURCE_DIR}/tests/package/consumer -B ${WORK_DIR}/build
  -DCMAKE_PREFIX_PATH=${prefix} -DCMAKE_BUILD_TYPE=Release)
run_checked(${CMAKE_COMMAND} --build ${WORK_DIR}/build)
run_checked(${WORK_DIR}/build/consumer)
if(NOT last_output MATCHES "<greeting lang=\"en\">hello</greeting>")
  message(FATAL_ERROR "consumer printed unexpected text: ${last_output}")
endif()

find_program(PKG_CONFIG pkg-config REQUIRED)
file(GLOB pc_dirs ${prefix}/lib*/pkgconfig ${prefix}/lib/*/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "${pc_dirs}")
run_checked(${PKG_CONFIG} --cflags --libs rzxml2)
if(NOT last_output MATCHES "-lrzxml2")
  message(FATAL_ERROR "pkg-config output lacks the library: ${last_output}")
endif()
