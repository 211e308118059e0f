# Servers that tests need are CTest fixtures: a setup test starts the server once per run,
# a cleanup test stops it, and tests that need it name the fixture (FIXTURES in varn_tests).
# The scripts live in tests/fixtures/ and write what clients need (port, folders) to
# ${VARN_FIXTURE_DIR}/<name>.env, which tests read through the VARN_FIXTURE_DIR variable.

set(VARN_FIXTURE_DIR "${PROJECT_BINARY_DIR}/fixtures")

# varn_server_fixture(NAME START_SCRIPT STOP_SCRIPT)
function(varn_server_fixture name start stop)
  add_test(NAME fixture.${name}.start
    COMMAND bash "${start}" "${VARN_FIXTURE_DIR}/${name}")
  add_test(NAME fixture.${name}.stop
    COMMAND bash "${stop}" "${VARN_FIXTURE_DIR}/${name}")
  set_tests_properties(fixture.${name}.start PROPERTIES FIXTURES_SETUP ${name} LABELS fixture)
  set_tests_properties(fixture.${name}.stop PROPERTIES FIXTURES_CLEANUP ${name} LABELS fixture)
endfunction()
