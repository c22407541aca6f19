# The dialogues that the Windows program is run through, one case each:
# what is typed (standard input, redirected from a file), and what must come
# out: the exit status, the console output byte for byte, the results file
# (a golden file shared with the Linux tests, its first line, or none), and
# the error stream (empty, or a report whose first line is given; with
# SYSTEM_LINE, after a line with the system's text, whose words are the
# system's own).
set(ulpx_name_prompt "Input file name (NO extension): ")
set(ulpx_range_prompt " Input xStart, xEnd (0=stop), xStep: ")
set(ulpx_one_range_console
    "${ulpx_name_prompt}${ulpx_range_prompt}\r\n Another Range? (Y,y / char):\r\nFisier de rezultate: test.rez\r\n\r\nApasa orice tasta\r\n")
set(ulpx_preamble_start " Model: x =s*2^exponent*fractie\r\n")
set(ulpx_dialogue_cases "")

# A function, not a macro: a macro would read the texts' backslashes again.
function(ulpx_dialogue name)
  cmake_parse_arguments(PARSE_ARGV 1 ulpx_case "SYSTEM_LINE" "INPUT;PRESET;STATUS;CONSOLE;REZ;REPORT;REPORT_END" "")
  set(ulpx_dialogue_cases ${ulpx_dialogue_cases} ${name} PARENT_SCOPE)
  foreach(field INPUT PRESET STATUS CONSOLE REZ SYSTEM_LINE REPORT REPORT_END)
    set(ulpx_case_${name}_${field} "${ulpx_case_${field}}" PARENT_SCOPE)
  endforeach()
endfunction()

ulpx_dialogue(Example1 INPUT "test\n1 2 0.5\nn\n" STATUS 0 CONSOLE "${ulpx_one_range_console}"
              REZ "golden:example1.rez")
ulpx_dialogue(Example2 INPUT "test\n-1 0.5 0.5\nn\n" STATUS 0 CONSOLE "${ulpx_one_range_console}"
              REZ "golden:example2.rez")
ulpx_dialogue(Example3 INPUT "test\n1E-40 1E-40 1\nn\n" STATUS 0 CONSOLE "${ulpx_one_range_console}"
              REZ "golden:example3.rez")
# Input with CR LF line ends, as a Windows editor writes it.
ulpx_dialogue(Example1WithCrLfInput INPUT "test\r\n1 2 0.5\r\nn\r\n" STATUS 0 CONSOLE "${ulpx_one_range_console}"
              REZ "golden:example1.rez")
# An existing longer results file holds exactly this run's records after it.
ulpx_dialogue(LongerOldResultsFileIsReplaced INPUT "test\n1 2 0.5\nn\n" STATUS 0
              PRESET "old content, longer than the run's own by far: ${ulpx_one_range_console}${ulpx_one_range_console}${ulpx_one_range_console}${ulpx_one_range_console}${ulpx_one_range_console}${ulpx_one_range_console}${ulpx_one_range_console}${ulpx_one_range_console}"
              CONSOLE "${ulpx_one_range_console}" REZ "golden:example1.rez")
ulpx_dialogue(ZeroRangeEndStopsSilently INPUT "test\n1 0 1\n" STATUS 0
              CONSOLE "${ulpx_name_prompt}${ulpx_range_prompt}" REZ "starts:${ulpx_preamble_start}")
ulpx_dialogue(EndOfInputAtTheNamePrompt INPUT "" STATUS 24 CONSOLE "${ulpx_name_prompt}" REZ "none"
              REPORT "runerr: severe (24): end-of-file during read, unit -4, file CONIN$\r\n")
ulpx_dialogue(RangeSyntaxError INPUT "test\n1 x 3\n" STATUS 59 CONSOLE "${ulpx_name_prompt}${ulpx_range_prompt}"
              REZ "starts:${ulpx_preamble_start}"
              REPORT "runerr: severe (59): list-directed I/O syntax error, unit -4, file CONIN$\r\n")
ulpx_dialogue(RangeValueBeyondSingle INPUT "test\n1e39 0 1\n" STATUS 64
              CONSOLE "${ulpx_name_prompt}${ulpx_range_prompt}" REZ "starts:${ulpx_preamble_start}"
              REPORT "runerr: severe (64): input conversion error, unit -4, file CONIN$\r\n")
# The name is shown as its full path: the drive and folders before it vary.
ulpx_dialogue(MissingDirectory INPUT "no such folder\\test\n" STATUS 29 CONSOLE "${ulpx_name_prompt}" REZ "none"
              SYSTEM_LINE REPORT "runerr: severe (29): file not found, unit 1, file "
              REPORT_END "\\no such folder\\test.rez\r\n")
