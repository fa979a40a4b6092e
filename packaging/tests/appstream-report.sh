# shellcheck shell=bash
# Sourced by the checks that run appstreamcli. The validator fails only on errors and
# warnings, but a deprecated or unknown element draws just an info; so a report passes here
# when it holds no error, warning or info but those the caller allows.

# appstream_validate ALLOWED ARGUMENT...: runs appstreamcli with the arguments and prints
# its report; ALLOWED is a space-separated list of the tags that may be in it.
appstream_validate() {
    local allowed=" $1 "
    shift
    local report status=0
    report=$(appstreamcli "$@" 2>&1) || status=$?
    printf '%s\n' "$report"

    # A finding is "X: component:line: tag", indented in validate-tree's report; the
    # explanations beneath it are indented further and start with no severity.
    local findings unexpected=()
    findings=$(sed -nE 's/^ {0,2}[EWI]: [^ ]+ ([A-Za-z0-9_-]+).*/\1/p' <<<"$report")
    local tag
    for tag in $findings; do
        [[ "$allowed" == *" $tag "* ]] || unexpected+=("$tag")
    done
    if ((${#unexpected[@]} > 0)); then
        echo "appstreamcli $1 reports: ${unexpected[*]}" >&2
        return 1
    fi
    if ((status != 0)) && [[ -z "$findings" ]]; then
        echo "appstreamcli $1 failed with status $status and no finding" >&2
        return 1
    fi
}
