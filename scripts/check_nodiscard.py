#!/usr/bin/env python3
"""The results check: in the folders it holds, every function that returns a
value is declared [[nodiscard]], and every result dropped on purpose says why.

- A declaration of a function that returns a value (a result, a predicate, a
  getter, a factory, a pointer: dropping any of them is a fault or dead code)
  carries [[nodiscard]], unless it is one of the EXCEPTIONS below. A
  definition in a source file that repeats a declaration of the tree's
  headers (same namespace, name and number of parameters) takes the
  header's attribute and needs none of its own; a qualified definition
  (`bool Port::Open()`) is the member's, declared in its class.
- A cast to void (`(void)f()`, `static_cast<void>(...)`) has its reason on
  the same line or in the comment just above it: "result dropped:" and why
  dropping is right there.

The check reads the sources as tokens (comments, literals and preprocessor
lines set aside), follows namespaces, classes and function bodies, and
reads each declaration at namespace or class scope: templates, declarations
over several lines, trailing return types, constructors and destructors,
deleted functions, operators, and the tree's own macros (read from its
#define lines: a function-like macro is an annotation, never a function;
an object-like one is stripped from the return type) are each told apart.
Function bodies are not searched for declarations (lambdas cannot take the
attribute).

    scripts/check_nodiscard.py [FILE...]   (default: the folders of FOLDERS)

Prints each finding as FILE:LINE: and exits 1 when there is one.
"""
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# The folders whose sources the check holds; the rest of the tree is read
# for its declarations and macros only.
FOLDERS = ["korax", "jov", "platform", "kx_mopra", "tools"]
# Every folder of code, read for the declarations a source file repeats and
# for the macros.
TREE = ["korax", "jov", "platform", "kx_mopra", "tools"]
EXTENSIONS = (".hpp", ".cpp", ".h")

# The functions that return a value and need not be [[nodiscard]]:
# - operators that return a reference to their own object, for chaining
#   (`a = b = c`, `out << x << y`, `++it`): their value is the object itself;
# - conversion functions, which conversions call, never a statement;
# - `main`, whose value goes to the system;
# - functions of C linkage, which the C headers declare for C callers;
# - members that return a reference to their own class's object, for
#   chaining (`log.Start(n).Param(a).Param(b)`), and the driver's text
#   printers, which return the driver for chaining as its operator<< does.
CHAINING = {"=", "+=", "-=", "*=", "/=", "%=", "&=", "|=", "^=", "<<=", ">>=", "<<", ">>", "++", "--"}
CHAINING_MEMBERS = {"PrintText", "PrintTextStream"}

REASON = "result dropped:"

LEXEME = re.compile(r"""
    (?P<ws>[ \t\r\f\v]+|\\\n)
  | (?P<nl>\n)
  | (?P<comment>//[^\n]*|/\*.*?\*/)
  | (?P<str>(?:u8|u|U|L)?R"(?P<delim>[^()\\ \n]{0,16})\(.*?\)(?P=delim)"|(?:u8|u|U|L)?"(?:\\.|[^"\\\n])*")
  | (?P<chr>(?:u8|u|U|L)?'(?:\\.|[^'\\\n])*')
  | (?P<num>\.?[0-9](?:[eEpP][+-]|[\w.]|'(?=\w))*)
  | (?P<id>[A-Za-z_]\w*)
  | (?P<punct>::|->|\.\.\.|&&|.)
""", re.X | re.S)

DEFINE = re.compile(r"^[ \t]*#[ \t]*define[ \t]+(\w+)(\()?(.*)$", re.M)

KEYWORDS = set("""
alignas alignof and asm auto bool break case catch char char8_t char16_t char32_t class co_await co_return
co_yield concept const consteval constexpr constinit const_cast continue decltype default delete do double
dynamic_cast else enum explicit export extern false float for friend goto if inline int long mutable
namespace new noexcept not nullptr operator or private protected public register reinterpret_cast requires
return short signed sizeof static static_assert static_cast struct switch template this thread_local throw
true try typedef typeid typename union unsigned using virtual void volatile wchar_t while
__attribute__ __declspec __stdcall __cdecl
""".split())
# What may stand before a declaration's name without being its type.
SPECIFIERS = {"static", "inline", "constexpr", "consteval", "constinit", "virtual", "explicit", "extern",
              "friend", "thread_local", "mutable", "typename", "register", "__stdcall", "__cdecl"}
# Words followed by parentheses that are no function's parameters.
PAREN_WORDS = {"alignas", "alignof", "decltype", "noexcept", "sizeof", "static_assert", "__attribute__",
               "__declspec", "throw", "requires", "asm", "explicit"}


class Token:
    __slots__ = ("kind", "text", "line", "offset")

    def __init__(self, kind, text, line, offset):
        self.kind, self.text, self.line, self.offset = kind, text, line, offset

    def __repr__(self):
        return "%s@%d" % (self.text, self.line)


def lex(text):
    """The tokens of a source, and its comments by the line each ends on;
    preprocessor lines are left out."""
    tokens, comments = [], {}
    line, pos, at_line_start = 1, 0, True
    while pos < len(text):
        if at_line_start:
            m = re.compile(r"[ \t]*#(?:[^\n\\]|\\.)*", re.S).match(text, pos)
            if m:
                line += m.group(0).count("\n")
                pos = m.end()
                continue
        m = LEXEME.match(text, pos)
        kind = m.lastgroup if m.lastgroup != "delim" else "str"
        value = m.group(0)
        if kind == "nl":
            at_line_start = True
        elif kind == "comment":
            comments.setdefault(line + value.count("\n"), []).append(value)
        elif kind != "ws":
            at_line_start = False
            tokens.append(Token(kind, value, line, pos))
        line += value.count("\n")
        pos = m.end()
    return tokens, comments


def macros_of(text):
    """The function-like and the object-like macros a source defines, with
    the object-like ones' bodies."""
    functions, objects = set(), {}
    for name, paren, body in DEFINE.findall(text):
        if paren:
            functions.add(name)
        else:
            objects[name] = body
    return functions, objects


class Declaration:
    """A function declaration the check has read."""

    def __init__(self, path, line, name, namespace, in_class, parameters, marked, returns, definition,
                 qualified, internal, c_linkage, offset):
        self.offset = offset  # where the declaration begins in its source, past its template heads
        self.path, self.line, self.name, self.namespace = path, line, name, namespace
        self.in_class, self.parameters, self.marked, self.returns = in_class, parameters, marked, returns
        self.definition, self.qualified, self.internal, self.c_linkage = definition, qualified, internal, c_linkage


def matching(tokens, i, opening, closing):
    """The index just past the bracket that closes the one at i."""
    depth = 0
    while i < len(tokens):
        if tokens[i].text == opening:
            depth += 1
        elif tokens[i].text == closing:
            depth -= 1
            if depth == 0:
                return i + 1
        i += 1
    return i


def skip_angles(tokens, i):
    """Past the template argument list that opens at i (a `<`), parentheses
    and brackets inside it skipped whole."""
    depth = 0
    while i < len(tokens):
        t = tokens[i].text
        if t in "([{":
            i = matching(tokens, i, t, {"(": ")", "[": "]", "{": "}"}[t])
            continue
        if t == "<":
            depth += 1
        elif t == ">":
            depth -= 1
            if depth == 0:
                return i + 1
        elif t in (";", "}"):
            return i
        i += 1
    return i


def skip_constraint(tokens, i):
    """Past the constraint of a requires clause that begins at i: primaries
    (a name with its template arguments, or parentheses) joined by && and
    ||."""
    while i < len(tokens):
        if tokens[i].text == "(":
            i = matching(tokens, i, "(", ")")
        else:
            if i < len(tokens) and tokens[i].text == "::":
                i += 1
            while i < len(tokens) and tokens[i].kind == "id":
                i += 1
                if i < len(tokens) and tokens[i].text == "<":
                    i = skip_angles(tokens, i)
                if i + 1 < len(tokens) and tokens[i].text == "::":
                    i += 1
                else:
                    break
        if i < len(tokens) and tokens[i].text in ("&&", "||"):
            i += 1
            continue
        return i
    return i


class Reader:
    def __init__(self, path, tokens, function_macros, object_macros):
        self.path, self.tokens = path, tokens
        self.function_macros, self.object_macros = function_macros, object_macros
        self.declarations = []

    # The scopes: a namespace (or the file, or an extern "C" block) and a
    # class hold declarations; everything else is skipped whole.
    def scope(self, i, namespace, in_class, internal, c_linkage):
        tokens = self.tokens
        while i < len(tokens):
            if tokens[i].text == "}":
                return i + 1
            if tokens[i].text == ";":
                i += 1
                continue
            i = self.declaration(i, namespace, in_class, internal, c_linkage)
        return i

    def declaration(self, start, namespace, in_class, internal, c_linkage):
        tokens = self.tokens
        i = start
        # Access specifiers.
        if tokens[i].text in ("public", "private", "protected") and i + 1 < len(tokens) and tokens[i + 1].text == ":":
            return i + 2
        head = []  # the declaration's tokens at its own level, brackets whole
        while i < len(tokens) and tokens[i].text == "template":
            i += 1
            if i < len(tokens) and tokens[i].text == "<":
                i = skip_angles(tokens, i)
            if i < len(tokens) and tokens[i].text == "requires":
                i = skip_constraint(tokens, i + 1)
        first = i
        words = set()
        initialiser = False
        params = None  # (index of "(", index past ")") of the function's parameters
        ctor_init = False
        angle = 0
        operator_params = None  # where an operator function's parameters open
        while i < len(tokens):
            t = tokens[i]
            text = t.text
            if text == ";":
                self.function(first, i, params, False, namespace, in_class, internal, c_linkage)
                return i + 1
            if text == "}":
                self.function(first, i, params, False, namespace, in_class, internal, c_linkage)
                return i
            if text == "{" and angle == 0:
                kinds = words & {"namespace", "class", "struct", "union", "enum"}
                if not initialiser and params is None and "namespace" in kinds:
                    named = [x.text for x in tokens[first:i] if x.kind == "id" and x.text not in ("namespace", "inline")]
                    inner = namespace + tuple(named) if named else namespace + ("",)
                    return self.scope(i + 1, inner, False, internal or not named, c_linkage)
                if not initialiser and params is None and words == {"extern"} and tokens[i - 1].kind == "str":
                    return self.scope(i + 1, namespace, False, internal, '"C"' in tokens[i - 1].text)
                if not initialiser and params is None and kinds and "enum" not in kinds:
                    name = self.class_name(first, i)
                    end = self.scope(i + 1, namespace + (name,), True, internal, c_linkage)
                    return self.rest(end)
                if not initialiser and params is not None:
                    previous = tokens[i - 1]
                    if ctor_init and (previous.kind == "id" or previous.text == ">"):
                        i = matching(tokens, i, "{", "}")
                        continue
                    end = matching(tokens, i, "{", "}")
                    self.function(first, i, params, True, namespace, in_class, internal, c_linkage)
                    return end
                i = matching(tokens, i, "{", "}")
                if kinds:
                    return self.rest(i)
                continue
            if text == "(":
                end = matching(tokens, i, "(", ")")
                if params is None and not initialiser and angle == 0 \
                        and (i == operator_params or self.parameters_at(first, i, end)):
                    params = (i, end)
                i = end
                continue
            if text == "[":
                i = matching(tokens, i, "[", "]")
                continue
            if text == "operator":
                i = operator_params = self.operator_end(i)
                continue
            if text == "=" and angle == 0 and not initialiser:
                initialiser = True
            elif text == ":" and angle == 0 and params is not None and not initialiser:
                ctor_init = True
            elif text == "<" and not initialiser and i > first and tokens[i - 1].kind == "id" \
                    and tokens[i - 1].text not in KEYWORDS:
                angle += 1
            elif text == ">" and angle > 0:
                angle -= 1
            elif t.kind == "id":
                words.add(text)
            i += 1
        self.function(first, i, params, False, namespace, in_class, internal, c_linkage)
        return i

    def rest(self, i):
        """Past the declarators that follow a class's body (`} x;`)."""
        tokens = self.tokens
        while i < len(tokens) and tokens[i].text not in (";", "}"):
            if tokens[i].text in "([{":
                i = matching(tokens, i, tokens[i].text, {"(": ")", "[": "]", "{": "}"}[tokens[i].text])
                continue
            i += 1
        return i + 1 if i < len(tokens) and tokens[i].text == ";" else i

    def class_name(self, first, end):
        names = []
        i = first
        while i < end:
            t = self.tokens[i]
            if t.text == ":":
                break
            if t.text in "([":
                i = matching(self.tokens, i, t.text, ")" if t.text == "(" else "]")
                continue
            if t.kind == "id" and t.text not in KEYWORDS and t.text not in self.object_macros and t.text != "final":
                names.append(t.text)
            i += 1
        return names[-1] if names else ""

    def operator_end(self, i):
        """Past the name of the operator function whose `operator` is at i."""
        tokens = self.tokens
        i += 1
        if i < len(tokens) and tokens[i].text in ("(", "["):
            return i + 2
        while i < len(tokens) and tokens[i].text not in ("(", ";", "{"):
            i += 1
        return i

    def parameters_at(self, first, i, end):
        """Whether the parentheses at i are the function's parameters: after
        its name (a word that is no keyword and no macro, an operator's name,
        a template's arguments), holding declarations rather than an
        object's initialisers or a declarator (`(*f)`)."""
        tokens = self.tokens
        previous = tokens[i - 1] if i > first else None
        if previous is None:
            return False
        if previous.kind == "id":
            if previous.text in KEYWORDS or previous.text in self.function_macros or previous.text in PAREN_WORDS:
                return False
        elif previous.text != ">":
            return False
        inner = tokens[i + 1:end - 1]
        if inner and inner[0].text in ("*", "&", "&&", "^"):
            return False
        # An object's initialisers: an argument that is a literal or an
        # expression, where a parameter holds a type.
        depth = 0
        item_start = True
        seen_equal = False
        for t in inner:
            if t.text in "([{<":
                depth += 1
            elif t.text in ")]}>":
                depth -= 1
            elif depth == 0 and t.text == ",":
                item_start, seen_equal = True, False
                continue
            elif depth == 0 and t.text == "=":
                seen_equal = True
            if depth == 0 and not seen_equal:
                if item_start and (t.kind in ("num", "str", "chr") or t.text in ("this", "nullptr", "true", "false",
                                                                                  "-", "!", "~", "+")):
                    return False
                if t.text in (".", "->"):
                    return False
            item_start = False
        return True

    def function(self, first, end, params, definition, namespace, in_class, internal, c_linkage):
        """Records the declaration from first to end when it is a
        function's."""
        if params is None:
            return
        tokens = self.tokens
        lparen, rparen = params
        before = tokens[first:lparen]
        after = tokens[rparen:end]
        if any(t.text == "delete" for t in after) or any(t.text in ("typedef", "using") for t in before):
            return
        # The name, and where its qualification begins.
        operator = None
        for j, t in enumerate(before):
            if t.text == "operator":
                operator = j
                break
        if operator is not None:
            name_start = operator
            name = "operator" + "".join(t.text for t in before[operator + 1:])
        else:
            j = len(before) - 1
            if before[j].text == ">":
                depth = 0
                while j >= 0:
                    if before[j].text == ">":
                        depth += 1
                    elif before[j].text == "<":
                        depth -= 1
                        if depth == 0:
                            break
                    j -= 1
                j -= 1
            if j < 0 or before[j].kind != "id":
                return
            name_start, name = j, before[j].text
        qualified = name_start > 0 and before[name_start - 1].text == "::"
        if name_start > 0 and before[name_start - 1].text == "~":
            return
        while name_start > 0 and before[name_start - 1].text == "::":
            name_start -= 1
            if name_start > 0 and before[name_start - 1].kind == "id":
                name_start -= 1
            elif name_start > 0 and before[name_start - 1].text == ">":
                k = name_start - 1
                depth = 0
                while k >= 0:
                    if before[k].text == ">":
                        depth += 1
                    elif before[k].text == "<":
                        depth -= 1
                        if depth == 0:
                            break
                    k -= 1
                name_start = max(k - 1, 0)
        marked = False
        returns = []
        friend = False
        linkage = c_linkage
        k = 0
        prefix = before[:name_start]
        while k < len(prefix):
            t = prefix[k]
            if t.text == "[" and k + 1 < len(prefix) and prefix[k + 1].text == "[":
                end_attr = matching(prefix, k, "[", "]")
                if any(x.text == "nodiscard" for x in prefix[k:end_attr]):
                    marked = True
                k = end_attr
                continue
            if t.kind == "id" and (t.text in self.function_macros or t.text in PAREN_WORDS - {"decltype"}) \
                    and k + 1 < len(prefix) and prefix[k + 1].text == "(":
                k = matching(prefix, k + 1, "(", ")")
                continue
            if t.kind == "id" and t.text in self.object_macros:
                if 'extern "C"' in self.object_macros[t.text]:
                    linkage = True
                k += 1
                continue
            if t.kind == "str" and k > 0 and prefix[k - 1].text == "extern":
                linkage = linkage or t.text == '"C"'
                k += 1
                continue
            if t.text == "friend":
                friend = True
            if t.text not in SPECIFIERS:
                returns.append(t.text)
            k += 1
        trailing = None
        for j, t in enumerate(after):
            if t.text == "->":
                trailing = []
                for x in after[j + 1:]:
                    if x.text in ("{", ";", "=") or (x.kind == "id" and x.text in self.function_macros):
                        break
                    trailing.append(x.text)
                break
        if returns == ["auto"] and trailing is not None:
            returns = trailing
        if friend and not definition:
            return
        inner = tokens[lparen + 1:rparen - 1]
        count = 0
        if inner and not (len(inner) == 1 and inner[0].text == "void"):
            count, depth = 1, 0
            for t in inner:
                if t.text in "([{<":
                    depth += 1
                elif t.text in ")]}>":
                    depth -= 1
                elif t.text == "," and depth == 0:
                    count += 1
        self.declarations.append(Declaration(
            self.path, before[name_start].line if before else tokens[lparen].line, name, namespace, in_class,
            count, marked, returns, definition, qualified, internal or "static" in [t.text for t in prefix],
            linkage, tokens[first].offset))


def exempt(declaration):
    """Why a value-returning declaration needs no mark, or None."""
    if declaration.c_linkage:
        return "C linkage"
    if declaration.name == "main" and not declaration.in_class:
        return "main"
    if declaration.in_class and declaration.returns[-1] == "&":
        if declaration.name in CHAINING_MEMBERS:
            return "chaining"
        if [t for t in declaration.returns[:-1] if t != "const"] == [declaration.namespace[-1]]:
            return "chaining"
    if declaration.name.startswith("operator"):
        symbol = declaration.name[len("operator"):]
        if not declaration.returns:
            return "conversion"
        if symbol in CHAINING and declaration.returns[-1] in ("&", "&&"):
            return "chaining"
    return None


def returns_value(declaration):
    returns = declaration.returns
    return bool(returns) and returns != ["void"]


def read(path, function_macros, object_macros):
    with open(path, encoding="utf-8", errors="replace") as f:
        text = f.read()
    tokens, comments = lex(text)
    reader = Reader(path, tokens, function_macros, object_macros)
    reader.scope(0, (), False, False, False)
    return reader.declarations, tokens, comments


def drops(path, tokens, comments):
    """The casts to void of a source without their reason."""
    code_lines = {t.line for t in tokens}
    found = []
    for i, t in enumerate(tokens):
        cast = False
        if t.text == "(" and i + 2 < len(tokens) and tokens[i + 1].text == "void" and tokens[i + 2].text == ")":
            previous = tokens[i - 1] if i > 0 else None
            # `f(void)` is a parameter list, not a cast; after the condition
            # of an if, a while, a for or a switch it is a cast.
            cast = previous is None or not (previous.kind == "id" and previous.text not in KEYWORDS
                                            or previous.text in (")", ">", "]") or previous.text == "operator")
            cast = cast or (previous is not None and previous.text in ("return", "else", "do"))
            if previous is not None and previous.text == ")":
                depth, j = 0, i - 1
                while j >= 0:
                    if tokens[j].text == ")":
                        depth += 1
                    elif tokens[j].text == "(":
                        depth -= 1
                        if depth == 0:
                            break
                    j -= 1
                cast = j > 0 and tokens[j - 1].text in ("if", "while", "for", "switch")
        elif t.text == "static_cast" and i + 3 < len(tokens) and tokens[i + 2].text == "void" \
                and tokens[i + 3].text == ">":
            cast = True
        if not cast:
            continue
        if any(REASON in c for c in comments.get(t.line, [])):
            continue
        line = t.line - 1
        reasoned = False
        while line > 0 and line in comments and line not in code_lines:
            if any(REASON in c for c in comments[line]):
                reasoned = True
                break
            line -= 1
        # A block comment that ends on the line before may span several.
        if not reasoned:
            found.append((path, t.line, "a result cast to void without \"// %s\" and its reason" % REASON))
    return found


def sources(folders):
    for folder in folders:
        for base, dirs, files in os.walk(os.path.join(ROOT, folder)):
            dirs.sort()
            for name in sorted(files):
                if name.endswith(EXTENSIONS):
                    yield os.path.join(base, name)


def check(paths, tree_paths):
    """The findings for the sources of paths, with the declarations and
    macros of tree_paths (which holds paths) known."""
    function_macros, object_macros = set(), {}
    texts = {}
    for path in tree_paths:
        with open(path, encoding="utf-8", errors="replace") as f:
            texts[path] = f.read()
        functions, objects = macros_of(texts[path])
        function_macros |= functions
        object_macros.update(objects)
    marked_in_headers = set()
    results = {}
    for path in tree_paths:
        declarations, tokens, comments = read(path, function_macros, object_macros)
        results[path] = (declarations, tokens, comments)
        if not path.endswith(".cpp"):
            for d in declarations:
                if d.marked and not d.in_class:
                    marked_in_headers.add((d.namespace, d.name, d.parameters))
    findings = []
    for path in paths:
        declarations, tokens, comments = results[path]
        for d in declarations:
            if d.marked or d.qualified or not returns_value(d) or exempt(d):
                continue
            if path.endswith(".cpp") and not d.in_class and not d.internal \
                    and (d.namespace, d.name, d.parameters) in marked_in_headers:
                continue
            findings.append((path, d.line, "%s returns a value (%s) and is not [[nodiscard]]"
                             % (d.name, " ".join(d.returns))))
        findings += drops(path, tokens, comments)
    return findings


def main(argv):
    paths = [os.path.abspath(p) for p in argv] if argv else list(sources(FOLDERS))
    tree = list(dict.fromkeys(list(sources(TREE)) + paths))
    findings = check(paths, tree)
    for path, line, message in sorted(findings):
        print("%s:%d: %s" % (os.path.relpath(path, ROOT), line, message))
    return 1 if findings else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
