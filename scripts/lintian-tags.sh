# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by the package checks.
# unexplained_tags: of lintian's report on standard input, the tags that neither an override's
# reason explains nor only a real first upload mends (initial-upload-closes-no-bugs). An
# override for one release's lintian stands unused on another's (unused-override); the two
# pedantic hints that debian/source/lintian-overrides explains cannot be overridden.
unexplained_tags() {
    grep -E '^[EWIPX]: ' |
        grep -v -E ': (initial-upload-closes-no-bugs|unused-override) ' |
        grep -v -E '^P: zurbaty source: (redundant-priority-optional-field|redundant-rules-requires-root-no-field) ' ||
        true
}
