# Tests of the installed layout and of the Debian package, run by ctest in the normal build
# only (the package is built from the sources anew, without sanitizers). Exit code 77 marks
# a test skipped where the machine cannot run it, with the reason in its output.
if(NOT QUORVEL_SANITIZE AND NOT QUORVEL_FUZZ)
  add_test(NAME Package.InstallLayout
           COMMAND bash ${CMAKE_SOURCE_DIR}/tests/package/layout_test.sh ${CMAKE_BINARY_DIR})
  # Installs, runs and purges the package on this machine: nothing else may run meanwhile.
  add_test(NAME Package.DebianPackage
           COMMAND bash ${CMAKE_SOURCE_DIR}/tests/package/deb_install_test.sh)
  set_tests_properties(Package.InstallLayout Package.DebianPackage PROPERTIES SKIP_RETURN_CODE 77)
  set_tests_properties(Package.DebianPackage PROPERTIES RUN_SERIAL TRUE TIMEOUT 1800)
endif()
