#!/usr/bin/env python3
"""scripts/check_nodiscard.py over sources of its own: each case breaks the
rule once, at the line marked `// <-`, and must be refused there alone; its
twin keeps the rule and must pass. The declarations the check must tell from
a value-returning one pass unmarked. Then this repository, which must pass.

    check_nodiscard_test.py ROOT
"""
import os
import sys
import tempfile

ROOT = sys.argv[1]
sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.join(ROOT, "scripts"))
import check_nodiscard  # noqa: E402  (the check under test, from the tree's scripts/)

# The tree's kind of macros: annotations with and without arguments, and an
# export that gives C linkage.
MACROS = """#pragma once
#define REQUIRES(...) __attribute__((requires_capability(__VA_ARGS__)))
#define SCOPED_CAPABILITY __attribute__((scoped_lockable))
#define EXPORTA extern "C" __attribute__((visibility("default")))
"""

# name | file name | what breaks the rule | the twin that keeps it
REFUSED = [
    ("a getter", "a.hpp",
     "struct A {\n    int Width() const;  // <-\n};\n",
     "struct A {\n    [[nodiscard]] int Width() const;\n};\n"),
    ("a free function", "a.hpp",
     "namespace n {\nbool Parse(const char* text);  // <-\n}\n",
     "namespace n {\n[[nodiscard]] bool Parse(const char* text);\n}\n"),
    ("a member that returns another object by reference", "a.hpp",
     "struct Log {\n    Entry& Param(int x);  // <-\n};\n",
     "struct Log {\n    [[nodiscard]] Entry& Param(int x);\n};\n"),
    ("a pointer from an override", "a.hpp",
     "struct A : B {\n    const char* Name() const override;  // <-\n};\n",
     "struct A : B {\n    [[nodiscard]] const char* Name() const override;\n};\n"),
    ("a static factory", "a.hpp",
     "class A {\npublic:\n    static std::unique_ptr<A> Make();  // <-\n};\n",
     "class A {\npublic:\n    [[nodiscard]] static std::unique_ptr<A> Make();\n};\n"),
    ("a template", "a.hpp",
     "struct A {\n    template <class T, int N = (1 > 0)>\n    T Get() const;  // <-\n};\n",
     "struct A {\n    template <class T, int N = (1 > 0)>\n    [[nodiscard]] T Get() const;\n};\n"),
    ("a constrained template", "a.hpp",
     "template <class M> struct A {\n    template <class N = M>\n        requires std::is_same_v<N, int> && (sizeof(N) > 1)\n"
     "    N Count() const;  // <-\n};\n",
     "template <class M> struct A {\n    template <class N = M>\n        requires std::is_same_v<N, int> && (sizeof(N) > 1)\n"
     "    [[nodiscard]] N Count() const;\n};\n"),
    ("a declaration over several lines", "a.hpp",
     "std::optional<std::map<int, std::string>>\nValues(const char* text,  // <-\n       int mode);\n",
     "[[nodiscard]] std::optional<std::map<int, std::string>>\nValues(const char* text,\n       int mode);\n"),
    ("a trailing return type", "a.hpp",
     "auto Size() -> std::size_t;  // <-\n",
     "[[nodiscard]] auto Size() -> std::size_t;\n"),
    ("a comparison, defaulted", "a.hpp",
     "struct A {\n    bool operator==(const A&) const = default;  // <-\n};\n",
     "struct A {\n    [[nodiscard]] bool operator==(const A&) const = default;\n};\n"),
    ("an operator that returns a value, not its object", "a.hpp",
     "struct A {\n    A operator<<(int bits) const;  // <-\n};\n",
     "struct A {\n    [[nodiscard]] A operator<<(int bits) const;\n};\n"),
    ("a call operator", "a.hpp",
     "struct A {\n    int operator()(int x) const { return x; }  // <-\n};\n",
     "struct A {\n    [[nodiscard]] int operator()(int x) const { return x; }\n};\n"),
    ("an annotated member", "a.hpp",
     "struct A {\n    bool Ready() const REQUIRES(m) { return true; }  // <-\n    Mutex m;\n};\n",
     "struct A {\n    [[nodiscard]] bool Ready() const REQUIRES(m) { return true; }\n    Mutex m;\n};\n"),
    ("a member after a constructor with braced initialisers", "a.hpp",
     "struct A {\n    A() : a{1}, b(2) {}\n    int First() const { return a; }  // <-\n    int a, b;\n};\n",
     "struct A {\n    A() : a{1}, b(2) {}\n    [[nodiscard]] int First() const { return a; }\n    int a, b;\n};\n"),
    ("a member of a class nested in a class", "a.hpp",
     "struct A {\n    struct B {\n        long Rows() const;  // <-\n    } b;\n};\n",
     "struct A {\n    struct B {\n        [[nodiscard]] long Rows() const;\n    } b;\n};\n"),
    ("a source's own function", "a.cpp",
     "namespace {\nint Twice(int x) { return 2 * x; }  // <-\n}  // namespace\n",
     "namespace {\n[[nodiscard]] int Twice(int x) { return 2 * x; }\n}  // namespace\n"),
    ("a source's function of a name a header marks, with other parameters", "a.cpp",
     "#include \"h.hpp\"\nnamespace n {\nint Count(int a, int b) { return a + b; }  // <-\n}\n",
     "#include \"h.hpp\"\nnamespace n {\n[[nodiscard]] int Count(int a, int b) { return a + b; }\n}\n"),
    ("a hidden friend", "a.hpp",
     "struct A {\n    friend bool operator<(const A&, const A&) { return false; }  // <-\n};\n",
     "struct A {\n    [[nodiscard]] friend bool operator<(const A&, const A&) { return false; }\n};\n"),
    ("a cast to void", "a.cpp",
     "void F() {\n    (void)G();  // <-\n}\n",
     "void F() {\n    (void)G();  // result dropped: G's answer is the log's\n}\n"),
    ("a cast to void after a condition", "a.cpp",
     "void F(bool x) {\n    if (x) (void)G();  // <-\n}\n",
     "void F(bool x) {\n    // result dropped: G's answer is the log's, and\n    // this comment goes on.\n    if (x) (void)G();\n}\n"),
    ("a cast to void with its reason too far above", "a.cpp",
     "void F() {\n    // result dropped: H's answer is the log's\n    (void)H();\n    (void)G();  // <-\n}\n",
     "void F() {\n    // result dropped: H's answer is the log's\n    (void)H();\n    (void)G();  // result dropped: so is G's\n}\n"),
    ("a static_cast to void", "a.cpp",
     "void F() {\n    static_cast<void>(G());  // <-\n}\n",
     "void F() {\n    static_cast<void>(G());  // result dropped: G's answer is the log's\n}\n"),
]

# Declarations that return nothing, or whose value is no result; each passes
# unmarked, as a header and as a source unless its files are named. "h.hpp"
# is beside them.
PASSING = [
    ("constructors, a destructor, and a scoped capability's",
     "struct SCOPED_CAPABILITY A {\n    A() = default;\n    explicit A(int x);\n    SCOPED_CAPABILITY explicit A(long x) : x_(x) {}\n"
     "    constexpr A(const A&) noexcept;\n    ~A();\n    long x_;\n};\n"
     "template <class M> struct B {\n    template <class N = M>\n        requires std::is_same_v<N, int>\n    B(N* p, int n = 0);\n};\n"
     "template <class M>\ntemplate <class N>\n    requires std::is_same_v<N, int>\nB<M>::B(N* p, int n) : x_(n) {}\n"),
    ("void functions", "void F();\nvirtual void G() = 0;\nstatic inline void H() {}\nauto I() -> void;\n"),
    ("deleted functions", "struct A {\n    int F() = delete;\n    A& operator=(const A&) = delete;\n};\n"),
    ("operators returning their object, and conversions",
     "struct A {\n    A& operator=(const A&);\n    A& operator+=(int);\n    A& operator++();\n"
     "    friend std::ostream& operator<<(std::ostream& out, const A& a) { return out; }\n"
     "    explicit operator bool() const;\n    operator std::vector<int>() const;\n};\n"),
    ("a member that returns its own object for chaining",
     "struct Log {\n    Log& Param(int x);\n    const Log& Show() const;\n};\n"),
    ("the driver's text printers, which return it for chaining",
     "struct Driver {\n    virtual Driver& PrintText(const std::string& text);\n};\n"),
    ("main and functions of C linkage",
     "int main(int argc, char** argv) { return 0; }\nextern \"C\" int Exported(int x);\n"
     "extern \"C\" {\nint AlsoExported(void);\n}\nEXPORTA int ByMacro(int x) { return x; }\n"),
    ("variables that hold parentheses",
     "int (*fp)(int);\nstd::function<int(int)> callback;\nstatic Foo foo(1, \"a\");\nBar bar(this->x);\n"
     "using Fn = int(int);\ntypedef int (*Pointer)(int);\nalignas(16) char buffer[64];\n"
     "static_assert(sizeof(int) == 4, \"x\");\nint value = Compute(2);\nauto lambda = [](int x) { return x; };\n"),
    ("a qualified definition, the class's", "int A::Width() const { return 1; }\nstd::size_t n::A::Rows() { return 2; }\n"),
    ("a source's definition of a function its header marks",
     "#include \"h.hpp\"\nnamespace n {\nint Count(int a) { return a; }\n}\n", ("a.cpp",)),
    ("a friend declared elsewhere, and a parameter list of void",
     "struct A {\n    friend bool operator==(const A&, const A&);\n};\nint (*g)(void);\n"),
    ("bodies are not declarations",
     "void F() {\n    struct { int G() { return 1; } } local;\n    int x = (1 < 2) ? 3 : 4;\n    auto h = [] { return 1; };\n}\n"),
    ("literals and comments that look like code",
     "const char* text = \"int F(); (void)G();\";\nconst char* raw = R\"x(bool H(); )\" (void)I();)x\";\n"
     "// int J();\n/* (void)K(); */\nchar c = '{';\nint n = 1'000;\n"),
]

HEADER = "#pragma once\nnamespace n {\n[[nodiscard]] int Count(int a);\n}\n"


def findings(name, text):
    """The check's findings on one source beside the macros and the header,
    as (line, message)."""
    with tempfile.TemporaryDirectory(prefix="kx-nodiscard-test.") as folder:
        files = {"macros.hpp": MACROS, "h.hpp": HEADER, name: text}
        for file, content in files.items():
            with open(os.path.join(folder, file), "w") as f:
                f.write(content)
        checked = os.path.join(folder, name)
        tree = [os.path.join(folder, file) for file in files]
        return [(line, message) for _, line, message in check_nodiscard.check([checked], tree)]


def main():
    failures = 0
    for case, file, refused, twin in REFUSED:
        expected = [i + 1 for i, line in enumerate(refused.splitlines()) if line.endswith("// <-")]
        got = findings(file, refused)
        if [line for line, _ in got] != expected:
            print("FAIL %s: expected a finding at line %s, got %s" % (case, expected, got or "nothing"))
            failures += 1
        got = findings(file, twin)
        if got:
            print("FAIL the twin of %s: %s" % (case, got))
            failures += 1
    for case, text, *files in PASSING:
        for file in (files[0] if files else ("a.hpp", "a.cpp")):
            got = findings(file, text)
            if got:
                print("FAIL %s (%s): %s" % (case, file, got))
                failures += 1
    status = check_nodiscard.main([])
    if status != 0:
        print("FAIL this repository: the findings above")
        failures += 1
    print("%d refused cases, %d passing cases, %d failures" % (len(REFUSED), len(PASSING), failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
