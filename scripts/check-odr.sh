#!/usr/bin/env bash
# Checks that every class, struct, union and enum the program defines at namespace scope has one
# definition. Two definitions of one name in two files break the one-definition rule: the linker
# keeps one of the inline members they share (a constructor, a comparison) and the other side
# reads its objects with the wrong layout, silently, in whichever order the files were linked.
# Types inside an unnamed namespace belong to their file and are left out; nested types are the
# business of their class. Tests, benchmarks and fuzz targets are left out as well.
# Prints "name: file:line, file:line" for each name defined more than once and exits 1 when there
# is one. Needs only bash, awk and git (or find outside a checkout).
set -euo pipefail
cd "$(dirname "$0")/.."

folders='app car core course device engine game net platform render scenes screens tools ui world'

list_sources() {
  local present=()
  for f in $folders; do [ -d "$f" ] && present+=("$f"); done
  if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git ls-files -- "${present[@]/%//*.h}" "${present[@]/%//*.hpp}" "${present[@]/%//*.cpp}"
  else
    find "${present[@]}" -type f \( -name '*.h' -o -name '*.hpp' -o -name '*.cpp' \) | sort
  fi
}

mapfile -t sources < <(list_sources)
awk '
FNR == 1 {
    depth = 0; opened = 0; pending = ""; inComment = 0
    delete scopeDepth; delete scopeName; delete scopeAnon
}
{
    line = $0
    # Block comments, line comments, texts and characters hold no braces that count.
    if (inComment) {
        end = index(line, "*/")
        if (end == 0) next
        line = substr(line, end + 2); inComment = 0
    }
    gsub(/\/\*([^*]|\*+[^*\/])*\*+\//, " ", line)
    start = index(line, "/*")
    if (start > 0) { line = substr(line, 1, start - 1); inComment = 1 }
    gsub(/"([^"\\]|\\.)*"/, "\"\"", line)
    gsub(/'\''([^'\''\\]|\\.)*'\''/, "0", line)
    sub(/\/\/.*$/, "", line)
    if (line ~ /^[ \t]*#/) next

    # A namespace opens a scope in which definitions count.
    if (match(line, /^[ \t]*(inline[ \t]+)?namespace([ \t]+[A-Za-z_][A-Za-z0-9_:]*)?[ \t]*\{/)) {
        head = substr(line, RSTART, RLENGTH)
        sub(/^[ \t]*(inline[ \t]+)?namespace[ \t]*/, "", head); sub(/[ \t]*\{$/, "", head)
        opened++
        scopeDepth[opened] = depth + 1
        scopeName[opened] = head
        scopeAnon[opened] = (head == "")
        depth++
        rest = substr(line, RSTART + RLENGTH)
        line = rest
    }

    atNamespaceScope = (depth == (opened > 0 ? scopeDepth[opened] : 0))
    anonymous = 0
    qualifier = ""
    for (i = 1; i <= opened; i++) {
        if (scopeAnon[i]) anonymous = 1
        else qualifier = qualifier scopeName[i] "::"
    }

    # A definition: the keyword and the name, a body that opens on this line or the next, no
    # semicolon before it (a declaration or a variable of the type).
    candidate = line
    if (pending != "") {
        if (candidate ~ /^[ \t]*\{/ || candidate ~ /^[ \t]*:/) record(pending, FILENAME, pendingLine)
        pending = ""
    }
    if (atNamespaceScope && !anonymous &&
        match(candidate, /^[ \t]*(template[ \t]*<[^>]*>[ \t]*)?(struct|class|union|enum([ \t]+(class|struct))?)[ \t]+([A-Za-z_][A-Za-z0-9_]*[ \t]+)*[A-Za-z_][A-Za-z0-9_]*[ \t]*(final[ \t]*)?(:[^;{]*)?(\{|$)/)) {
        decl = substr(candidate, RSTART, RLENGTH)
        braced = (decl ~ /\{$/)
        sub(/[ \t]*\{$/, "", decl)
        sub(/:[^:].*$/, "", decl)       # base list or the enum base
        sub(/[ \t]+final[ \t]*$/, "", decl)
        sub(/[ \t]+$/, "", decl)
        n = split(decl, words, /[ \t]+/)
        name = words[n]
        if (name != "" && name !~ /^(struct|class|union|enum)$/) {
            key = qualifier name
            if (braced) record(key, FILENAME, FNR)
            else if (candidate !~ /;/) { pending = key; pendingLine = FNR }
        }
    }

    # Count the braces of what is left; a closing brace at a namespace depth closes it.
    nChars = length(line)
    for (c = 1; c <= nChars; c++) {
        ch = substr(line, c, 1)
        if (ch == "{") depth++
        else if (ch == "}") {
            if (opened > 0 && depth == scopeDepth[opened]) opened--
            depth--
        }
    }
}
function record(key, file, lineNo) {
    where = file ":" lineNo
    if (key in firstFile) {
        if (firstFile[key] != file) places[key] = places[key] ", " where
    } else {
        firstFile[key] = file
        places[key] = where
        order[++count] = key
    }
}
END {
    bad = 0
    for (i = 1; i <= count; i++) {
        key = order[i]
        if (index(places[key], ", ") > 0) {
            printf "  %s: %s\n", key, places[key]
            bad++
        }
    }
    if (bad > 0) {
        printf "%d name(s) defined in more than one file\n", bad
        exit 1
    }
    print "every type the program defines at namespace scope has one definition"
}' "${sources[@]}"
