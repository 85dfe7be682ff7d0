#!/usr/bin/env bash
# Checks the layer order of the tracked sources and prints their include graph.
#
# Every top-level folder is one layer; a file may include its own folder and lower layers only
# (core < platform < device < render < world < car/looks < {ui, car, course, net, game} < engine <
# {scenes, screens, tools} < app). The car's own scene nodes (car/looks/) are a layer of their
# own under the car: the car makes and updates them, they know nothing of it. Folders of one
# rank may include each other one way, never both ways; within rank 6, game/ stands above ui/,
# car/, course/ and net/: it may include them, none of them includes it. Tests, benchmarks and fuzz targets stand outside the order, but no
# layer includes them. Inside the widget toolkit the widget base (ui/Widget.*) includes no window,
# widget class or the window manager, and the window manager (ui/WindowManager.*) no concrete
# widget: they reach those through virtual operations and small interfaces. Prints "folder ->
# folder (includes), ..." for every layer, then each violation, and exits 1 when there is one.
# Needs only bash, awk and git (or grep outside a checkout).
set -euo pipefail
cd "$(dirname "$0")/.."

ranks='core=1 platform=2 device=3 render=4 world=5 car/looks=5.5 ui=6 car=6 course=6 net=6 game=6 engine=7 scenes=8 screens=8 tools=8 app=9 tests=10 bench=10 fuzz=10'
# Within one rank: "upper:lower,lower,..." -- the upper folder may include the lower ones, never
# the other way round.
above='game:ui,car,course,net'

pattern='^[[:space:]]*#[[:space:]]*include[[:space:]]*"[A-Za-z0-9_]+/'
# The tracked sources; outside a git checkout (an unpacked copy) every source under the folders.
list_includes() {
  if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git grep -n --no-color -E "$pattern" -- '*.h' '*.hpp' '*.cpp' '*.c' '*.inl'
  else
    local folders=()
    for f in ${ranks}; do [ -d "${f%%=*}" ] && folders+=("${f%%=*}"); done
    grep -rn -E "$pattern" --include='*.h' --include='*.hpp' --include='*.cpp' --include='*.c' --include='*.inl' \
      "${folders[@]}" || true
  fi
}

# The toolkit's own rule, checked before the layers.
toolkit_problems=$(list_includes | awk '
{
    colon = index($0, ":")
    path = substr($0, 1, colon - 1)
    rest = substr($0, colon + 1)
    colon = index(rest, ":")
    line = substr(rest, 1, colon - 1)
    target = substr(rest, colon + 1)
    sub(/^[^"]*"/, "", target)
    sub(/".*$/, "", target)
    if (target !~ /^ui\//)
        next
    concrete = (target ~ /(Widget|Window)\.h$/ && target != "ui/Widget.h")
    if (path ~ /^ui\/Widget\.(h|cpp)$/ && (concrete || target == "ui/WindowManager.h"))
        printf "  %s:%s: the widget base includes \"%s\"\n", path, line, target
    if (path ~ /^ui\/WindowManager\.(h|cpp)$/ && concrete && target != "ui/WindowWidget.h")
        printf "  %s:%s: the window manager includes the concrete widget \"%s\"\n", path, line, target
}')

list_includes |
awk -v ranks="$ranks" -v above="$above" -v toolkit="$toolkit_problems" '
BEGIN {
    n = split(ranks, pairs, " ")
    for (i = 1; i <= n; i++) {
        split(pairs[i], kv, "=")
        rank[kv[1]] = kv[2] + 0
        order[i] = kv[1]
    }
    m = split(above, uppers, " ")
    for (i = 1; i <= m; i++) {
        split(uppers[i], ul, ":")
        k = split(ul[2], lowers, ",")
        for (j = 1; j <= k; j++)
            upper[lowers[j], ul[1]] = 1
    }
    count = n
    bad = 0
}
{
    # path:line:#include "folder/..."
    colon = index($0, ":")
    path = substr($0, 1, colon - 1)
    rest = substr($0, colon + 1)
    colon = index(rest, ":")
    line = substr(rest, 1, colon - 1)
    text = substr(rest, colon + 1)
    from = path
    sub(/\/.*/, "", from)
    if (path ~ /^car\/looks\//)
        from = "car/looks"
    if (!(from in rank) || index(path, "/") == 0)
        next
    target = text
    sub(/^[^"]*"/, "", target)
    sub(/".*$/, "", target)
    to = target
    sub(/\/.*/, "", to)
    if (target ~ /^car\/looks\//)
        to = "car/looks"
    if (!(to in rank))
        next
    edges[from, to]++
    if (rank[to] > rank[from]) {
        problems[++bad] = sprintf("%s:%s: %s (rank %s) includes \"%s\" (rank %s)", path, line, from, rank[from], target, rank[to])
    } else if ((from, to) in upper) {
        problems[++bad] = sprintf("%s:%s: %s includes \"%s\", which stands above it in rank %d", path, line, from, target, rank[from])
    }
}
END {
    print "Include graph (folder -> folders it includes, with the number of includes):"
    for (i = 1; i <= count; i++) {
        from = order[i]
        out = ""
        for (j = 1; j <= count; j++) {
            to = order[j]
            if ((from, to) in edges)
                out = out (out == "" ? "" : ", ") to " (" edges[from, to] ")"
        }
        if (out != "")
            printf "  %-9s -> %s\n", from, out
    }
    # Folders of one rank that include each other.
    for (i = 1; i <= count; i++) {
        for (j = i + 1; j <= count; j++) {
            a = order[i]; b = order[j]
            if (rank[a] == rank[b] && rank[a] < 10 && ((a, b) in edges) && ((b, a) in edges))
                problems[++bad] = sprintf("%s and %s (rank %d) include each other", a, b, rank[a])
        }
    }
    if (toolkit != "") {
        print ""
        print "Toolkit rule broken:"
        print toolkit
    }
    if (bad > 0) {
        print ""
        print "Layer order broken:"
        for (i = 1; i <= bad; i++)
            print "  " problems[i]
        exit 1
    }
    if (toolkit != "")
        exit 1
    print "Layer order holds."
}'
