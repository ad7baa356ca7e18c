#!/usr/bin/env python3
"""The tree's shape in figures, repeatable from the project root (scripts/measures.sh runs it).

  layers      includes of one top folder by a folder of its own or a higher row of the
              layer map (scripts/layers.sh)
  controls    public pointer members to a control (a widget, menu entry or action) in the
              headers of window classes
  state       the other public data members of window classes outside platform/ (the
              platform's widgets are controls, their members their interface): flags, values,
              datasets, references; static members and std::function members (the hooks a
              caller or the module's start-up sets) are not counted
  long        function bodies over 150 lines (universal-ctags' start and end lines)
  rebuild     with "--rebuild" only: seconds of the dev build after a change to the invoice
              editor's header (a comment line added; ccache is off for that build, as it
              would answer from its cache: the comment leaves the preprocessed units as they
              were), the units it compiled and linked, and the machine's load; the header is put back and the
              tree rebuilt afterwards. The tree must be built (dev preset) before.

Sources are the tracked .h/.cpp files outside tests/, bench/ and xml-demo/. A window class is
a class deriving, through any chain of the tree's own classes, from a Qt widget; a control
type is a Qt widget class, QAction or QMenu, or any class of the tree deriving from one.
"--list" prints every counted member and function, one a line.
"""
import os
import re
import subprocess
import sys
import time

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
LIMIT = 150
SKIP = ("tests/", "bench/", "xml-demo/", "build")

QT_CONTROLS = {
    "QWidget", "QDialog", "QMainWindow", "QFrame", "QLabel", "QPushButton", "QToolButton",
    "QAbstractButton", "QLineEdit", "QTextEdit", "QPlainTextEdit", "QComboBox", "QCheckBox",
    "QRadioButton", "QGroupBox", "QTabWidget", "QTabBar", "QStackedWidget", "QScrollArea",
    "QSplitter", "QTableView", "QTreeView", "QListView", "QTableWidget", "QTreeWidget",
    "QListWidget", "QAbstractItemView", "QSpinBox", "QDoubleSpinBox", "QDateEdit",
    "QDateTimeEdit", "QTimeEdit", "QProgressBar", "QMenu", "QMenuBar", "QToolBar", "QStatusBar",
    "QAction", "QButtonGroup", "QDialogButtonBox", "QAbstractScrollArea", "QCalendarWidget",
}
WINDOW_ROOTS = {"QWidget", "QDialog", "QMainWindow", "QFrame"} | QT_CONTROLS - {"QAction", "QButtonGroup"}


def sources(ext):
    out = subprocess.run(["git", "ls-files", "*" + ext], cwd=ROOT, capture_output=True, text=True,
                         check=True).stdout.split()
    return [p for p in out if not p.startswith(SKIP)]


def strip_comments(text):
    text = re.sub(r"/\*.*?\*/", lambda m: "\n" * m.group(0).count("\n"), text, flags=re.S)
    text = re.sub(r"//[^\n]*", "", text)
    return re.sub(r'"(?:\\.|[^"\\\n])*"', '""', text)


CLASS_RE = re.compile(r"\b(class|struct)\s+(?:\[\[[^\]]*\]\]\s*)?(\w+)\s*(?:final\s*)?(:[^{;]*)?\{")


def class_bodies(text):
    """(kind, name, bases, body) of every class or struct defined in `text`, nested ones too."""
    for m in CLASS_RE.finditer(text):
        depth, i = 1, m.end()
        while i < len(text) and depth:
            depth += {"{": 1, "}": -1}.get(text[i], 0)
            i += 1
        # A base's template arguments count as bases too: DataEditor<QLineEdit> is a line edit.
        bases = re.findall(r"[\w:]+", re.sub(r"\b(public|protected|private|virtual)\b", " ", m.group(3) or ""))
        bases = [b.split("::")[-1] for b in bases]
        yield m.group(1), m.group(2), bases, text[m.end():i - 1]


def top_level(body):
    """The body's text at its own depth (nested braces and their contents dropped)."""
    out, depth = [], 0
    for ch in body:
        if ch == "{":
            depth += 1
        elif ch == "}":
            depth -= 1
            if depth == 0:
                out.append(";")
            continue
        if depth == 0:
            out.append(ch)
    return "".join(out)


def public_statements(kind, body):
    access = "public" if kind == "struct" else "private"
    for part in re.split(r"(\b(?:public|protected|private)\s*:(?!:))", top_level(body)):
        access_label = re.match(r"(public|protected|private)\s*:", part)
        if access_label:
            access = access_label.group(1)
            continue
        if access == "public":
            for stmt in part.split(";"):
                yield " ".join(stmt.split())


def window_classes(headers):
    """(header, kind, name, body) of every window class, and the names of the control types."""
    texts = {h: strip_comments(open(os.path.join(ROOT, h), encoding="utf-8", errors="replace").read())
             for h in headers}
    bases = {}
    for path in sources(".cpp") + headers:
        text = texts.get(path)
        if text is None:
            text = strip_comments(open(os.path.join(ROOT, path), encoding="utf-8", errors="replace").read())
        for _, name, b, _ in class_bodies(text):
            bases.setdefault(name, set()).update(b)

    memo = {}

    def derives(name, roots, seen=()):
        key = (name, id(roots))
        if key not in memo:
            memo[key] = name in roots or any(derives(b, roots, seen + (name,))
                                             for b in bases.get(name, ()) if b not in seen)
        return memo[key]

    controls = {n for n in bases if derives(n, QT_CONTROLS)} | QT_CONTROLS
    windows = []
    for h, text in texts.items():
        for kind, name, b, body in class_bodies(text):
            if name.endswith("Private") or not any(derives(x, WINDOW_ROOTS) for x in b):
                continue
            windows.append((h, kind, name, body))
    return windows, controls


def measure_controls(windows, controls):
    member = re.compile(r"^(?:static\s+|inline\s+|mutable\s+)*(?:[\w]+::)*(\w+)\s*\*\s*(\w+)\s*(?:=\s*nullptr|\{\s*\})?"
                        r"((?:\s*,\s*\*\s*\w+\s*(?:=\s*nullptr)?)*)$")
    found = []
    for h, kind, name, body in windows:
        for stmt in public_statements(kind, body):
            m = member.match(stmt)
            if m and m.group(1) in controls:
                names = [m.group(2)] + re.findall(r"\*\s*(\w+)", m.group(3) or "")
                found += [(h, name, n) for n in names]
    return found


def without_templates(text):
    """The text with every <...> argument list dropped (nested ones too)."""
    out, depth = [], 0
    for ch in text:
        if ch == "<":
            depth += 1
        elif ch == ">" and depth:
            depth -= 1
        elif not depth:
            out.append(ch)
    return "".join(out)


def measure_state(windows, control_members):
    """Public data members of window classes outside platform/ that are not controls (counted
    by measure_controls), static members or std::function hooks: (header, class, member)."""
    skip = re.compile(r"^(using|typedef|friend|enum|struct|class|union|template|static|Q_OBJECT|Q_PROPERTY|explicit|virtual|operator)\b")
    declarator = re.compile(r"^(?:inline\s+|mutable\s+|const\s+)*[\w:]+(?:\s*[*&]+\s*|\s+)(\w+)\s*(?:=.*|\{.*\})?$")
    counted = {(h, c, n) for h, c, n in control_members}
    found = []
    for h, kind, name, body in windows:
        if h.startswith("platform/"):
            continue
        for stmt in public_statements(kind, body):
            if not stmt or skip.match(stmt) or stmt.startswith("std::function"):
                continue
            flat = without_templates(stmt)
            # Initialisers may hold parentheses; a declaration's left side never does, a
            # function's always.
            left = re.split(r"=|\{", flat, maxsplit=1)[0]
            if "(" in left or "~" in left:
                continue
            first, *others = [part.strip() for part in flat.split(",")]
            m = declarator.match(first)
            if not m:
                continue
            names = [m.group(1)] + [re.match(r"[*&\s]*(\w+)", o).group(1) for o in others if re.match(r"[*&\s]*(\w+)", o)]
            found += [(h, name, n) for n in names if (h, name, n) not in counted]
    return found


def measure_long():
    files = sources(".cpp")
    out = subprocess.run(["ctags", "--c++-kinds=f", "--fields=+ne", "-L", "-", "-o", "-"], cwd=ROOT,
                         input="\n".join(files), capture_output=True, text=True, check=True).stdout
    found = []
    for line in out.splitlines():
        cols = line.split("\t")
        fields = dict(c.split(":", 1) for c in cols[3:] if ":" in c)
        if "line" in fields and "end" in fields:
            length = int(fields["end"]) - int(fields["line"]) + 1
            if length > LIMIT:
                found.append((length, cols[1], fields.get("class", "") + ("::" if "class" in fields else "") + cols[0]))
    return sorted(found, reverse=True)


def measure_layers():
    r = subprocess.run(["bash", os.path.join(ROOT, "scripts", "layers.sh")], capture_output=True, text=True)
    return [l for l in r.stdout.splitlines() if l.strip()]


EDITOR_HEADER = "incoming_invoice/U_Nota_Entrada_Detalhe_Novo.h"


def build(jobs="3", cache=True):
    env = dict(os.environ)
    if not cache:
        env["CCACHE_DISABLE"] = "1"
    start = time.monotonic()
    r = subprocess.run(["cmake", "--build", "--preset", "dev", "-j" + jobs], cwd=ROOT, capture_output=True, text=True, env=env)
    if r.returncode != 0:
        sys.exit("the dev build failed:\n" + r.stdout[-3000:] + r.stderr[-3000:])
    steps = re.findall(r"^\[\d+/\d+\] (Building|Linking)", r.stdout, flags=re.M)
    return time.monotonic() - start, steps.count("Building"), steps.count("Linking")


def measure_rebuild():
    pending = subprocess.run(["ninja", "-C", os.path.join(ROOT, "build-dev"), "-n"], capture_output=True, text=True).stdout
    if "no work to do" not in pending:
        sys.exit("build the tree first: cmake --preset dev && cmake --build --preset dev -j3")
    path = os.path.join(ROOT, EDITOR_HEADER)
    original = open(path, "rb").read()
    load = os.getloadavg()
    try:
        with open(path, "ab") as f:
            f.write(b"// measured rebuild %d\n" % int(time.time()))
        seconds, compiled, linked = build(cache=False)
    finally:
        with open(path, "wb") as f:
            f.write(original)
    build()
    return seconds, compiled, linked, load, os.getloadavg()


def main():
    listing = "--list" in sys.argv
    headers = sources(".h")
    layers = measure_layers()
    windows, control_types = window_classes(headers)
    controls = measure_controls(windows, control_types)
    state = measure_state(windows, controls)
    longf = measure_long()
    print(f"includes against the layer map:       {len(layers)}")
    if listing:
        for l in layers:
            print("  " + l)
    windows = {(h, c) for h, c, _ in controls}
    print(f"public control members, window headers: {len(controls)} (in {len(windows)} classes)")
    if listing:
        for h, c, n in controls:
            print(f"  {h}: {c}::{n}")
    print(f"public state members, window headers:   {len(state)} (in {len({(h, c) for h, c, _ in state})} classes)")
    if listing:
        for h, c, n in state:
            print(f"  {h}: {c}::{n}")
    print(f"functions over {LIMIT} lines:              {len(longf)}")
    for length, f, name in longf if listing else []:
        print(f"  {length:4} {f} {name}")
    by_folder = {}
    for _, f, _ in longf:
        by_folder[f.split("/")[0]] = by_folder.get(f.split("/")[0], 0) + 1
    print("  by folder: " + ", ".join(f"{k} {v}" for k, v in sorted(by_folder.items())))
    if "--rebuild" in sys.argv:
        seconds, compiled, linked, before, after = measure_rebuild()
        print(f"rebuild after a change to {EDITOR_HEADER}: {seconds:.0f} s, {compiled} units compiled, "
              f"{linked} linked (-j3; load {before[0]:.1f} before, {after[0]:.1f} after, on {os.cpu_count()} cores)")


if __name__ == "__main__":
    main()
