#!/usr/bin/env bash
# make test's run: builds the three trees (build/, build/sanitize/,
# build/windows/) side by side, then runs the ordinary and sanitizer suites
# one after the other with the Windows suite beside them, sharing JOBS jobs
# among them all, so that the machine is not taken whole.
#
#   cmake/test-suites.sh JOBS
#
# Every suite runs whatever another's result, each output line shown as it
# comes after its suite's name; the last lines say how each suite ended,
# with the names of up to ten failed tests, and the status is 1 when any
# build or suite failed.
set -u

jobs=${1:?usage: test-suites.sh JOBS}
if ! [[ $jobs =~ ^[1-9][0-9]*$ ]]; then
    echo "test-suites.sh: JOBS must be a whole number above 0, not '$jobs'" >&2
    exit 2
fi
cd "$(dirname "$0")/.." || exit 2
state=$(mktemp -d)
trap 'rm -rf "$state"' EXIT

declare -A tree=([default]=build [sanitize]=build/sanitize [windows]=build/windows)
suites=(default sanitize windows)

# A share of the jobs, at least one.
share() {
    local n=$(($1))
    echo $((n > 0 ? n : 1))
}

# prefixed NAME COMMAND...: runs COMMAND, its lines as they come after
# "NAME | ", kept in $state/NAME.log too; its status in $state/NAME.status.
prefixed() {
    local name=$1
    shift
    { "$@" 2>&1; echo $? >"$state/$name.status"; } |
        tee "$state/$name.log" | sed -u "s/^/$name | /"
}

built() {
    [[ $(cat "$state/build-$1.status" 2>/dev/null) == 0 ]]
}

build() {
    cmake --preset "$1" >/dev/null && cmake --build --preset "$1" -j "$2"
}

# ctest's record of failed tests is rewritten only when one fails. A test
# that runs work side by side itself (the linter) takes ZANQUIL_TEST_JOBS.
suite() {
    rm -f "${tree[$1]}/Testing/Temporary/LastTestsFailed.log"
    ZANQUIL_TEST_JOBS=$2 ctest --preset "$1" -j "$2"
}

# The build jobs: a third each, the sanitizer tree, the slowest, taking what
# is left.
third=$(share "jobs / 3")
declare -A build_jobs=([default]=$third [windows]=$third [sanitize]=$(share "jobs - 2 * third"))
for name in "${suites[@]}"; do
    prefixed "build-$name" build "$name" "${build_jobs[$name]}" &
done
wait

# The test jobs: a third for the Windows suite, which mostly waits on Wine,
# the rest for the Linux suites, which run one after the other.
windows_jobs=$third
linux_jobs=$(share "jobs - windows_jobs")
{
    for name in default sanitize; do
        built "$name" && prefixed "$name" suite "$name" "$linux_jobs"
    done
} &
{ built windows && prefixed windows suite windows "$windows_jobs"; } &
wait

# One line for each suite.
failed=0
echo
for name in "${suites[@]}"; do
    if ! built "$name"; then
        echo "make test: $name: failed: its build (above, after 'build-$name | ')"
        failed=1
        continue
    fi
    counted=$(grep -Eo '[0-9]+ tests failed out of [0-9]+' "$state/$name.log" | tail -n 1)
    if [[ $(cat "$state/$name.status" 2>/dev/null) == 0 ]]; then
        echo "make test: $name: passed (${counted##* } tests)"
        continue
    fi
    failed=1
    list="${tree[$name]}/Testing/Temporary/LastTestsFailed.log"
    names=$(cut -d: -f2- "$list" 2>/dev/null | head -n 10 | paste -sd, - | sed 's/,/, /g')
    total=$(wc -l <"$list" 2>/dev/null || echo 0)
    more=""
    ((total > 10)) && more=" and $((total - 10)) more"
    echo "make test: $name: failed: ${counted:-the suite did not finish}${names:+: $names}$more"
done
exit $failed
