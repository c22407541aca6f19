# Stands in for the browser tests where a tool they need is missing: skips
# with the reason, or fails under CI, which installs the tools.
# Run as: cmake -DMISSING="node (Debian package nodejs)" -P missing_tool.cmake
if(DEFINED ENV{CI})
  message(FATAL_ERROR "FAILED: ${MISSING} is missing; CI installs it")
endif()
message("browser tests skipped: ${MISSING} is not installed")
