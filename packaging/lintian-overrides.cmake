# Where no home page is configured, AppStream 1.0.2 and later warn that the metainfo lacks
# one, and a lintian that runs this validator over the package reports the failure as
# appstream-metadata-validation-failed. The Debian package overrides that tag only where both
# would give it: lintian takes an override of a tag it does not know for an error (Debian
# 12's has no such check) and reports an override that nothing used.

set(VELLISK_LINTIAN_COMPONENTS "")
if(NOT VELLISK_HOMEPAGE_URL AND VELLISK_APPSTREAMCLI)
    execute_process(COMMAND "${VELLISK_APPSTREAMCLI}" validate --no-net
                            "${CMAKE_CURRENT_BINARY_DIR}/${VELLISK_DESKTOP_ID}.metainfo.xml"
        OUTPUT_VARIABLE appstream_report ERROR_VARIABLE appstream_report)
    # Without lintian here, the validator alone tells: the lintian of a system whose AppStream
    # warns of the home page is one that runs it.
    set(lintian_knows_tag TRUE)
    find_program(VELLISK_LINTIAN_EXPLAIN_TAGS lintian-explain-tags)
    if(VELLISK_LINTIAN_EXPLAIN_TAGS)
        execute_process(COMMAND "${VELLISK_LINTIAN_EXPLAIN_TAGS}" appstream-metadata-validation-failed
            RESULT_VARIABLE lintian_status OUTPUT_QUIET ERROR_QUIET)
        if(NOT lintian_status EQUAL 0)
            set(lintian_knows_tag FALSE)
        endif()
    endif()
    if(appstream_report MATCHES "url-homepage-missing" AND lintian_knows_tag)
        set(overrides "${CMAKE_CURRENT_BINARY_DIR}/lintian/${VELLISK_PACKAGE_NAME}")
        file(WRITE "${overrides}"
            "# Nothing is published for the game yet, so its metadata names no home page,\n"
            "# the one finding of appstreamcli.\n"
            "${VELLISK_PACKAGE_NAME}: appstream-metadata-validation-failed\n")
        install(FILES "${overrides}" DESTINATION "${CMAKE_INSTALL_DATADIR}/lintian/overrides"
                COMPONENT debian_lintian EXCLUDE_FROM_ALL)
        set(VELLISK_LINTIAN_COMPONENTS debian_lintian)
        message(STATUS "No home page: the Debian package overrides lintian's "
                       "appstream-metadata-validation-failed")
    endif()
endif()
