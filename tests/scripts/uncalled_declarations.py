#!/usr/bin/env python3
"""Lists the functions the headers under src/ and server/ let callers reach
that nothing in src/ or server/ calls, and says for each whether the tools
(tools/) or only the tests, benchmarks and fuzz targets call it.

    tests/scripts/uncalled_declarations.py [REPO]     one line per declaration
    tests/scripts/uncalled_declarations.py --count    how many, by where called

A use is a call of the name, its address taken or the function handed on, outside comments and
strings and outside its declarations and definitions; a name two functions
share counts the other's callers too, so the list can miss a declaration
(check each by its qualified name) but never names one the game calls. Constructors, destructors and operators are left out.
"""
import os
import re
import sys

GAME_FOLDERS = ("src", "server")
TOOL_FOLDERS = ("tools",)
TEST_FOLDERS = ("tests", "bench", "fuzz")
# Called by the standard library or Qt, never by name in our code.
LIBRARY_CALLED = {"allocate", "deallocate", "construct", "destroy", "paintEvent", "resizeEvent",
                  "closeEvent", "keyPressEvent", "keyReleaseEvent", "mousePressEvent",
                  "mouseReleaseEvent", "mouseMoveEvent", "showEvent", "hideEvent", "event",
                  "eventFilter", "timerEvent", "changeEvent", "focusInEvent", "focusOutEvent"}
KEYWORDS = {"alignas", "alignof", "decltype", "sizeof", "noexcept", "static_assert", "requires"}
SOURCE_ENDINGS = (".h", ".cpp")

LITERAL = re.compile(r'"(\\.|[^"\\\n])*"|(?<![0-9A-Fa-f])\'(\\.|[^\'\\\n])*\'')
COMMENT = re.compile(r"//[^\n]*|/\*.*?\*/", re.S)
PREPROCESSOR = re.compile(r"^[ \t]*#[^\n]*(\\\n[^\n]*)*", re.M)
ACCESS = re.compile(r"^(public|protected|private)\s*:\s*")
NAMESPACE_HEAD = re.compile(r'^((inline )?namespace\b|extern ""$)')
ENUM_HEAD = re.compile(r"^(\w+ )*enum\b")
CLASS_HEAD = re.compile(r"^(template ?<.*> ?)?(class|struct|union)\b\s*(\w+)?")
FUNCTION_NAME = re.compile(r"(?<![\w:~])(\w+)\s*\($")


def code_of(text):
    """The text with comments, preprocessor lines and literal contents blanked,
    line breaks kept so positions still name their lines."""
    blank = lambda m: re.sub(r"[^\n]", " ", m.group(0))
    keep_quotes = lambda m: m.group(0)[0] + " " * (len(m.group(0)) - 2) + m.group(0)[-1]
    text = LITERAL.sub(keep_quotes, text)
    text = COMMENT.sub(blank, text)
    return PREPROCESSOR.sub(blank, text)


def declared_functions(code):
    """(name, class or "", position) of each function a caller outside the
    header can reach: at namespace level, or in a public or protected part."""
    found = []
    scopes = []  # (kind, shown, class name)
    start = 0
    for i, c in enumerate(code):
        if c not in ";{}":
            continue
        head = " ".join(code[start:i].split())
        while True:
            label = ACCESS.match(head)
            if not label:
                break
            if scopes and scopes[-1][0] == "class":
                scopes[-1] = ("class", label.group(1) != "private", scopes[-1][2])
            head = head[label.end():]
        shown = all(kind != "hidden" and visible for kind, visible, _ in scopes)
        paren = head.find("(")
        pointer = head[paren + 1 : paren + 2] == "*"  # a member that points to a function
        if shown and paren > 0 and not pointer and not head.startswith(("using ", "typedef ")):
            name = FUNCTION_NAME.search(head[: paren + 1])
            owner = scopes[-1][2] if scopes and scopes[-1][0] == "class" else ""
            if name and "operator" not in head[:paren] and name.group(1) != owner:
                plain = name.group(1) not in KEYWORDS | LIBRARY_CALLED
                if plain and "=" not in head[:paren] and not name.group(1).isupper():
                    word = re.search(r"(?<![\w~])" + name.group(1) + r"\s*\(", code[start:i])
                    found.append((name.group(1), owner, start + word.start()))
        if c == "{":
            if not shown:
                scopes.append(("hidden", False, ""))
            elif head == "" or NAMESPACE_HEAD.match(head):
                scopes.append(("namespace", True, ""))
            elif ENUM_HEAD.match(head):
                scopes.append(("hidden", False, ""))
            elif CLASS_HEAD.match(head) and paren < 0:
                m = CLASS_HEAD.match(head)
                scopes.append(("class", m.group(2) != "class", m.group(3) or ""))
            else:
                scopes.append(("hidden", False, ""))
        elif c == "}" and scopes:
            scopes.pop()
        start = i + 1
    return found


def sources(root, folders):
    for folder in folders:
        for base, _, files in os.walk(os.path.join(root, folder)):
            for f in sorted(files):
                if f.endswith(SOURCE_ENDINGS):
                    path = os.path.join(base, f)
                    with open(path, encoding="utf-8", errors="replace") as handle:
                        yield os.path.relpath(path, root), code_of(handle.read())


def is_definition(line, at, name):
    """A line at column 0 that names the function before its parameters and
    assigns nothing is its definition (calls sit inside bodies, indented)."""
    if line[:1].isspace() or line[:1] == "":
        return False
    before = line[:at]
    return "=" not in before and "(" not in before and re.match(r"\s*\(", line[at + len(name):])


def uses(files, name, skip):
    """Mentions of the name in the files, leaving out declarations (skip: set
    of (file, offset)) and definitions."""
    pattern = re.compile(r"(?<![\w~])" + re.escape(name) + r"\b")
    count = 0
    for path, code in files:
        if name not in code:
            continue
        for m in pattern.finditer(code):
            if (path, m.start()) in skip:
                continue
            line_start = code.rfind("\n", 0, m.start()) + 1
            line_end = code.find("\n", m.start())
            line = code[line_start : line_end if line_end >= 0 else len(code)]
            at = m.start() - line_start
            if is_definition(line, at, name):
                continue
            # A call, or a pointer to the function; a field or type of the
            # same name is something else.
            after = code[m.end() : m.end() + 40]
            before = code[max(0, m.start() - 80) : m.start()]
            called = re.match(r"\s*(\(|<[^;{}()]*>\s*\()", after) is not None
            pointed = re.search(r"&\s*(\w+::)*$", before) is not None
            handed = re.search(r"[(,]\s*(\w+::)*$", before) and re.match(r"\s*[),]", after)
            if called or pointed or handed:
                count += 1
    return count


def main(argv):
    count_only = "--count" in argv
    args = [a for a in argv[1:] if a != "--count"]
    root = args[0] if args else os.path.join(os.path.dirname(__file__), "..", "..")
    game = list(sources(root, GAME_FOLDERS))
    tools = list(sources(root, TOOL_FOLDERS))
    tests = list(sources(root, TEST_FOLDERS))
    declarations = []
    for path, code in game:
        if path.endswith(".h"):
            declarations += [(path, name, owner, at) for name, owner, at in declared_functions(code)]
    skip = {(path, at) for path, _, _, at in declarations}
    seen = set()
    rows = []
    for path, name, owner, at in declarations:
        key = (path, owner, name)
        if key in seen:
            continue
        seen.add(key)
        if uses(game, name, skip) == 0:
            if uses(tools, name, skip) > 0:
                where = "tools"
            else:
                where = "tests" if uses(tests, name, skip) > 0 else "nothing"
            qualified = owner + "::" + name if owner else name
            line = game_line(game, path, at)
            rows.append((where, f"{path}:{line}: {qualified} (called by {where})"))
    if count_only:
        for where in ("tools", "tests", "nothing"):
            print(where, sum(1 for w, _ in rows if w == where))
    else:
        for _, row in sorted(rows):
            print(row)
    return 0


def game_line(files, path, at):
    for p, code in files:
        if p == path:
            return code.count("\n", 0, at) + 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
