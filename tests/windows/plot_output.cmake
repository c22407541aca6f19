# Runs ulpexplore-plot.exe on a golden file as a Windows user would: -o onto
# a new file, then onto the same file again (replaced in one step, where a
# plain rename would refuse), then onto the results file itself (refused,
# status 2, the file unchanged); onto a name of 255 characters, the longest
# a folder takes, new and then replaced; and "-o -", which is standard
# output, not a file named "-".  No temporary file stays behind.
#   cmake -DPROGRAM=<exe> -DLAUNCHER=<words joined by |> -DGOLDEN=<file.rez>
#         -DWORK_DIR=<dir> -P plot_output.cmake
cmake_minimum_required(VERSION 3.25)
string(REPLACE "|" ";" launcher "${LAUNCHER}")
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
file(COPY_FILE ${GOLDEN} ${WORK_DIR}/in.rez)

# Runs the program with ARGN, checks its status, and leaves its standard
# output in `plot_out`.
function(run_plot expected_status)
  execute_process(COMMAND ${launcher} ${PROGRAM} ${ARGN}
                  WORKING_DIRECTORY ${WORK_DIR} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err
                  TIMEOUT 60)
  if(NOT status STREQUAL "${expected_status}")
    message(FATAL_ERROR "ulpexplore-plot ${ARGN}: status ${status}, not ${expected_status}: ${err}")
  endif()
  set(plot_out "${out}" PARENT_SCOPE)
endfunction()

function(expect_picture file)
  file(READ ${WORK_DIR}/${file} picture)
  if(NOT picture MATCHES "^<\\?xml" OR NOT picture MATCHES "</svg>\n$")
    message(FATAL_ERROR "${file} is not the picture")
  endif()
endfunction()

run_plot(0 in.rez -o out.svg)
file(WRITE ${WORK_DIR}/out.svg "old picture")
run_plot(0 in.rez -o out.svg)
expect_picture(out.svg)
run_plot(2 in.rez -o in.rez)
file(SHA256 ${WORK_DIR}/in.rez after)
file(SHA256 ${GOLDEN} before)
if(NOT after STREQUAL before)
  message(FATAL_ERROR "-o onto the results file changed it")
endif()

string(REPEAT "n" 251 long)
set(long "${long}.svg")
run_plot(0 in.rez -o ${long})
expect_picture(${long})
file(WRITE ${WORK_DIR}/${long} "old picture")
run_plot(0 in.rez -o ${long})
expect_picture(${long})
file(REMOVE ${WORK_DIR}/${long})

run_plot(0 in.rez -o -)
if(NOT plot_out MATCHES "^<\\?xml" OR EXISTS ${WORK_DIR}/-)
  message(FATAL_ERROR "-o - did not write the picture to standard output")
endif()

file(GLOB left RELATIVE ${WORK_DIR} ${WORK_DIR}/*)
list(SORT left)
if(NOT left STREQUAL "in.rez;out.svg")
  message(FATAL_ERROR "files left: ${left}")
endif()
