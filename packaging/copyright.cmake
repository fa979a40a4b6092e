# Debian's machine-readable copyright file, written from LICENSE so that the licence has
# one text: the holders from its copyright line, the permission notice as the licence.
file(READ "${PROJECT_SOURCE_DIR}/LICENSE" licence)
if(NOT licence MATCHES "Copyright \\(c\\) ([^\n]+)\n\n(.+[^\n])\n*$")
    message(FATAL_ERROR "LICENSE has no copyright line followed by the licence text")
endif()
set(VELLISK_COPYRIGHT_HOLDERS "${CMAKE_MATCH_1}")
# Each line of the text is indented by one blank, and an empty line is written as " .".
string(REPLACE "\n\n" "\n.\n" text "${CMAKE_MATCH_2}")
string(REPLACE "\n" "\n " text "${text}")
set(VELLISK_LICENCE_TEXT " ${text}")
configure_file(copyright.in "${CMAKE_CURRENT_BINARY_DIR}/copyright" @ONLY)
