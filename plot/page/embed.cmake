# Builds sources.h: the page's HTML, style and script as byte arrays,
# so that the program carries them and needs no file beside it.
# Run as: cmake -DOUTPUT=... -DSOURCES="name=file;name=file+file;..." -P embed.cmake
set(text "// The page's own HTML, style and script, made by embed.cmake from plot/page.\n#pragma once\n\n#include <string_view>\n\nnamespace plot::page {\n")
foreach(pair IN LISTS SOURCES)
  string(REPLACE "=" ";" parts "${pair}")
  list(GET parts 0 name)
  list(GET parts 1 files)
  # A name may join several files, given as FILE+FILE+...
  string(REPLACE "+" ";" files "${files}")
  set(hex "")
  foreach(file IN LISTS files)
    file(READ "${file}" more HEX)
    string(APPEND hex "${more}")
  endforeach()
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)" "\\1\n" bytes "${bytes}")
  string(APPEND text "inline constexpr unsigned char ${name}Bytes[] = {\n${bytes}0};\n")
  string(APPEND text "inline const std::string_view ${name}(reinterpret_cast<const char*>(${name}Bytes), sizeof ${name}Bytes - 1);\n")
endforeach()
string(APPEND text "}  // namespace plot::page\n")
file(WRITE "${OUTPUT}" "${text}")
