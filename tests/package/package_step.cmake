# One step of the package tests, run as `cmake -DSTEP=<step> ... -P`.
#
#   install       installs the built library into PREFIX, a prefix chosen only
#                 now (the build was configured with another one)
#   find_package  builds and runs the consumer with find_package(RzXML2)
#   pkg_config    builds and runs the consumer with the compiler and the flags
#                 of `pkg-config rzxml2`, nothing else
#   examples      builds examples/ as a project of its own against PREFIX
#   run_example   runs the example EXAMPLE (built by the examples step) in a
#                 fresh folder; its output must end with EXPECT_LAST_LINE
#   static        builds the library with BUILD_SHARED_LIBS=OFF, installs it
#                 and runs the two consumer steps against that install
#   link_shapes   builds the consumer with Xalan before the library on the
#                 link line, and as a module that a host already using Xalan
#                 opens with dlopen(RTLD_LOCAL), and runs both
#
# Inputs: SOURCE_DIR, BUILD_DIR (the project's build), WORK_DIR, PREFIX,
# CXX (compiler), VERSION (expected project version), STATIC (ON when the
# library in PREFIX is a static archive).
cmake_minimum_required(VERSION 3.25)

function(run_checked)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "command failed (${rc}): ${ARGN}\n${out}\n${err}")
  endif()
  set(last_output "${out}" PARENT_SCOPE)
endfunction()

# The consumer prints the header version, a document it built and the error
# that refused a number too large for Xalan's conversion.
function(check_consumer_output output)
  string(REPLACE "." "\\." version_re "${VERSION}")
  if(NOT output MATCHES "rzxml2 ${version_re} \\(${version_re}\\)\n<greeting lang=\"en\">hello</greeting>\nhuge number refused with 1010\n")
    message(FATAL_ERROR "consumer printed unexpected text:\n${output}")
  endif()
endfunction()

function(configure_and_build source binary prefix)
  file(REMOVE_RECURSE ${binary})
  run_checked(${CMAKE_COMMAND} -S ${source} -B ${binary} -DCMAKE_PREFIX_PATH=${prefix}
    -DCMAKE_CXX_COMPILER=${CXX} -DCMAKE_BUILD_TYPE=Release ${ARGN})
  run_checked(${CMAKE_COMMAND} --build ${binary} --parallel 4)
endfunction()

function(step_install build prefix)
  file(REMOVE_RECURSE ${prefix})
  run_checked(${CMAKE_COMMAND} --install ${build} --prefix ${prefix})
endfunction()

function(step_find_package prefix work)
  configure_and_build(${SOURCE_DIR}/tests/package/consumer ${work}/consumer-cmake ${prefix})
  run_checked(${work}/consumer-cmake/consumer)
  check_consumer_output("${last_output}")
endfunction()

# Every -I and -L folder the flags name must lie inside the prefix the package
# was installed to; a package that remembers its configure-time prefix fails.
function(check_flags_in_prefix flags prefix)
  file(REAL_PATH ${prefix} real_prefix)
  set(seen "")
  foreach(flag IN LISTS flags)
    if(flag MATCHES "^-([IL])(.+)$")
      set(kind ${CMAKE_MATCH_1})
      file(REAL_PATH ${CMAKE_MATCH_2} dir)
      if(dir MATCHES "^${real_prefix}/")
        list(APPEND seen ${kind})
      endif()
    endif()
  endforeach()
  if(NOT "I" IN_LIST seen OR NOT "L" IN_LIST seen)
    message(FATAL_ERROR "pkg-config flags do not point into ${prefix}: ${flags}")
  endif()
endfunction()

# The flags pkg-config prints for the arguments, as a list.
function(pkg_config_flags out)
  run_checked(${PKG_CONFIG} ${ARGN})
  string(STRIP "${last_output}" flags)
  separate_arguments(flags UNIX_COMMAND "${flags}")
  set(${out} "${flags}" PARENT_SCOPE)
endfunction()

function(step_pkg_config prefix work)
  find_program(PKG_CONFIG pkg-config REQUIRED)
  file(GLOB pc_dirs ${prefix}/lib*/pkgconfig ${prefix}/lib/*/pkgconfig)
  if(NOT pc_dirs)
    message(FATAL_ERROR "no pkgconfig folder under ${prefix}")
  endif()
  set(ENV{PKG_CONFIG_PATH} "${pc_dirs}")
  set(static_flag "")
  if(STATIC)
    set(static_flag --static)
  endif()
  pkg_config_flags(flags ${static_flag} --cflags --libs rzxml2)
  check_flags_in_prefix("${flags}" ${prefix})
  # The libraries the library uses privately: a static archive needs them,
  # a shared library's consumers must not be linked with them.
  foreach(private_lib -lxalan-c -lcrypto)
    if(STATIC AND NOT private_lib IN_LIST flags)
      message(FATAL_ERROR "pkg-config --static does not declare ${private_lib}: ${flags}")
    elseif(NOT STATIC AND private_lib IN_LIST flags)
      message(FATAL_ERROR "pkg-config links a shared library's consumer with ${private_lib}: ${flags}")
    endif()
  endforeach()
  if(STATIC)
    # Xerces-C itself stays a shared library here, so what its own package
    # lists for static linking of Xerces-C (-lcurl, ...) is not needed.
    pkg_config_flags(xerces_shared --libs xerces-c)
    pkg_config_flags(xerces_static --static --libs xerces-c)
    list(REMOVE_ITEM xerces_static ${xerces_shared})
    if(xerces_static)
      list(REMOVE_ITEM flags ${xerces_static})
    endif()
  endif()

  file(MAKE_DIRECTORY ${work})
  set(program ${work}/consumer-pkg-config)
  run_checked(${CXX} -std=c++17 ${SOURCE_DIR}/tests/package/consumer/main.cpp -o ${program} ${flags})
  # pkg-config names no run-time path; the loader looks in the package's libdir.
  run_checked(${PKG_CONFIG} --variable=libdir rzxml2)
  string(STRIP "${last_output}" libdir)
  run_checked(${CMAKE_COMMAND} -E env LD_LIBRARY_PATH=${libdir} ${program})
  check_consumer_output("${last_output}")
endfunction()

# The consumer in the link shapes that put Xalan before the library in the
# process's lookup order.
function(step_link_shapes prefix work)
  find_program(PKG_CONFIG pkg-config REQUIRED)
  file(GLOB pc_dirs ${prefix}/lib*/pkgconfig ${prefix}/lib/*/pkgconfig)
  set(ENV{PKG_CONFIG_PATH} "${pc_dirs}")
  pkg_config_flags(flags --cflags --libs rzxml2)
  run_checked(${PKG_CONFIG} --variable=libdir rzxml2)
  string(STRIP "${last_output}" libdir)
  set(consumer ${SOURCE_DIR}/tests/package/consumer)
  file(MAKE_DIRECTORY ${work})

  set(program ${work}/consumer-xalan-first)
  run_checked(${CXX} -std=c++17 ${consumer}/main.cpp -o ${program} -Wl,--no-as-needed -lxalan-c -lxalanMsg ${flags})
  find_program(READELF readelf)
  if(READELF)
    run_checked(${READELF} -d ${program})
    string(REGEX MATCHALL "\\[lib(xalan-c|rzxml2)[^]]*\\]" needed "${last_output}")
    list(GET needed 0 first)
    if(NOT first MATCHES "xalan-c")
      message(FATAL_ERROR "the program does not load Xalan before the library: ${needed}")
    endif()
  endif()
  run_checked(${CMAKE_COMMAND} -E env LD_LIBRARY_PATH=${libdir} ${program})
  check_consumer_output("${last_output}")

  set(module ${work}/libconsumer-module.so)
  set(host ${work}/consumer-host)
  run_checked(${CXX} -std=c++17 -shared -fPIC ${consumer}/plugin.cpp -o ${module} ${flags})
  run_checked(${CXX} -std=c++17 ${consumer}/host.cpp -o ${host} -lxalan-c -lxerces-c -ldl)
  run_checked(${CMAKE_COMMAND} -E env LD_LIBRARY_PATH=${libdir} ${host} ${module})
  check_consumer_output("${last_output}")
endfunction()

if(STEP STREQUAL "install")
  step_install(${BUILD_DIR} ${PREFIX})
elseif(STEP STREQUAL "find_package")
  step_find_package(${PREFIX} ${WORK_DIR})
elseif(STEP STREQUAL "pkg_config")
  step_pkg_config(${PREFIX} ${WORK_DIR})
elseif(STEP STREQUAL "link_shapes")
  step_link_shapes(${PREFIX} ${WORK_DIR}/link-shapes)
elseif(STEP STREQUAL "examples")
  configure_and_build(${SOURCE_DIR}/examples ${WORK_DIR}/examples ${PREFIX})
elseif(STEP STREQUAL "run_example")
  set(run_dir ${WORK_DIR}/run-${EXAMPLE})
  file(REMOVE_RECURSE ${run_dir})
  file(MAKE_DIRECTORY ${run_dir})
  execute_process(COMMAND ${WORK_DIR}/examples/rzxml2_${EXAMPLE} WORKING_DIRECTORY ${run_dir}
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  message("${out}${err}")
  string(STRIP "${out}" out)
  string(REGEX MATCH "[^\n]*$" ending "${out}")
  if(NOT rc EQUAL 0 OR NOT ending STREQUAL EXPECT_LAST_LINE)
    message(FATAL_ERROR "example ${EXAMPLE} (exit ${rc}) did not end with '${EXPECT_LAST_LINE}'")
  endif()
elseif(STEP STREQUAL "static")
  set(static_build ${WORK_DIR}/static-build)
  set(static_prefix ${WORK_DIR}/static-prefix)
  file(REMOVE_RECURSE ${static_build})
  run_checked(${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${static_build} -DCMAKE_CXX_COMPILER=${CXX}
    -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=OFF
    -DRZXML2_BUILD_TESTS=OFF -DRZXML2_BUILD_BENCH=OFF -DRZXML2_BUILD_EXAMPLES=OFF)
  run_checked(${CMAKE_COMMAND} --build ${static_build} --parallel 4)
  step_install(${static_build} ${static_prefix})
  file(GLOB shared_libs ${static_prefix}/lib*/librzxml2.so* ${static_prefix}/lib/*/librzxml2.so*)
  if(shared_libs)
    message(FATAL_ERROR "BUILD_SHARED_LIBS=OFF installed a shared library: ${shared_libs}")
  endif()
  set(STATIC ON)
  step_find_package(${static_prefix} ${WORK_DIR}/static)
  step_pkg_config(${static_prefix} ${WORK_DIR}/static)
else()
  message(FATAL_ERROR "unknown package test step '${STEP}'")
endif()
