#!/usr/bin/env python3
"""Generates the typed accessors of one reader unit from its schema file.

Usage: gen_reader.py SCHEMA OUT_DIR INCLUDE_PATH

Writes OUT_DIR/<unit>.h and OUT_DIR/<unit>.cpp; INCLUDE_PATH is how the .cpp includes the
header. The schema format is described in docs/fiscal-documents.md.
"""
import re
import sys
from dataclasses import dataclass, field

MEMBER_RE = re.compile(
    r"^(?P<attr>@)?(?P<tag>[A-Za-z_][\w.-]*)(?P<rep>\*)?(?::(?P<cls>[A-Za-z_]\w*))?"
    r"(?:=(?P<list>[A-Za-z_]\w*))?(?:%(?P<ns>[A-Za-z_]\w*))?$")
REG_RE = re.compile(r"^\+(?P<tag>[A-Za-z_][\w.-]*):(?P<cls>[A-Za-z_]\w*)(?:%(?P<ns>[A-Za-z_]\w*))?$")


class SchemaError(Exception):
    pass


@dataclass
class Member:
    kind: str            # attribute, text, node, list, textlist
    tag: str
    cls: str = None      # node class or list item class
    list_cls: str = None
    ns: str = None       # alias
    line: int = 0


@dataclass
class Klass:
    name: str
    line: int
    members: list = field(default_factory=list)
    regs: list = field(default_factory=list)         # extra registrations (tag, cls, ns)
    collection: bool = False
    item_tag: str = None
    item_cls: str = None

    @property
    def iface(self):
        return "I" + self.name[1:]


@dataclass
class Unit:
    name: str = None
    namespace: str = None
    document: str = None
    root_tag: str = None
    root_cls: str = None
    root_func: str = None
    versions: list = field(default_factory=list)
    aliases: dict = field(default_factory=dict)
    classes: dict = field(default_factory=dict)
    order: list = field(default_factory=list)
    insert_past_end: str = "refuse"   # "append": Insert past the last child node appends


def past_end(unit):
    """The argument the generated Insert passes: does an index past the end append?"""
    return "true" if unit.insert_past_end == "append" else "false"


def strip_comment(line):
    return re.sub(r"(^|\s)#.*$", "", line).strip()


def parse(path):
    unit = Unit()
    current = None
    with open(path, encoding="utf-8") as f:
        lines = f.readlines()
    for no, raw in enumerate(lines, 1):
        text = strip_comment(raw)
        if not text:
            continue
        words = text.split()
        head = words[0]

        def need(n):
            if len(words) != n:
                raise SchemaError(f"{path}:{no}: '{head}' takes {n - 1} argument(s)")

        if head == "unit":
            need(2)
            unit.name = words[1]
        elif head == "namespace":
            need(2)
            unit.namespace = words[1]
        elif head == "xmlns":
            need(3)
            unit.aliases[words[1]] = words[2]
        elif head == "document":
            need(2)
            unit.document = words[1]
        elif head == "versions":
            unit.versions = words[1:]
        elif head == "insert-past-end":
            need(2)
            if words[1] not in ("refuse", "append"):
                raise SchemaError(f"{path}:{no}: insert-past-end takes 'refuse' or 'append'")
            unit.insert_past_end = words[1]
        elif head == "root":
            need(4)
            unit.root_tag, unit.root_cls, unit.root_func = words[1:]
        elif head in ("class", "collection"):
            name = words[1] if len(words) > 1 else ""
            if not re.match(r"^T\w+$", name):
                raise SchemaError(f"{path}:{no}: class names start with T")
            if name in unit.classes:
                raise SchemaError(f"{path}:{no}: class {name} defined twice")
            current = Klass(name, no)
            if head == "collection":
                if len(words) != 4 or words[2] != "item":
                    raise SchemaError(f"{path}:{no}: collection NAME item TAG[:CLASS]")
                current.collection = True
                tag, _, cls = words[3].partition(":")
                current.item_tag, current.item_cls = tag, cls or None
            elif len(words) != 2:
                raise SchemaError(f"{path}:{no}: class NAME")
            unit.classes[name] = current
            unit.order.append(name)
        else:
            if current is None:
                raise SchemaError(f"{path}:{no}: member outside a class: {head}")
            for tok in words:
                r = REG_RE.match(tok)
                if r:
                    current.regs.append((r["tag"], r["cls"], r["ns"]))
                    continue
                m = MEMBER_RE.match(tok)
                if not m:
                    raise SchemaError(f"{path}:{no}: bad member '{tok}'")
                if m["attr"]:
                    if m["rep"] or m["cls"] or m["list"] or m["ns"]:
                        raise SchemaError(f"{path}:{no}: an attribute is plain text: '{tok}'")
                    kind = "attribute"
                elif m["rep"]:
                    kind = "list" if m["cls"] else "textlist"
                else:
                    if m["list"]:
                        raise SchemaError(f"{path}:{no}: a list class needs '*': '{tok}'")
                    kind = "node" if m["cls"] else "text"
                if current.collection and kind != "attribute":
                    raise SchemaError(f"{path}:{no}: a collection element has attributes only: '{tok}'")
                mem = Member(kind, m["tag"], m["cls"], m["list"], m["ns"], no)
                if kind == "list" and not mem.list_cls:
                    mem.list_cls = mem.cls + "List"
                if kind == "textlist" and not mem.list_cls:
                    mem.list_cls = "TXML" + mem.tag[0].upper() + mem.tag[1:] + "List"
                if any(x.tag == mem.tag for x in current.members):
                    raise SchemaError(f"{path}:{no}: member '{tok}' twice in {current.name}")
                current.members.append(mem)
    check(unit, path)
    return unit


def check(unit, path):
    for what in ("name", "namespace", "document", "root_tag"):
        if not getattr(unit, what):
            raise SchemaError(f"{path}: missing '{what.split('_')[0]}' line")
    if not unit.versions:
        raise SchemaError(f"{path}: missing 'versions' line")
    if unit.root_cls not in unit.classes:
        raise SchemaError(f"{path}: root class {unit.root_cls} is not defined")
    lists = {}
    for k in unit.classes.values():
        refs = [(m.cls, m.line) for m in k.members if m.cls] + [(c, k.line) for _, c, _ in k.regs]
        if k.item_cls:
            refs.append((k.item_cls, k.line))
        for cls, line in refs:
            if cls not in unit.classes:
                raise SchemaError(f"{path}:{line}: class {cls} is not defined")
        for m in k.members + [Member("reg", t, c, None, n, k.line) for t, c, n in k.regs]:
            if m.ns and m.ns not in unit.aliases:
                raise SchemaError(f"{path}:{m.line}: namespace alias '{m.ns}' is not declared")
        for m in k.members:
            if m.kind in ("list", "textlist"):
                if m.list_cls in unit.classes:
                    raise SchemaError(f"{path}:{m.line}: {m.list_cls} is both a list and a class")
                prev = lists.setdefault(m.list_cls, m.cls)
                if prev != m.cls:
                    raise SchemaError(f"{path}:{m.line}: list {m.list_cls} holds two item kinds")
    unit.lists = lists


# ---------------------------------------------------------------------------------------

def tag_hash(tag):
    """32-bit FNV-1a, as fiscal::TagHash."""
    h = 2166136261
    for b in tag.encode():
        h = ((h ^ b) * 16777619) & 0xFFFFFFFF
    return h


def iface(name):
    return "I" + name[1:]


def ns_arg(unit, alias):
    return f"k_ns_{alias}" if alias else "nullptr"


def gen_header(unit):
    o = []
    w = o.append
    w(f"// Generated from the schema of unit {unit.name}; do not edit.")
    w("#pragma once")
    w('#include "fiscal_documents/binding/Binding.h"')
    w("")
    w(f"namespace {unit.name} {{")
    w("")
    w("using fiscal::IXMLDocument;")
    w("using fiscal::IXMLNode;")
    w("using fiscal::IXMLNodeCollection;")
    w("")
    w(f'inline constexpr const char* NamespaceURI = "{unit.namespace}";')
    w("")
    for n in unit.order:
        w(f"class {iface(n)};")
    for l in sorted(unit.lists):
        w(f"class {iface(l)};")
    w("")
    for n in unit.order:
        k = unit.classes[n]
        base = "fiscal::TXMLCollectionNode" if k.collection else "fiscal::TXMLNode"
        w(f"class {k.iface} : public {base} {{")
        w("public:")
        w(f"    using {base}::{base.split('::')[1]};")
        writes = []
        for m in k.members:
            if m.kind in ("attribute", "text"):
                w(f"    virtual std::string Get_{m.tag}() = 0;")
                writes.append(m)
            elif m.kind == "node":
                w(f"    virtual {iface(m.cls)}* Get_{m.tag}() = 0;")
            else:
                w(f"    virtual {iface(m.list_cls)}* Get_{m.tag}() = 0;")
        if k.collection:
            item = f"{iface(k.item_cls)}*" if k.item_cls else "std::string"
            w(f"    virtual {item} Get_{k.item_tag}(int Index) = 0;")
        for m in writes:
            w(f"    virtual void Set_{m.tag}(std::string_view Value) = 0;")
        if k.collection:
            if k.item_cls:
                w(f"    virtual {iface(k.item_cls)}* Add() = 0;")
                w(f"    virtual {iface(k.item_cls)}* Insert(int Index) = 0;")
            else:
                w("    virtual IXMLNode* Add(std::string_view Value) = 0;")
                w("    virtual IXMLNode* Insert(int Index, std::string_view Value) = 0;")
        w("};")
        w("")
    for l, item in sorted(unit.lists.items()):
        w(f"class {iface(l)} : public fiscal::TXMLNodeCollection {{")
        w("public:")
        w("    using fiscal::TXMLNodeCollection::TXMLNodeCollection;")
        if item:
            w(f"    virtual {iface(item)}* Add() = 0;")
            w(f"    virtual {iface(item)}* Insert(int Index) = 0;")
            w(f"    virtual {iface(item)}* Get_Item(int Index) = 0;")
            w(f"    {iface(item)}* Items(int Index) {{ return Get_Item(Index); }}")
        else:
            w("    virtual IXMLNode* Add(std::string_view Value) = 0;")
            w("    virtual IXMLNode* Insert(int Index, std::string_view Value) = 0;")
            w("    virtual std::string Get_Item(int Index) = 0;")
            w("    std::string Items(int Index) { return Get_Item(Index); }")
        w("};")
        w("")
    w(f"// Binds the document's root `{unit.root_tag}` in the layout namespace; a document whose")
    w('// root is another element or in another namespace raises "Interface not supported".')
    w(f"{iface(unit.root_cls)}* {unit.root_func}(fiscal::TXMLDocument& Doc);")
    w("")
    w("// The unit as the version dispatch of the tools sees it.")
    w("const fiscal::ReaderInfo& readerInfo();")
    w("")
    w(f"}} // namespace {unit.name}")
    return "\n".join(o) + "\n"


def gen_source(unit, include):
    o = []
    w = o.append
    w(f"// Generated from the schema of unit {unit.name}; do not edit.")
    w(f'#include "{include}"')
    w("")
    w(f"namespace {unit.name} {{")
    w("")
    for alias, uri in sorted(unit.aliases.items()):
        w(f'constexpr const char* k_ns_{alias} = "{uri}";')
    w("")
    w("template <class T>")
    w("fiscal::TXMLNode* create(fiscal::TXMLDocument& d, pugi::xml_node n, fiscal::TXMLNode* p)")
    w("{")
    w("    return d.make<T>(d, n, p);")
    w("}")
    w("")
    for n in unit.order:
        w(f"class {n};")
    w("")
    # list classes first: element classes hold pointers to them
    for l, item in sorted(unit.lists.items()):
        w(f"class {l} final : public {iface(l)} {{")
        w("public:")
        w(f"    using {iface(l)}::{iface(l)};")
        if item:
            w(f"    {iface(item)}* Add() override;")
            w(f"    {iface(item)}* Insert(int Index) override;")
            w(f"    {iface(item)}* Get_Item(int Index) override;")
        else:
            w("    IXMLNode* Add(std::string_view Value) override { return AddTextItem(-1, Value); }")
            w("    IXMLNode* Insert(int Index, std::string_view Value) override { return AddTextItem(Index, Value, " + past_end(unit) + "); }")
            w("    std::string Get_Item(int Index) override { return itemText(Index); }")
        w("};")
        w("")
    for n in unit.order:
        k = unit.classes[n]
        w(f"class {n} final : public {k.iface} {{")
        w("public:")
        w("    static const fiscal::ClassInfo Info;")
        w(f"    {n}(fiscal::TXMLDocument& d, pugi::xml_node n, fiscal::TXMLNode* p) : {k.iface}(&Info, d, n, p) {{}}")
        fields = []
        for m in k.members:
            ns = ns_arg(unit, m.ns)
            if m.kind == "attribute":
                w(f'    std::string Get_{m.tag}() override {{ return GetAttribute("{m.tag}"); }}')
                w(f'    void Set_{m.tag}(std::string_view Value) override {{ SetAttribute("{m.tag}", Value); }}')
            elif m.kind == "text":
                w(f'    std::string Get_{m.tag}() override {{ return ReadChildText("{m.tag}", {ns}, {tag_hash(m.tag)}u); }}')
                w(f'    void Set_{m.tag}(std::string_view Value) override {{ WriteChildText("{m.tag}", Value, {ns}); }}')
            elif m.kind == "node":
                w(f"    {iface(m.cls)}* Get_{m.tag}() override;")
            else:
                field_name = "F" + m.tag[0].upper() + m.tag[1:]
                cls = "nullptr" if m.kind == "textlist" else f"&{m.cls}::Info"
                w(f"    {iface(m.list_cls)}* Get_{m.tag}() override;")
                fields.append((m.list_cls, field_name))
        if k.collection:
            if k.item_cls:
                w(f"    {iface(k.item_cls)}* Get_{k.item_tag}(int Index) override;")
                w(f"    {iface(k.item_cls)}* Add() override;")
                w(f"    {iface(k.item_cls)}* Insert(int Index) override;")
            else:
                w(f"    std::string Get_{k.item_tag}(int Index) override {{ return itemText(Index); }}")
                w("    IXMLNode* Add(std::string_view Value) override { return AddTextItem(-1, Value); }")
                w("    IXMLNode* Insert(int Index, std::string_view Value) override { return AddTextItem(Index, Value, " + past_end(unit) + "); }")
        if fields:
            w("private:")
            for lc, fn in fields:
                w(f"    {lc}* {fn} = nullptr;")
        w("};")
        w("")
    # out-of-line bodies that need complete classes
    for l, item in sorted(unit.lists.items()):
        if item:
            w(f"{iface(item)}* {l}::Add() {{ return itemAs<{item}>(AddItem(-1)); }}")
            w(f"{iface(item)}* {l}::Insert(int Index) {{ return itemAs<{item}>(AddItem(Index, " + past_end(unit) + ")); }")
            w(f"{iface(item)}* {l}::Get_Item(int Index) {{ return itemAs<{item}>(itemAt(Index)); }}")
    for n in unit.order:
        k = unit.classes[n]
        for m in k.members:
            if m.kind == "node":
                w(f'{iface(m.cls)}* {n}::Get_{m.tag}() '
                  f'{{ return ChildAs<{m.cls}>("{m.tag}", {ns_arg(unit, m.ns)}, {tag_hash(m.tag)}u); }}')
            elif m.kind in ("list", "textlist"):
                field_name = "F" + m.tag[0].upper() + m.tag[1:]
                cls = "nullptr" if m.kind == "textlist" else f"&{m.cls}::Info"
                w(f"{iface(m.list_cls)}* {n}::Get_{m.tag}() "
                  f'{{ return hostedList({field_name}, "{m.tag}", {cls}); }}')
        if k.collection and k.item_cls:
            it = k.item_cls
            w(f"{iface(it)}* {n}::Get_{k.item_tag}(int Index) {{ return itemAs<{it}>(itemAt(Index)); }}")
            w(f"{iface(it)}* {n}::Add() {{ return itemAs<{it}>(AddItem(-1)); }}")
            w(f"{iface(it)}* {n}::Insert(int Index) {{ return itemAs<{it}>(AddItem(Index, " + past_end(unit) + ")); }")
    w("")
    # tables
    for n in unit.order:
        k = unit.classes[n]
        regs = []
        for m in k.members:
            if m.kind in ("node", "list"):
                regs.append((m.tag, m.cls, m.ns))
        regs += list(k.regs)
        if k.collection and k.item_cls:
            regs.append((k.item_tag, k.item_cls, None))
        # a tag registered again under the same namespace replaces the earlier class
        uniq = {}
        for tag, cls, ns in regs:
            uniq[(tag, ns)] = cls
        if uniq:
            w(f"const fiscal::Registration k_regs_{n}[] = {{")
            for (tag, ns), cls in uniq.items():
                w(f'    {{"{tag}", {ns_arg(unit, ns)}, &{cls}::Info}},')
            w("};")
        if k.members:
            w(f"const fiscal::MemberInfo k_members_{n}[] = {{")
            for m in k.members:
                ns = ns_arg(unit, m.ns)
                get = f"static_cast<{n}&>(n).Get_{m.tag}()"
                if m.kind in ("attribute", "text"):
                    kind = "Attribute" if m.kind == "attribute" else "Text"
                    w(f'    {{fiscal::MemberKind::{kind}, "{m.tag}", {ns}, nullptr, '
                      f"[](fiscal::TXMLNode& n) -> std::string {{ return {get}; }}, nullptr, nullptr}},")
                elif m.kind == "node":
                    w(f'    {{fiscal::MemberKind::Node, "{m.tag}", {ns}, &{m.cls}::Info, nullptr, '
                      f"[](fiscal::TXMLNode& n) -> fiscal::TXMLNode* {{ return {get}; }}, nullptr}},")
                else:
                    kind = "List" if m.kind == "list" else "TextList"
                    cls = f"&{m.cls}::Info" if m.cls else "nullptr"
                    w(f'    {{fiscal::MemberKind::{kind}, "{m.tag}", {ns}, {cls}, nullptr, nullptr, '
                      f"[](fiscal::TXMLNode& n) -> fiscal::TXMLNodeCollection* {{ return {get}; }}}},")
            w("};")
        if k.members:
            size = 4
            while size < 2 * len(k.members):
                size *= 2
            table = [0] * size
            for i, m in enumerate(k.members):
                slot = tag_hash(m.tag) & (size - 1)
                while table[slot]:
                    slot = (slot + 1) & (size - 1)
                table[slot] = i + 1
            w(f"const std::uint16_t k_bytag_{n}[] = {{{', '.join(map(str, table))}}};")
        regs_arg = f"k_regs_{n}" if uniq else "{}"
        mem_arg = f"k_members_{n}" if k.members else "{}"
        item_cls = f"&{k.item_cls}::Info" if k.item_cls else "nullptr"
        item_tag = f'"{k.item_tag}"' if k.collection else "nullptr"
        bytag = f"k_bytag_{n}" if k.members else "{}"
        extra = f", {item_tag}, {item_cls}, {bytag}"
        w(f'const fiscal::ClassInfo {n}::Info{{"{n}", {regs_arg}, {mem_arg}, &create<{n}>{extra}}};')
        w("")
    r = unit.root_cls
    w(f"{iface(r)}* {unit.root_func}(fiscal::TXMLDocument& Doc)")
    w("{")
    w(f'    fiscal::TXMLNode* root = Doc.GetDocBinding("{unit.root_tag}", {r}::Info, NamespaceURI);')
    w(f"    if (root->classInfo() != &{r}::Info)")
    w(f'        fiscal::throwRootNotSupported(root, "{unit.root_tag}", NamespaceURI, "{unit.document}");')
    w(f"    return static_cast<{r}*>(root);")
    w("}")
    w("")
    w("const fiscal::ReaderInfo& readerInfo()")
    w("{")
    vers = ", ".join(f'"{v}"' for v in unit.versions)
    w(f"    static const char* const versions[] = {{{vers}}};")
    w(f'    static const fiscal::ReaderInfo info{{"{unit.name}", "{unit.document}", "{unit.root_tag}", NamespaceURI,')
    w(f"        &{r}::Info, versions, [](fiscal::TXMLDocument& d) -> fiscal::TXMLNode* {{ return {unit.root_func}(d); }}}};")
    w("    return info;")
    w("}")
    w("")
    w(f"}} // namespace {unit.name}")
    return "\n".join(o) + "\n"


def write_if_changed(path, text):
    try:
        with open(path, encoding="utf-8") as f:
            if f.read() == text:
                return
    except FileNotFoundError:
        pass
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


def main(argv):
    if len(argv) != 4:
        print(__doc__, file=sys.stderr)
        return 2
    schema, out_dir, include = argv[1:]
    try:
        unit = parse(schema)
    except SchemaError as e:
        print(f"error: {e}", file=sys.stderr)
        return 1
    write_if_changed(f"{out_dir}/{unit.name}.h", gen_header(unit))
    write_if_changed(f"{out_dir}/{unit.name}.cpp", gen_source(unit, include))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
