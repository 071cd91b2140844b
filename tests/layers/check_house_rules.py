#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The house rules of src/, each fault named by file and line:

  size      a file has at most 500 lines;
  function  a function body has at most 80 lines, counted from the line of its
            opening brace to the line of its closing brace, both included
            (blank lines and comments count). Drawing is exempt: a function
            whose own name (after any Class::) starts with "Draw" or "Paint",
            or a paintEvent, in one of the files of DRAWING_FILES;
  home      "dozor-backup" is written in one string literal of src/, in its
            home src/app/game_backups.*, and the settings key "Count" in one,
            kLineCountKey in src/settings/settings_file.h;
  disk      a header of src/disk/ other than a system's own (*_posix.h,
            *_win32.h) tests no macro: no #if, #ifdef, #ifndef or #elif but an
            include guard's (#pragma once needs none), and no string literal
            of src/disk/ names dozor: the disk knows files and folders only.

How the scanner reads C++: comments, string and character literals (raw
strings and digit separators among them) are skipped, a preprocessor line is
no code, and of an #if ... #else ... #endif only the first branch is read
for its braces (each branch is expected to open and close the same ones).
At namespace and class scope a brace opens
  - a namespace, extern "C" or a class, struct or union body (an enum
    class's too, which holds none), read for the functions within;
  - a braced initializer (a brace after '=', inside parentheses or after a
    name with no parameter list, a plain enum's among them): data, not a
    function;
  - otherwise, after a parameter list (and its qualifiers, a trailing return
    type or a constructor's member initializers), a function body.
A lambda within a function belongs to that function's body. A lambda at
namespace or class scope that is called where it stands ("= [] { ... }()",
as kOptions builds its table) is the initializer of its variable, data; one
that is kept (as "auto f = [] { ... };") is a function of its own, named by
its variable.

Run: check_house_rules.py SRC_DIR     the tree, exit code 1 on a fault
     check_house_rules.py --self-test the scanner against its own cases
"""

import os
import re
import sys
import unittest

MAX_FILE_LINES = 500
MAX_BODY_LINES = 80
DRAWING_FILES = ("ui/pictures.cpp", "ui/pt_about.cpp")
DRAWING_NAME = re.compile(r"^(Draw|Paint)|^paintEvent$")

# A text with one home: each literal holding it counts as a place, and the
# one place allowed is in the home.
HOMES = (
    ("dozor-backup", lambda value: "dozor-backup" in value, ("app/game_backups.h", "app/game_backups.cpp")),
    ('"Count"', lambda value: value == "Count", ("settings/settings_file.h",)),
)

# ---------------------------------------------------------------------------
# Tokens


class Token:
    __slots__ = ("kind", "text", "line")

    def __init__(self, kind, text, line):
        self.kind = kind  # id, num, str, chr, punct, pp
        self.text = text  # a literal's value without quotes; a directive's text after '#'
        self.line = line

    def __repr__(self):
        return f"{self.kind}:{self.text}@{self.line}"


PUNCT2 = ("::", "->", "==", "!=", "<=", ">=", "&&", "||", "+=", "-=", "*=", "/=", "%=", "&=", "|=", "^=", "++",
          "--", "<<")
STRING_PREFIXES = ("", "L", "u", "U", "u8")
ID_START = re.compile(r"[A-Za-z_]")
ID_CHARS = re.compile(r"[A-Za-z_0-9]*")


def tokenize(text):
    """The tokens of a C++ text, without comments and with each preprocessor
    line as one pp token."""
    tokens = []
    i, n, line = 0, len(text), 1
    line_start = True  # only white space since the last line end

    def skip_block_comment(j):
        end = text.find("*/", j + 2)
        end = n if end < 0 else end + 2
        return end

    while i < n:
        c = text[i]
        if c == "\n":
            line += 1
            i += 1
            line_start = True
            continue
        if c in " \t\r\f\v":
            i += 1
            continue
        if c == "\\" and text.startswith("\n", i + 1):
            i += 2
            line += 1
            continue
        if text.startswith("//", i):
            while i < n and text[i] != "\n":
                if text[i] == "\\" and text.startswith("\n", i + 1):
                    line += 1
                    i += 1
                i += 1
            continue
        if text.startswith("/*", i):
            end = skip_block_comment(i)
            line += text.count("\n", i, end)
            i = end
            continue
        if c == "#" and line_start:
            start_line = line
            words = []
            i += 1
            while i < n and text[i] != "\n":
                if text[i] == "\\" and text.startswith("\n", i + 1):
                    line += 1
                    i += 2
                    words.append(" ")
                elif text.startswith("//", i):
                    while i < n and text[i] != "\n":
                        i += 1
                elif text.startswith("/*", i):
                    end = skip_block_comment(i)
                    line += text.count("\n", i, end)
                    i = end
                    words.append(" ")
                elif text[i] in "\"'":
                    quote, j = text[i], i + 1
                    while j < n and text[j] != quote and text[j] != "\n":
                        j += 2 if text[j] == "\\" else 1
                    words.append(text[i:j + 1])
                    i = j + 1
                else:
                    words.append(text[i])
                    i += 1
            tokens.append(Token("pp", " ".join("".join(words).split()), start_line))
            continue
        line_start = False
        if ID_START.match(c):
            j = ID_CHARS.match(text, i + 1).end()
            word = text[i:j]
            if j < n and text[j] == '"' and word.endswith("R") and word[:-1] in STRING_PREFIXES:
                i, line = raw_string(text, j, line, tokens)
                continue
            if j < n and text[j] in "\"'" and word in STRING_PREFIXES:
                i, line = quoted(text, j, line, tokens)
                continue
            tokens.append(Token("id", word, line))
            i = j
            continue
        if c.isdigit() or (c == "." and i + 1 < n and text[i + 1].isdigit()):
            j = i + 1
            while j < n:
                d = text[j]
                if d in "eEpP" and j + 1 < n and text[j + 1] in "+-":
                    j += 2
                elif d.isalnum() or d in "_.":
                    j += 1
                elif d == "'" and j + 1 < n and (text[j + 1].isalnum() or text[j + 1] == "_"):
                    j += 2  # a digit separator
                else:
                    break
            tokens.append(Token("num", text[i:j], line))
            i = j
            continue
        if c in "\"'":
            i, line = quoted(text, i, line, tokens)
            continue
        two = text[i:i + 2]
        if two in PUNCT2:
            tokens.append(Token("punct", two, line))
            i += 2
            continue
        tokens.append(Token("punct", c, line))
        i += 1
    return tokens


def quoted(text, i, line, tokens):
    """A string or character literal from its opening quote at i."""
    quote, j, n = text[i], i + 1, len(text)
    while j < n and text[j] != quote:
        if text[j] == "\\":
            if text.startswith("\n", j + 1):
                line += 1
            j += 2
            continue
        if text[j] == "\n":
            break  # an unclosed literal ends at the line's end
        j += 1
    tokens.append(Token("str" if quote == '"' else "chr", text[i + 1:j], line))
    return j + 1, line


def raw_string(text, i, line, tokens):
    """A raw string R"delim( ... )delim" from its quote at i."""
    open_paren = text.find("(", i)
    delim = text[i + 1:open_paren]
    close = text.find(")" + delim + '"', open_paren)
    if close < 0:
        close = len(text)
    tokens.append(Token("str", text[open_paren + 1:close], line))
    line += text.count("\n", i, close)
    return close + len(delim) + 2, line


def code_tokens(tokens):
    """The tokens the compiler reads for its braces: no preprocessor lines,
    and of a conditional only its first branch."""
    out = []
    skip_depth = 0  # > 0: inside a later branch, at that conditional depth
    depth = 0
    for t in tokens:
        if t.kind != "pp":
            if skip_depth == 0:
                out.append(t)
            continue
        word = directive_word(t.text)
        if word in ("if", "ifdef", "ifndef"):
            depth += 1
        elif word in ("else", "elif", "elifdef", "elifndef"):
            if skip_depth == 0:
                skip_depth = depth
        elif word == "endif":
            if skip_depth == depth:
                skip_depth = 0
            depth -= 1
    return out


def directive_word(text):
    m = re.match(r"\s*([A-Za-z_]+)", text)
    return m.group(1) if m else ""


# ---------------------------------------------------------------------------
# Functions

OPEN, CLOSE = ("(", "[", "{"), (")", "]", "}")
ACCESS_WORDS = {"public", "private", "protected", "signals", "slots", "Q_SIGNALS", "Q_SLOTS"}
CLASS_KEYS = {"class", "struct", "union"}
NOT_A_NAME = {"__attribute__", "alignas", "decltype", "noexcept", "requires", "sizeof", "alignof"}


class Function:
    def __init__(self, name, first, last):
        self.name = name
        self.first = first  # the line of the opening brace
        self.last = last  # the line of the closing brace

    @property
    def lines(self):
        return self.last - self.first + 1



def matches(tokens):
    """For each opening bracket, the index of the bracket that closes it (or
    of the last token when none does)."""
    out, stack = {}, []
    for j, t in enumerate(tokens):
        if t.kind != "punct":
            continue
        if t.text in OPEN:
            stack.append(j)
        elif t.text in CLOSE and stack:
            out[stack.pop()] = j
    for j in stack:
        out[j] = len(tokens) - 1
    return out


class Reader:
    def __init__(self, tokens):
        self.t = tokens
        self.close = matches(tokens)
        self.functions = []

    def text(self, i):
        """The punctuation at i, or "" for any other token."""
        return self.t[i].text if 0 <= i < len(self.t) and self.t[i].kind == "punct" else ""

    def read(self):
        i = 0
        while i < len(self.t):  # a stray closing brace ends no more than itself
            i = self.scope(i)
        return self.functions

    def scope(self, i):
        """Reads a namespace or class scope from i to its closing brace;
        returns the index after it."""
        t = self.t
        decl = []  # indices of the declaration read so far
        while i < len(t):
            p = self.text(i)
            if p == "}":
                return i + 1
            if p == ";":
                decl = []
                i += 1
            elif p == ":" and decl and t[decl[-1]].text in ACCESS_WORDS:
                decl = []
                i += 1
            elif p == "=" and not (decl and t[decl[-1]].text == "operator"):
                i = self.initializer(i + 1, self.declared_name(decl))
                decl = []
            elif p in ("(", "["):
                end = self.close[i]
                decl.extend(range(i, end + 1))
                i = end + 1
            elif p == "<" and decl and t[decl[-1]].text == "template":
                end = self.template_end(i)
                decl.extend(range(i, end + 1))
                i = end + 1
            elif p == "{":
                i, decl = self.brace(i, decl)
            else:
                decl.append(i)
                i += 1
        return i

    def template_end(self, i):
        """The index of the '>' that closes the template parameter list
        opened at i."""
        t, depth = self.t, 0
        while i < len(t):
            p = self.text(i)
            if p in ("(", "[", "{"):
                i = self.close[i]
            elif p == "<":
                depth += 1
            elif p == ">":
                depth -= 1
                if depth == 0:
                    return i
            i += 1
        return i

    def top(self, decl):
        """The positions in decl outside brackets and template parameter
        lists (an opening bracket is kept, what it holds is not)."""
        t, out, k = self.t, [], 0
        while k < len(decl):
            j = decl[k]
            p = self.text(j)
            end = None
            if p in ("(", "["):
                end = self.close[j]
            elif p == "<" and k > 0 and t[decl[k - 1]].text == "template":
                end = self.template_end(j)
            out.append(k)
            k += 1
            if end is not None:
                while k < len(decl) and decl[k] <= end:
                    k += 1
        return out

    def brace(self, i, decl):
        """A brace at namespace or class scope: returns where to go on, and
        the declaration that goes on after it."""
        t = self.t
        top = self.top(decl)
        words = {t[decl[k]].text for k in top if t[decl[k]].kind == "id"}
        before = t[decl[-1]] if decl else None
        if "namespace" in words or (before is not None and before.kind == "str" and len(decl) >= 2
                                    and t[decl[-2]].text == "extern"):
            return self.scope(i + 1), []
        params = self.parameter_list(decl)
        keys = [k for k in top if t[decl[k]].kind == "id" and t[decl[k]].text in CLASS_KEYS]
        if keys and (params is None or params < keys[-1]):
            return self.scope(i + 1), []
        if params is None:
            return self.data(i, self.declared_name(decl)), decl  # a braced initializer
        if (before.kind == "id" or before.text == ">") and self.member_initializers(decl, params):
            end = self.data(i, None)
            return end, decl + list(range(i, end))
        end = self.close[i]
        self.functions.append(Function(self.function_name(decl, params), t[i].line, t[end].line))
        return end + 1, []

    def parameter_list(self, decl):
        """The position in decl of the function's parameter list: the first
        parenthesis outside template arguments that follows a name; None when
        there is none."""
        t, angle = self.t, 0
        for k in self.top(decl):
            j = decl[k]
            word, kind = t[j].text, t[j].kind
            prev = t[decl[k - 1]] if k > 0 else None
            if kind == "punct" and word == "(" and angle == 0 and prev is not None:
                if prev.text == "operator" and self.close[j] == j + 1:
                    return k + 2  # operator(): its parameters come next
                if (prev.kind == "id" and prev.text not in NOT_A_NAME) or prev.text == ">" or any(
                        t[decl[m]].text == "operator" for m in range(max(0, k - 3), k)):
                    return k
            if kind == "punct" and word == "<" and prev is not None and prev.kind == "id" and \
                    prev.text not in ("operator", "template"):
                angle += 1
            elif kind == "punct" and word == ">" and angle:
                angle -= 1
        return None

    def member_initializers(self, decl, params):
        """Whether decl, after its parameter list, has come to a
        constructor's member initializers."""
        t = self.t
        close = self.close[decl[params]]
        return any(j > close and t[j].kind == "punct" and t[j].text == ":" for j in decl)

    def function_name(self, decl, params):
        """The name of the function whose parameter list is at params, with
        its qualifiers (A::B::f, A::~A, S::operator())."""
        toks = [self.t[j] for j in decl[:params]]
        k = len(toks) - 1

        def skip_template_arguments(k):
            depth = 0
            while k >= 0:
                depth += toks[k].text == ">"
                depth -= toks[k].text == "<"
                k -= 1
                if depth == 0:
                    break
            return k

        op = next((m for m in range(k, max(-1, k - 4), -1) if toks[m].text == "operator"), None)
        if op is not None:
            rest = toks[op + 1:]
            space = " " if rest and rest[0].kind == "id" else ""
            pieces = ["operator" + space + "".join(x.text for x in rest)]
            k = op - 1
        else:
            if toks[k].text == ">":
                k = skip_template_arguments(k)
            pieces = [toks[k].text]
            k -= 1
        while k >= 0 and toks[k].text in ("::", "~"):
            pieces.insert(0, toks[k].text)
            k -= 1
            if pieces[0] == "~":
                continue
            if k >= 0 and toks[k].text == ">":
                k = skip_template_arguments(k)
            if k >= 0 and toks[k].kind == "id":
                pieces.insert(0, toks[k].text)
                k -= 1
        return "".join(pieces)

    def declared_name(self, decl):
        """The name a declaration declares: its last name at the top level."""
        t = self.t
        for k in reversed(self.top(decl)):
            if t[decl[k]].kind == "id":
                return t[decl[k]].text
        return "?"

    def initializer(self, i, name):
        """Reads an initializer from i to its ';' (or the end of the scope);
        returns the index of that ';'."""
        while i < len(self.t):
            p = self.text(i)
            if p in (";", "}"):
                return i
            i = self.piece(i, name) if p in OPEN else i + 1
        return i

    def piece(self, i, name):
        """A lambda or a bracketed piece of data from i; returns the index
        after it. A lambda kept in the data is a function of its own; one
        called where it stands is part of the data."""
        t = self.t
        if self.text(i) == "[" and self.lambda_introducer(i):
            body = self.lambda_body(i)
            if body is not None:
                close = self.close[body]
                if self.text(close + 1) != "(":
                    self.functions.append(Function(name or "lambda", t[body].line, t[close].line))
                return close + 1
        return self.data(i, name)

    def data(self, i, name):
        """Reads a bracketed piece of data from its opening bracket at i;
        returns the index after its close."""
        end = self.close[i]
        j = i + 1
        while j < end:
            j = self.piece(j, name) if self.text(j) in OPEN else j + 1
        return end + 1

    def lambda_introducer(self, j):
        if self.text(j + 1) == "[" or self.text(j - 1) == "[":
            return False  # an attribute
        prev = self.t[j - 1] if j > 0 else None
        return prev is None or (prev.kind == "punct" and prev.text not in (")", "]")) or prev.text == "return"

    def lambda_body(self, j):
        """The opening brace of the lambda whose introducer starts at j, or
        None."""
        t = self.t
        k = self.close[j] + 1
        if self.text(k) == "<":
            k = self.template_end(k) + 1
        if self.text(k) == "(":
            k = self.close[k] + 1
        while k < len(t):
            p = self.text(k)
            if p == "{":
                return k
            if p in (";", ",", ")", "]", "}"):
                return None
            k = self.close[k] + 1 if p in ("(", "[") else k + 1
        return None


def functions_of(text):
    return Reader(code_tokens(tokenize(text))).read()


# ---------------------------------------------------------------------------
# The rules


def is_drawing(path, function):
    own = function.name.split("::")[-1]
    return path in DRAWING_FILES and DRAWING_NAME.search(own) is not None


def check_tree(files):
    """The faults of a tree given as {path under src/: text}, as
    (path, line, what)."""
    faults = []
    places = {home[0]: [] for home in HOMES}
    for path in sorted(files):
        text = files[path]
        count = len(text.splitlines())
        if count > MAX_FILE_LINES:
            faults.append((path, MAX_FILE_LINES + 1, f"{count} lines, more than {MAX_FILE_LINES}"))
        tokens = tokenize(text)
        for f in Reader(code_tokens(tokens)).read():
            if f.lines > MAX_BODY_LINES and not is_drawing(path, f):
                faults.append((path, f.first, f"the body of {f.name} has {f.lines} lines, more than {MAX_BODY_LINES}"))
        for t in tokens:
            if t.kind != "str":
                continue
            for what, holds, _ in HOMES:
                if holds(t.text):
                    places[what].append((path, t.line))
            if path.startswith("disk/") and "dozor" in t.text.lower():
                faults.append((path, t.line, f'the disk names dozor in "{t.text}"'))
        if path.startswith("disk/") and path.endswith(".h") and not path.endswith(("_posix.h", "_win32.h")):
            faults.extend(macro_tests(path, tokens))
    for what, _, home in HOMES:
        found = places[what]
        for path, line in found:
            if path not in home:
                faults.append((path, line, f"{what} written outside its home ({', '.join(home)})"))
        in_home = [place for place in found if place[0] in home]
        for path, line in in_home[1:]:
            faults.append((path, line, f"{what} written a second time in its home"))
    return sorted(faults)


def macro_tests(path, tokens):
    """The macro tests of an interface header of the disk, but its include
    guard."""
    faults = []
    directives = [(k, t) for k, t in enumerate(tokens) if t.kind == "pp"]
    guard = None
    if len(directives) >= 2 and directives[0][0] == 0:
        first, second = directives[0][1].text.split(), directives[1][1].text.split()
        if len(first) == 2 and first[0] == "ifndef" and second[:2] == ["define", first[1]]:
            guard = directives[0][1]
    for _, t in directives:
        word = directive_word(t.text)
        if word.startswith(("if", "elif")) and t is not guard:
            faults.append((path, t.line, f"an interface of the disk tests a macro: #{t.text}"))
    return faults


def read_tree(src):
    files = {}
    for folder, _, names in os.walk(src):
        for name in names:
            if not name.endswith((".h", ".cpp")):
                continue
            full = os.path.join(folder, name)
            rel = os.path.relpath(full, src).replace(os.sep, "/")
            with open(full, encoding="utf-8") as f:
                files[rel] = f.read()
    return files


def main(argv):
    if len(argv) == 2 and argv[1] == "--self-test":
        result = unittest.main(argv=[argv[0]], exit=False, verbosity=1).result
        return 0 if result.wasSuccessful() else 1
    if len(argv) != 2:
        print("usage: check_house_rules.py SRC_DIR | --self-test", file=sys.stderr)
        return 2
    faults = check_tree(read_tree(argv[1]))
    for path, line, what in faults:
        print(f"src/{path}:{line}: {what}")
    if faults:
        print(f"The house rules are broken in {len(faults)} place(s).", file=sys.stderr)
        return 1
    print("src/ keeps the house rules.")
    return 0


# ---------------------------------------------------------------------------
# The scanner's own cases


def body(lines, inner="  x();"):
    """A function body of that many lines from brace to brace."""
    return "{\n" + "\n".join([inner] * (lines - 2)) + "\n}\n"


class ScannerTest(unittest.TestCase):
    def assert_functions(self, text, expected):
        self.assertEqual([(f.name, f.lines) for f in functions_of(text)], expected)

    def test_functions(self):
        cases = [
            ("a function of 80 lines", "void f() " + body(80), [("f", 80)]),
            ("a function of 81 lines", "int f(int a,\n      int b) " + body(81), [("f", 81)]),
            ("qualified, with qualifiers", "auto A::B::f() const noexcept -> std::vector<int> " + body(5),
             [("A::B::f", 5)]),
            ("a brace in literals and comments",
             "void f() {\n  g(\"{\", '{', R\"x({\")x\", u8\"{\");\n  // {\n  /* {\n  { */\n  h('\\'', \"\\\"{\");\n}\n"
             "void g() { }\n",
             [("f", 7), ("g", 1)]),
            ("a closing brace in literals and comments",
             "void f() {\n  g(\"}\", '}', R\"(})\", LR\"(\n}\n)\");\n  // }\n  /* } */\n}\nvoid g() {}\n",
             [("f", 7), ("g", 1)]),
            ("digit separators are no character literals", "int f() {\n  return 1'000'000 + 0x1'F;\n}\nvoid g() {}\n",
             [("f", 3), ("g", 1)]),
            ("a table initializer is data",
             "inline constexpr std::array kTable = {{\n" + "  {1, 2},\n" * 120 + "}};\nvoid f() {}\n", [("f", 1)]),
            ("a braced initializer without '=' is data",
             "const TRow kRows[]{\n" + "  {1},\n" * 100 + "};\nstd::vector<int> v(Make{1, 2});\n", []),
            ("a table built by a lambda called where it stands",
             "inline constexpr std::array kOptions = [] {\n  auto rows = std::to_array<T>({\n" + "    {1},\n" * 100 +
             "  });\n  return rows;\n}();\n",
             []),
            ("a lambda kept in a variable is a function", "const auto kMake = [](int a) -> int " + body(90) + ";\n",
             [("kMake", 90)]),
            ("a lambda belongs to its function",
             "void f() {\n  auto g = [&](int a) {\n    return a;\n  };\n  run([] { x(); });\n}\n", [("f", 6)]),
            ("enums are data",
             "enum class E : int {\n" + "  A = 1,\n" * 100 + "};\nenum F {\n" + "  B,\n" * 100 + "};\n", []),
            ("classes and namespaces are read within",
             "namespace a::b {\nnamespace {\nstruct S : Base<int> {\n  int Row = -1;\n"
             "  bool Number() const { return true; }\n"
             " public:\n  S() = default;\n  void g() " + body(3) + "};\n}  // namespace\n}\n"
             'extern "C" {\nint c() { return 0; }\n}\n',
             [("Number", 1), ("g", 3), ("c", 1)]),
            ("a class's template parameters",
             "template <class T, typename U = int>\nclass C final {\n  template <class V> void f(V) {}\n};\n"
             "template <class T> T g() { return {}; }\n",
             [("f", 1), ("g", 1)]),
            ("a constructor's member initializers",
             "A::A(int a)\n    : a_{a},\n      b_(a),\n      c_{} {\n  d();\n}\nA::~A() {}\n",
             [("A::A", 3), ("A::~A", 1)]),
            ("operators", "bool operator==(A, B) { return true; }\nint S::operator()(int a) const {\n  return a;\n}\n",
             [("operator==", 1), ("S::operator()", 3)]),
            ("of a conditional, the first branch",
             "#ifdef _WIN32\nvoid f() {\n#else\nvoid f(int) {\n#endif\n  g();\n}\n#if X\n#endif\nvoid h() {}\n",
             [("f", 6), ("h", 1)]),
            ("a macro's line continues", "#define X(a) \\\n  { a }\nvoid f() {}\n", [("f", 1)]),
        ]
        for what, text, expected in cases:
            with self.subTest(what):
                self.assert_functions(text, expected)

    def test_tree(self):
        long_body = "void f() " + body(81)
        cases = [
            ("a file of 500 lines", {"a/x.cpp": "\n" * 500}, []),
            ("a file of 501 lines", {"a/x.cpp": "\n" * 501}, [("a/x.cpp", 501)]),
            ("a file of 900 lines", {"a/x.h": "int x;\n" * 900}, [("a/x.h", 501)]),
            ("a function of 80 lines", {"a/x.cpp": "void f() " + body(80)}, []),
            ("a function of 81 lines", {"a/x.cpp": "\n" + long_body}, [("a/x.cpp", 2)]),
            ("drawing is exempt where it is drawn",
             {"ui/pictures.cpp": "void DrawTool() " + body(90),
              "ui/pt_about.cpp": "void A::paintEvent(E*) " + body(90)},
             []),
            ("a drawing's name elsewhere is not",
             {"ui/other.cpp": "void DrawTool() " + body(90), "ui/pictures.cpp": "void Tool() " + body(90)},
             [("ui/other.cpp", 1), ("ui/pictures.cpp", 1)]),
            ("dozor-backup at home, in comments", {
                "app/game_backups.h": 'constexpr auto k = "dozor-backup";\n// "dozor-backup"\n',
                "app/game_runs.cpp": "/* dozor-backup/<name> */\n",
            }, []),
            ("dozor-backup twice", {
                "app/game_backups.h": 'constexpr auto k = "dozor-backup";\n',
                "app/game_runs.cpp": 'auto p = "x/dozor-backup/y";\n',
            }, [("app/game_runs.cpp", 1)]),
            ("dozor-backup twice at home",
             {"app/game_backups.cpp": 'auto a = "dozor-backup";\nauto b = R"(dozor-backup)";\n'},
             [("app/game_backups.cpp", 2)]),
            ("Count once at home, and in a longer literal",
             {"settings/settings_file.h": 'constexpr std::string_view kLineCountKey = "Count";\n',
              "app/x.cpp": 'auto a = "Count = 5";\n'},
             []),
            ("Count written again", {"settings/settings_file.h": 'auto k = "Count";\n', "ui/x.cpp": 'q("Count");\n'},
             [("ui/x.cpp", 1)]),
            ("a disk interface tests a macro", {"disk/a.h": "#pragma once\n#ifdef _WIN32\n#endif\n#  if X\n#endif\n"},
             [("disk/a.h", 2), ("disk/a.h", 4)]),
            ("an include guard, a system's header, a comment", {
                "disk/a.h": "#ifndef A_H\n#define A_H\n// #ifdef X\n/*\n#if Y\n*/\n#endif\n",
                "disk/a_posix.h": "#pragma once\n#ifdef X\n#endif\n",
                "disk/b_win32.h": "#if X\n#endif\n",
                "disk/c.cpp": "#ifdef _WIN32\n#endif\n",
                "app/d.h": "#ifdef _WIN32\n#endif\n",
            }, []),
            ("a guard not first is no guard", {"disk/a.h": "int x;\n#ifndef A_H\n#define A_H\n#endif\n"},
             [("disk/a.h", 2)]),
            ("the disk names dozor",
             {"disk/a.cpp": '// dozor\nauto n = L"Dozor-folder-";\n', "app/b.cpp": 'f("dozor");\n'},
             [("disk/a.cpp", 2)]),
        ]
        for what, files, expected in cases:
            with self.subTest(what):
                self.assertEqual([(path, line) for path, line, _ in check_tree(files)], expected)


if __name__ == "__main__":
    sys.exit(main(sys.argv))
