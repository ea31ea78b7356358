# SPDX-License-Identifier: GPL-3.0-or-later
# Runs one libFuzzer target over its seed corpus for KORVANE_FUZZ_SECONDS
# (60 when unset), keeping what it finds in a directory of its own.
#   cmake -DFUZZER=... -DCORPUS=... -DFOUND=... -P run_fuzzer.cmake
set(seconds 60)
if(DEFINED ENV{KORVANE_FUZZ_SECONDS})
  set(seconds $ENV{KORVANE_FUZZ_SECONDS})
endif()
file(REMOVE_RECURSE ${FOUND})
file(MAKE_DIRECTORY ${FOUND})
execute_process(COMMAND ${FUZZER} -max_total_time=${seconds} -timeout=10 ${FOUND} ${CORPUS}
                RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${FUZZER} found a failing input (exit ${result})")
endif()
