# The AppStream metainfo names a home page and a screenshot only where it is given one, so
# that a software centre never shows a link or a picture that nothing serves, and its
# developer in the form that this system's AppStream reads.

# AppStream 1.0 reads the developer from a <developer> block and calls <developer_name>
# deprecated, while older releases (0.16 in Debian 12) know only <developer_name>; no one file
# suits both, so the metainfo takes the form that this system's AppStream reads, and the
# newer one where appstreamcli, and so its version, is missing.
find_program(VELLISK_APPSTREAMCLI appstreamcli)
set(appstream_version "")
if(VELLISK_APPSTREAMCLI)
    execute_process(COMMAND "${VELLISK_APPSTREAMCLI}" --version
        OUTPUT_VARIABLE appstream_version_text RESULT_VARIABLE appstream_status ERROR_QUIET)
    if(appstream_status EQUAL 0 AND appstream_version_text MATCHES "([0-9]+\\.[0-9]+[.0-9]*)")
        set(appstream_version "${CMAKE_MATCH_1}")
    endif()
endif()
set(metainfo_developer "The Vellisk developers")
if(appstream_version AND appstream_version VERSION_LESS 1.0)
    set(VELLISK_METAINFO_DEVELOPER "  <developer_name>${metainfo_developer}</developer_name>")
    message(STATUS "AppStream ${appstream_version}: the metainfo names its developer in <developer_name>")
else()
    string(CONCAT VELLISK_METAINFO_DEVELOPER
        "  <developer id=\"io.github.vellisk\">\n"
        "    <name>${metainfo_developer}</name>\n"
        "  </developer>")
endif()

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
