# The AppStream metainfo names a home page and a screenshot only where it is given one, so
# that a software centre never shows a link or a picture that nothing serves.

function(vellisk_xml_escape text out_var)
    string(REPLACE "&" "&amp;" text "${text}")
    string(REPLACE "<" "&lt;" text "${text}")
    string(REPLACE ">" "&gt;" text "${text}")
    set(${out_var} "${text}" PARENT_SCOPE)
endfunction()

function(vellisk_configure_metainfo output homepage screenshot)
    # Text, not a list: an escaped address holds semicolons.
    set(VELLISK_METAINFO_LINKS "")
    if(screenshot)
        vellisk_xml_escape("${screenshot}" screenshot)
        string(APPEND VELLISK_METAINFO_LINKS
            "  <screenshots>\n"
            "    <screenshot type=\"default\">\n"
            "      <caption>A volley of targets in flight, one just hit</caption>\n"
            "      <image>${screenshot}</image>\n"
            "    </screenshot>\n"
            "  </screenshots>\n")
    endif()
    if(homepage)
        vellisk_xml_escape("${homepage}" homepage)
        string(APPEND VELLISK_METAINFO_LINKS "  <url type=\"homepage\">${homepage}</url>\n")
    endif()
    string(REGEX REPLACE "\n$" "" VELLISK_METAINFO_LINKS "${VELLISK_METAINFO_LINKS}")
    configure_file("${VELLISK_DESKTOP_ID}.metainfo.xml.in" "${output}" @ONLY)
endfunction()
