# Included by cpack (CPACK_PROJECT_CONFIG_FILE, through the build's package_config.cmake): sets
# the package's Depends from dpkg-shlibdeps run on BRIVEL_PACKAGE_OBJECTS (the program and the
# window module built into it), in the scratch folder BRIVEL_PACKAGE_WORK.
file(REMOVE_RECURSE "${BRIVEL_PACKAGE_WORK}")
# dpkg-shlibdeps reads the package's name from a control file.
file(WRITE "${BRIVEL_PACKAGE_WORK}/debian/control"
  "Source: brivel\n\nPackage: brivel\nArchitecture: any\n")
set(arguments)
foreach(object IN LISTS BRIVEL_PACKAGE_OBJECTS)
  list(APPEND arguments "-e${object}")
endforeach()
execute_process(COMMAND dpkg-shlibdeps -O ${arguments}
  WORKING_DIRECTORY "${BRIVEL_PACKAGE_WORK}"
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT status EQUAL 0 OR NOT out MATCHES "^shlibs:Depends=")
  message(FATAL_ERROR "dpkg-shlibdeps failed: ${err}")
endif()
string(REGEX REPLACE "^shlibs:Depends=" "" CPACK_DEBIAN_PACKAGE_DEPENDS "${out}")
