#!/usr/bin/env python3
"""Checks that every product folder includes and links only the layers it may use.

The allowed directions live in one place: the Layout table of README.md, one
row a folder, with the folders it may use and whether it may use Qt. A file
belongs to the longest folder of the table that contains it. The check fails
when a source file includes a header of a folder its row does not name, when
a CMakeLists.txt links a target to the library of a folder its row does not
name, when a folder without Qt includes a Qt header or links a Qt library,
and when the folders' includes and links together form a cycle (even one the
table would allow).

A library belongs to the folder whose CMakeLists.txt defines it
(add_library, add_executable); a korvane_ name defined nowhere is read as
its folder spelled with _ for / (korvane_platform_qt: platform/qt). Any other
library (Qt, GTest, the system's) is outside the table.

    tools/check_layers.py [ROOT]
"""
import pathlib
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
QT_HEADER = re.compile(r"^Q[A-Za-z]|^Qt[A-Za-z]*/")
SOURCE_SUFFIXES = {".h", ".hpp", ".cpp", ".cc"}
QT_LIBRARY = re.compile(r"^Qt[0-9]*::")
# Words of target_link_libraries that are not libraries.
LINK_KEYWORDS = {"PUBLIC", "PRIVATE", "INTERFACE", "LINK_PUBLIC", "LINK_PRIVATE", "LINK_INTERFACE_LIBRARIES",
                 "debug", "optimized", "general"}


def read_layout(readme):
    """The Layout table: {folder: (set of folders it may use, may include Qt)}."""
    rows = {}
    in_layout = False
    for line in readme.read_text(encoding="utf-8").splitlines():
        if line.startswith("## "):
            in_layout = line.strip() == "## Layout"
            continue
        if not in_layout or not line.startswith("|"):
            continue
        cells = [c.strip() for c in line.strip().strip("|").split("|")]
        if len(cells) < 3 or not cells[0].startswith("`"):
            continue  # the heading and the rule under it
        folder = cells[0].strip("`").rstrip("/")
        uses = {u.strip().strip("`").rstrip("/") for u in cells[1].split(",")}
        uses.discard("—")
        uses.discard("")
        rows[folder] = (uses, cells[2].lower().startswith("yes"))
    return rows


def layer_of(path, layers):
    """The longest folder of the table that holds `path`, or None."""
    best = None
    for folder in layers:
        if path == folder or path.startswith(folder + "/"):
            if best is None or len(folder) > len(best):
                best = folder
    return best


def cmake_commands(text, names):
    """The calls of the named commands in a CMakeLists.txt's text, as
    (line number, command, [arguments]); comments are left out and a call may
    span lines."""
    code = []
    for line in text.splitlines():
        quoted = False
        kept = ""
        for ch in line:
            if ch == '"':
                quoted = not quoted
            elif ch == "#" and not quoted:
                break
            kept += ch
        code.append(kept)
    text = "\n".join(code)
    calls = []
    for match in re.finditer(r"\b(" + "|".join(names) + r")\s*\(", text, re.IGNORECASE):
        depth, at = 1, match.end()
        while at < len(text) and depth:
            depth += {"(": 1, ")": -1}.get(text[at], 0)
            at += 1
        arguments = re.findall(r'"[^"]*"|[^\s()]+', text[match.end():at - 1])
        calls.append((text.count("\n", 0, match.start()) + 1, match.group(1).lower(),
                      [a.strip('"') for a in arguments]))
    return calls


def cmake_files(root, layers):
    """Every CMakeLists.txt of the table's folders, with the folder it belongs to."""
    for folder in sorted(layers):
        for path in sorted((root / folder).rglob("CMakeLists.txt")):
            rel = path.relative_to(root).as_posix()
            if layer_of(rel, layers) == folder:
                yield path, rel, folder


def library_folders(root, layers):
    """{library or program name: the folder whose CMakeLists.txt defines it}."""
    owners = {}
    for path, _, folder in cmake_files(root, layers):
        for _, _, arguments in cmake_commands(path.read_text(encoding="utf-8"), ["add_library", "add_executable"]):
            if arguments:
                owners[arguments[0]] = folder
    return owners


def check_links(root, layers, edges):
    """Problems with what each folder's targets link; adds the links to `edges`."""
    owners = library_folders(root, layers)
    by_name = {"korvane_" + folder.replace("/", "_"): folder for folder in layers}
    problems = []
    for path, rel, own in cmake_files(root, layers):
        uses, qt_allowed = layers[own]
        for number, _, arguments in cmake_commands(path.read_text(encoding="utf-8"), ["target_link_libraries"]):
            if not arguments:
                continue
            target = arguments[0]
            for library in arguments[1:]:
                if library in LINK_KEYWORDS or library.startswith("$") or library.startswith("-"):
                    continue
                if QT_LIBRARY.match(library):
                    if not qt_allowed:
                        problems.append(f"{rel}:{number}: {target} links {library}, but {own}/ is built without Qt")
                    continue
                folder = owners.get(library, by_name.get(library))
                if folder is None:
                    if library.startswith("korvane_"):
                        problems.append(f"{rel}:{number}: {target} links {library}, which no folder of the table builds")
                    continue  # a system library, GTest, ...: outside the table
                if folder == own:
                    continue
                edges.setdefault(own, set()).add(folder)
                if folder not in uses:
                    problems.append(f"{rel}:{number}: {target} links {library}, but {own}/ may not use {folder}/")
    return problems


def find_cycle(edges):
    """One cycle of the folder graph as a list of folders, or None."""
    state = {}
    stack = []

    def visit(node):
        state[node] = "open"
        stack.append(node)
        for nxt in sorted(edges.get(node, ())):
            if state.get(nxt) == "open":
                return stack[stack.index(nxt):] + [nxt]
            if nxt not in state:
                found = visit(nxt)
                if found:
                    return found
        stack.pop()
        state[node] = "done"
        return None

    for node in sorted(edges):
        if node not in state:
            found = visit(node)
            if found:
                return found
    return None


def check(root):
    readme = root / "README.md"
    layers = read_layout(readme)
    if not layers:
        return ["README.md has no Layout table with allowed directions"]
    problems = []
    for folder, (uses, _) in layers.items():
        for used in uses:
            if used not in layers:
                problems.append(f"README Layout: {folder} may use {used}, which is not a folder of the table")
    edges = {}
    for folder in sorted(layers):
        for path in sorted((root / folder).rglob("*")):
            if path.suffix not in SOURCE_SUFFIXES or not path.is_file():
                continue
            rel = path.relative_to(root).as_posix()
            own = layer_of(rel, layers)
            if own != folder:
                continue  # a deeper row of the table owns it
            uses, qt_allowed = layers[own]
            for number, line in enumerate(path.read_text(encoding="utf-8", errors="replace").splitlines(), 1):
                match = INCLUDE.match(line)
                if not match:
                    continue
                quote, header = match.groups()
                if QT_HEADER.match(header):
                    if not qt_allowed:
                        problems.append(f"{rel}:{number}: includes Qt <{header}>, but {own}/ is built without Qt")
                    continue
                if quote != '"':
                    continue
                target = layer_of(header, layers)
                if target is None or target == own:
                    continue
                edges.setdefault(own, set()).add(target)
                if target not in uses:
                    problems.append(f"{rel}:{number}: includes {header}, but {own}/ may not use {target}/")
    problems += check_links(root, layers, edges)
    cycle = find_cycle(edges)
    if cycle:
        problems.append("folders use each other in a cycle: " + " -> ".join(cycle))
    return problems


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parent.parent)
    problems = check(root)
    for problem in problems:
        print(problem)
    if problems:
        print(f"layers: {len(problems)} problem(s); the allowed directions are in README.md, section Layout")
        return 1
    print("layers: every include and every link follows the Layout table")
    return 0


if __name__ == "__main__":
    sys.exit(main())
