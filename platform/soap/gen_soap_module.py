#!/usr/bin/env python3
"""Generates one SOAP client module from its schema file.

Usage: gen_soap_module.py SCHEMA OUT_DIR INCLUDE_PATH PARTS

Writes OUT_DIR/<module>.h (enumerations, arrays, type and element classes, the interface
description), OUT_DIR/<module>_reg.cpp (field tables of the enumerations, the interface and
the registration routine) and OUT_DIR/<module>_types<N>.cpp for N in 1..PARTS (the field tables
and destructors of the type classes, split so that a build can compile them side by side).
INCLUDE_PATH is how the .cpp files include the header.

Two profiles share the parser: the transport service's (the default; its rules for member
order, parameters and namespaces are derived, see docs/transport-service.md) and "connector"
(`profile connector`: every registration, interface, style and factory as the schema states
it, see docs/soap.md).
"""
import re
import sys
from dataclasses import dataclass, field

SIMPLE = {
    'string': 'QString', 'int': 'int', 'long': 'qint64', 'double': 'double', 'bool': 'bool',
    'decimal': 'std::unique_ptr<::platform::soap::TXSDecimal>',
    'datetime': 'std::unique_ptr<::platform::soap::TXSDateTime>',
    'variant': 'QVariant',
}
ITEM_XML = {'string': 'string', 'int': 'int', 'variant': 'anyType', 'long': 'long', 'double': 'double',
            'bool': 'boolean'}
# Identifiers a value or member name must not take in C++ (keywords and macros of the
# platform headers); such a name gets a trailing underscore, its wire name stays.
RESERVED = set('''alignas alignof and asm auto bool break case catch char class const constexpr continue
default delete do double else enum explicit export extern false float for friend goto if inline int long
mutable namespace new noexcept not nullptr operator or private protected public register return short
signed sizeof static struct switch template this throw true try typedef typeid typename union unsigned
using virtual void volatile while xor EOF NULL TRUE FALSE DOMAIN IN OUT ERROR DELETE'''.split())


class SchemaError(Exception):
    pass


@dataclass
class Prop:
    name: str
    type: str
    optional: bool
    nillable: bool
    line: int


@dataclass
class Klass:
    name: str
    ns: str
    xml: str
    element: str
    own_order: bool
    line: int
    props: list = field(default_factory=list)


@dataclass
class Enum:
    name: str
    ns: str
    xml: str
    values: list = field(default_factory=list)


@dataclass
class Array:
    name: str
    ns: str
    item: str
    xml: str


@dataclass
class Param:
    name: str
    type: str
    nillable: bool


@dataclass
class Operation:
    name: str
    result: str
    params: list = field(default_factory=list)


@dataclass
class Module:
    name: str = None
    interface: str = None
    guid: str = ''
    enums: dict = field(default_factory=dict)
    arrays: dict = field(default_factory=dict)
    classes: dict = field(default_factory=dict)
    operations: list = field(default_factory=list)
    order: list = field(default_factory=list)
    blocks: list = field(default_factory=lambda: [[]])   # the order cut into registration blocks


def parse(path):
    m = Module()
    cur = None
    in_order = False
    with open(path, encoding='utf-8') as f:
        for n, raw in enumerate(f, 1):
            line = raw.split('#', 1)[0].rstrip()
            if not line.strip():
                continue
            words = line.split()
            indented = raw[0] in ' \t'
            if in_order:
                if words[0] == 'block':
                    if len(words) > 1:
                        raise SchemaError(f'{path}:{n}: "block" stands alone on its line')
                    if m.blocks[-1]:
                        m.blocks.append([])
                    continue
                m.order.extend(words)
                m.blocks[-1].extend(words)
                continue
            if not indented:
                cur = None
                kw = words[0]
                if kw == 'module':
                    m.name = words[1]
                elif kw == 'interface':
                    m.interface = words[1]
                    m.guid = words[2] if len(words) > 2 else ''
                elif kw == 'enum':
                    xml = opt_kw(words[3:], 'xml') or words[1]
                    cur = m.enums[words[1]] = Enum(words[1], words[2], xml)
                elif kw == 'array':
                    xml = opt_kw(words[4:], 'xml') or words[1]
                    m.arrays[words[1]] = Array(words[1], words[2], words[3], xml)
                elif kw == 'class':
                    if len(words) < 5:
                        raise SchemaError(f'{path}:{n}: class needs name, namespace, XML name, element')
                    cur = Klass(words[1], words[2], words[3], words[4], 'own-order' in words[5:], n)
                    if cur.name in m.classes:
                        raise SchemaError(f'{path}:{n}: class {cur.name} declared twice')
                    m.classes[cur.name] = cur
                elif kw == 'operation':
                    cur = Operation(words[1], words[2])
                    m.operations.append(cur)
                elif kw == 'order':
                    in_order = True
                    m.order.extend(words[1:])
                    m.blocks[-1].extend(words[1:])
                else:
                    raise SchemaError(f'{path}:{n}: unknown line "{kw}"')
                continue
            if isinstance(cur, Enum):
                cur.values.extend(words)
            elif isinstance(cur, Klass):
                flags = set(words[2:])
                if flags - {'opt', 'nil'}:
                    raise SchemaError(f'{path}:{n}: unknown flag in "{line.strip()}"')
                cur.props.append(Prop(words[0], words[1], 'opt' in flags, 'nil' in flags, n))
            elif isinstance(cur, Operation):
                cur.params.append(Param(words[0], words[1], 'nil' in words[2:]))
            else:
                raise SchemaError(f'{path}:{n}: indented line outside a declaration')
    check(m, path)
    return m


def opt_kw(words, key):
    for w in words:
        if w.startswith(key + '='):
            return w[len(key) + 1:]
    return None


def order_key(name):
    # by character code: capitals before small letters, digits and "_" where ASCII puts them
    return name.encode('utf-8')


def check(m, path):
    elements = {}
    for c in m.classes.values():
        if not c.own_order:
            c.props.sort(key=lambda p: order_key(p.name))
        for p in c.props:
            kind(m, p.type, f'{path}:{p.line}')
        if c.element in elements or c.element in m.classes:
            raise SchemaError(f'{path}:{c.line}: element class {c.element} taken')
        elements[c.element] = c
    for a in m.arrays.values():
        if a.item not in SIMPLE and a.item not in m.classes and a.item not in m.enums and a.item != 'byte':
            raise SchemaError(f'{path}: array {a.name}: unknown item type {a.item}')
    items = {}
    for a in m.arrays.values():
        if a.item in items:
            raise SchemaError(f'{path}: arrays {items[a.item]} and {a.name} share the item type {a.item}')
        items[a.item] = a.name
    m.elements = elements
    for o in m.operations:
        kind(m, o.result, path)
        for p in o.params:
            kind(m, p.type, path)
    # the registration order: every class, element, array and enumeration once; a type
    # class before its element class
    seen = set()
    for t in m.order:
        if t in seen:
            raise SchemaError(f'{path}: {t} registered twice')
        if t in m.elements and m.elements[t].name not in seen:
            raise SchemaError(f'{path}: element class {t} registered before its type class')
        if t not in m.classes and t not in m.elements and t not in m.arrays and t not in m.enums:
            raise SchemaError(f'{path}: unknown name {t} in the registration order')
        seen.add(t)
    missing = (set(m.classes) | set(m.elements) | set(m.arrays) | set(m.enums)) - seen
    if missing:
        raise SchemaError(f'{path}: not registered: {" ".join(sorted(missing))}')


def kind(m, t, where):
    if t in SIMPLE:
        return 'simple'
    if t in m.classes:
        return 'object'
    if t in m.enums:
        return 'enum'
    if t in m.arrays:
        return 'bytes' if m.arrays[t].item == 'byte' else 'array'
    raise SchemaError(f'{where}: unknown type {t}')


def ident(name):
    s = (name.replace('ç', 'c').replace('Ç', 'C').replace('ã', 'a').replace('á', 'a').replace('é', 'e')
         .replace('í', 'i').replace('ó', 'o').replace('ú', 'u').replace('õ', 'o').replace('ê', 'e')
         .replace('â', 'a').replace('ô', 'o'))
    s = re.sub(r'\W', '_', s)
    return s + '_' if s in RESERVED else s


def member(c, p):
    n = ident(p.name)
    return n + '_' if n == c.name else n


def cpp_type(m, t):
    if t in SIMPLE:
        return SIMPLE[t]
    if t in m.classes:
        return f'std::unique_ptr<::{m.name}::{t}>'
    if t in m.enums or t in m.arrays:
        if t in m.arrays and m.arrays[t].item == 'byte':
            return '::platform::soap::StreamBody'
        return f'::{m.name}::{t}'
    raise SchemaError(t)


def holds(m, p):
    """'objects' for an array of objects, 'object' for an object, date-time or decimal"""
    if p.type in ('decimal', 'datetime') or p.type in m.classes:
        return 'object'
    if p.type in m.arrays and m.arrays[p.type].item in m.classes:
        return 'objects'
    return None


def item_xml(m, a):
    if a.item in m.classes:
        return m.classes[a.item].xml
    if a.item in m.enums:
        return m.enums[a.item].xml
    return ITEM_XML[a.item]


def ns_expr(ns):
    if ns == '@arrays':
        return 'KORVA_TS_ARRAYS'
    if ns == '@message':
        return 'KORVA_TS_MESSAGE'
    return f'KORVA_TS_CONTRACT "{ns}"'


def q(s):
    return '"' + s.replace('\\', '\\\\').replace('"', '\\"') + '"'


def header_opening(w, m, comments, includes):
    """the header's first lines, up to the module's name inside its namespace"""
    w('// Generated from its schema file at build time; do not edit.')
    for c in comments:
        w(f'// {c}' if c else '//')
    w('#pragma once')
    for i in includes:
        w(f'#include "{i}"')
    w('')
    w('#include <QString>')
    w('#include <QVariant>')
    w('')
    w('#include <memory>')
    w('#include <vector>')
    w('')
    w(f'namespace {m.name} {{')
    w('')
    w(f'inline constexpr const char* Modulo = "{m.name}";')


def header(m, inc):
    o = []
    w = o.append
    header_opening(w, m, [f'Module {m.name}: the client side of the {m.interface} endpoint of the transport service.'],
                   ['platform/soap/Registry.h', 'platform/soap/Types.h'])
    w('')
    for e in m.enums.values():
        w(f'enum class {e.name} : int {{ ' + ', '.join(ident(v) for v in e.values) + ' };')
    w('')
    for c in m.classes.values():
        w(f'class {c.name};')
        w(f'class {c.element};')
    w('')
    for a in m.arrays.values():
        if a.item == 'byte':
            continue
        it = f'std::unique_ptr<{a.item}>' if a.item in m.classes else (a.item if a.item in m.enums else SIMPLE[a.item])
        w(f'using {a.name} = std::vector<{it}>;')
    w('')
    for c in m.classes.values():
        w(f'class {c.name} : public ::platform::soap::TRemotable {{')
        w('public:')
        if any(holds(m, p) for p in c.props):
            w(f'    ~{c.name}() override;')
        for p in c.props:
            t = cpp_type(m, p.type)
            if p.optional:
                t = f'::platform::soap::Opt<{t}>'
            w(f'    {t} {member(c, p)}{{}};')
        w(f'    KORVA_SOAP_CLASS({c.name})')
        w('};')
        w(f'class {c.element} : public {c.name} {{')
        w(f'    KORVA_SOAP_CLASS({c.element})')
        w('};')
    w('')
    w(f'// The operations of {m.interface} with their parameters, in declaration order. A call:')
    w(f'//   platform::soap::call<std::unique_ptr<Result>>(rio, {m.interface}_Info(), "Operation", args...)')
    w(f'const ::platform::soap::InterfaceInfo& {m.interface}_Info();')
    w('')
    w('// Makes the registrations of the interface and of every type due: the module\'s registry')
    w('// makes them the first time it is asked for (platform::soap::registry). A second run only')
    w('// counts down. Finalization counts back up; nothing is unregistered.')
    w('void Initialization();')
    w('void Finalization();')
    w('int InitializationCount();')
    w('')
    w(f'}} // namespace {m.name}')
    w('')
    for e in m.enums.values():
        w(f'KORVA_SOAP_DECLARE_ENUM({m.name}::{e.name})')
    return '\n'.join(o) + '\n'


def types_opening(w, m, inc):
    w('// Generated from its schema file at build time; do not edit.')
    w(f'#include "{inc}"')
    w('')
    w('using ::platform::soap::field;')
    w('using ::platform::soap::IsNillable;')
    w('using ::platform::soap::TRemotable;')
    w('')
    w(f'namespace {m.name} {{')
    w('')


def types_cpp(m, inc, classes):
    o = []
    w = o.append
    types_opening(w, m, inc)
    for c in classes:
        fields = []
        for p in c.props:
            fl = ', IsNillable' if p.nillable else ''
            fields.append(f'    field<&{c.name}::{member(c, p)}>({q(p.name)}{fl})')
        w(f'KORVA_SOAP_FIELDS({c.name}, TRemotable' + (',\n' + ',\n'.join(fields) if fields else '') + ')')
        w(f'KORVA_SOAP_FIELDS({c.element}, {c.name})')
        held = [(p, holds(m, p)) for p in c.props if holds(m, p)]
        if held:
            w('')
            w('// Arrays of objects first, each item taken from its slot and released in index order,')
            w('// then the objects, both in declaration order; the base runs last.')
            w(f'{c.name}::~{c.name}()')
            w('{')
            for p, h in held:
                if h != 'objects':
                    continue
                v = f'{member(c, p)}.value()' if p.optional else member(c, p)
                w(f'    for (auto& slot : {v}) {{')
                w('        auto item = std::move(slot);')
                w('        item.reset();')
                w('    }')
                w(f'    {v}.clear();')
            for p, h in held:
                if h != 'object':
                    continue
                v = f'{member(c, p)}.value()' if p.optional else member(c, p)
                w(f'    {{ auto held = std::move({v}); held.reset(); }}')
            w('}')
        w('')
    w(f'}} // namespace {m.name}')
    return '\n'.join(o) + '\n'


def module_tail(w, m):
    """Finalization, the counter's reading and the end of the module's namespace"""
    w('void Finalization()')
    w('{')
    w('    counter.finalize();')
    w('}')
    w('')
    w('int InitializationCount()')
    w('{')
    w('    return counter.count();')
    w('}')
    w('')
    w(f'}} // namespace {m.name}')


def reg_cpp(m, inc):
    o = []
    w = o.append
    w('// Generated from its schema file at build time; do not edit.')
    w(f'#include "{inc}"')
    w('#include "transport_service/Namespaces.h"')
    w('')
    w('using namespace ::platform::soap;')
    w('')
    for e in m.enums.values():
        vals = ', '.join(f'{{int({m.name}::{e.name}::{ident(v)}), {q(v)}}}' for v in e.values)
        w(f'KORVA_SOAP_ENUM({m.name}::{e.name}, {vals})')
    w('')
    w(f'namespace {m.name} {{')
    w('')
    w(f'const InterfaceInfo& {m.interface}_Info()')
    w('{')
    w(f'    static const InterfaceInfo info{{"{m.interface}", Modulo, {{')
    for op in m.operations:
        ps = ', '.join(f'param<{cpp_type(m, p.type)}>({q(p.name)})' for p in op.params)
        w(f'        {{{q(op.name)}, {{{ps}}}, result<{cpp_type(m, op.result)}>()}},')
    w('    }};')
    w('    return info;')
    w('}')
    w('')
    w('namespace {')
    w('')
    w('ModuleCounter counter;')
    w('')
    w('struct ParamRecord {')
    w('    const char* operation;')
    w('    const char* param;')
    w('    const char* attributes;   // namespace and item name, as the runtime\'s attribute text')
    w('    int flags;')
    w('};')
    w('')
    # parameter registrations by the rule of the service's parameters
    w('// Per operation, in declaration order: the parameters that need a registration, then the')
    w('// return element. Integer parameters never have one; a Boolean, date-time or decimal one')
    w('// only where the service declares it nillable.')
    w('const ParamRecord params[] = {')
    for op in m.operations:
        for p in op.params:
            k = kind(m, p.type, '')
            attrs, flags = None, None
            if p.type == 'int' or p.type == 'long':
                continue
            if p.type in ('bool', 'decimal', 'datetime', 'double'):
                if not p.nillable:
                    continue
                attrs, flags = '""', 'IsNillable'
            elif p.type == 'string':
                attrs, flags = '""', 'IsNillable'
            elif k == 'object':
                attrs, flags = f'"[Namespace=\\"" {ns_expr(m.classes[p.type].ns)} "\\"]"', 'IsNillable'
            elif k == 'array':
                a = m.arrays[p.type]
                attrs = f'"[Namespace=\\"" {ns_expr(a.ns)} "\\", ArrayItemName=\\"{item_xml(m, a)}\\"]"'
                flags = 'IsNillable'
            elif k == 'enum':
                attrs, flags = f'"[Namespace=\\"" {ns_expr(m.enums[p.type].ns)} "\\"]"', '0'
            elif k == 'bytes':
                attrs, flags = f'"[Namespace=\\"" {ns_expr(m.arrays[p.type].ns)} "\\"]"', '0'
            w(f'    {{{q(op.name)}, {q(p.name)}, {attrs}, {flags}}},')
        w(f'    {{{q(op.name)}, {q(op.name + "Result")}, "[Namespace=\\"" {ns_expr("VOZ.WebService")} "\\"]", IsNillable}},')
    w('};')
    w('')
    w('void registerInterface(Registry& r)')
    w('{')
    w(f'    const InterfaceInfo& info = {m.interface}_Info();')
    w('    r.RegisterInterface(info, QStringLiteral(KORVA_TS_DEFAULT), "utf-8", QString(), QString());')
    w(f'    r.RegisterDefaultSOAPAction(info, QStringLiteral(KORVA_TS_DEFAULT "{m.interface}/%operationName%"));')
    w('    r.RegisterInvokeOptions(info, ioDocument);')
    w('    const ParamRecord* p = params;')
    w('    const ParamRecord* const end = params + std::size(params);')
    w('    for (const OperationDecl& op : info.operations) {')
    w('        const QString result = QString::fromLatin1(op.name) + QStringLiteral("Result");')
    w('        r.RegisterMethodInfo(info, op.name, QString(), QStringLiteral("[ReturnName=\\"") + result + QStringLiteral("\\"]"),')
    w('                             IsOptional | IsNillable);')
    w('        for (; p != end && std::string_view(p->operation) == op.name; ++p)')
    w('            r.RegisterParamInfo(info, op.name, p->param, QString(), QString::fromUtf8(p->attributes), p->flags);')
    w('    }')
    w('}')
    w('')
    w('struct TypeRecord {')
    w('    const ClassInfo& (*cls)();      // a class (with `property`: one of its array properties), or')
    w('    const ValueType& (*type)();     // an array type or an enumeration')
    w('    const char* ns;')
    w('    const char* name;')
    w('    const char* externalName;       // nullptr: none; for a property, its item-name attribute')
    w('    const char* property = nullptr;')
    w('};')
    w('')
    w('// The type registrations in the service\'s order, block after block; a type class brings')
    w('// its item names right after it.')
    for b, block in enumerate(m.blocks, 1):
        w(f'const TypeRecord types{b}[] = {{')
        for t in block:
            if t in m.classes:
                c = m.classes[t]
                w(f'    {{&{c.name}::staticClassInfo, nullptr, {ns_expr(c.ns)}, "{c.name}", "{c.xml}"}},')
                for p in c.props:
                    if p.type in m.arrays and m.arrays[p.type].item != 'byte':
                        w(f'    {{&{c.name}::staticClassInfo, nullptr, nullptr, nullptr, '
                          f'"[ArrayItemName=\\"{item_xml(m, m.arrays[p.type])}\\"]", "{p.name}"}},')
            elif t in m.elements:
                c = m.elements[t]
                # a numbered element class (its name is not its XML name) carries the XML name
                ext = f'"{c.xml}"' if t != c.xml else 'nullptr'
                w(f'    {{&{t}::staticClassInfo, nullptr, {ns_expr(c.ns)}, "{t}", {ext}}},')
            else:
                d = m.arrays.get(t) or m.enums.get(t)
                ext = f'"{d.xml}"' if d.xml != t else 'nullptr'
                w(f'    {{nullptr, &typeOf<{cpp_type(m, t)}>, {ns_expr(d.ns)}, "{t}", {ext}}},')
        w('};')
        w('')
    w('template <size_t N>')
    w('void registerBlock(Registry& r, const TypeRecord (&types)[N])')
    w('{')
    w('    auto text = [](const char* s) { return s ? QString::fromLatin1(s) : QString(); };')
    w('    for (const TypeRecord& t : types) {')
    w('        if (t.property)')
    w('            r.RegisterExternalPropName(t.cls(), text(t.property), text(t.externalName));')
    w('        else if (t.cls)')
    w('            r.RegisterXSClass(t.cls(), text(t.ns), text(t.name), text(t.externalName), false, MultiRefOption::ocDefault);')
    w('        else')
    w('            r.RegisterXSInfo(t.type(), text(t.ns), text(t.name), text(t.externalName));')
    w('    }')
    w('}')
    w('')
    w('void registerTypes(Registry& r)')
    w('{')
    for b in range(1, len(m.blocks) + 1):
        w(f'    registerBlock(r, types{b});')
    w('}')
    w('')
    w('} // namespace')
    w('')
    w('void Initialization()')
    w('{')
    w('    if (!counter.initialize())')
    w('        return;')
    w('    Registry& r = registry(QString::fromLatin1(Modulo));')
    w('    registerInterface(r);')
    w('    registerTypes(r);')
    w('}')
    w('')
    module_tail(w, m)
    return '\n'.join(o) + '\n'



# ---------------------------------------------------------------------------------------------
# The connector profile: every registration as the schema states it.
#
#   ## text                          a comment for the header (before `module`: its opening)
#   module <Name>
#   profile connector
#   const <Name> <text>              a named text of the header (inline constexpr const char*)
#   uses <name>...                   platform::soap names the module's callers use unqualified
#   alias <Name> <type>              a type alias in the module's namespace
#   hook address <header> <function> the function a factory's `setting=` asks for the address
#   class <Name> <ns> [xml=<X>] [base=<Class>]
#     <member> <type> [opt] [nil]    table order is member order
#   array <Name> <ns> <item> [xml=<X>] [item=<name>]   an item that is an array: derived type
#   interface <Name> <ns> rpc|document <encoding>|- [action=<text>] [abstract]
#     (the operations below belong to it; `include <file>` reads operations from another file)
#   operation <Name> <result>|void [return=<name>] [unqualified]
#     <param> <type> [secret] [inout|out] [unqualified]
#   factory <Name> <Interface> <service> <port> (setting=<S> soap=<Const> wsdl=<Const> |
#                                                address=<Const> wsdl-suffix=<text>)
#   order                            the type registrations: Class, Array, Class.prop (the item
#     ...                            name of an array property), Array.items (of the array type)
# A namespace, action or address token that names a `const` stands for its text.

CONNECTOR_SIMPLE = dict(SIMPLE, short='qint16', byte='quint8', xml='::platform::soap::XmlText')


@dataclass
class CClass:
    name: str
    ns: str
    xml: str
    base: str
    line: int
    doc: list
    props: list = field(default_factory=list)


@dataclass
class CProp:
    name: str
    type: str
    optional: bool
    nillable: bool
    doc: str


@dataclass
class CArray:
    name: str
    ns: str
    item: str
    xml: str
    item_name: str
    doc: list


@dataclass
class CParam:
    name: str
    type: str
    secret: bool
    direction: str
    unqualified: bool


@dataclass
class COperation:
    name: str
    result: str
    return_name: str
    unqualified: bool
    doc: list
    params: list = field(default_factory=list)


@dataclass
class CInterface:
    name: str
    ns: str
    style: str
    encoding: str
    action: str          # None: no SOAP action registered
    abstract: bool
    doc: list
    operations: list = field(default_factory=list)


@dataclass
class CFactory:
    name: str
    interface: str
    service: str
    port: str
    opts: dict
    doc: list


@dataclass
class CModule:
    name: str = None
    opening: list = field(default_factory=list)
    consts: list = field(default_factory=list)     # (name, text, doc)
    uses: list = field(default_factory=list)
    aliases: list = field(default_factory=list)    # (name, type)
    hooks: dict = field(default_factory=dict)
    classes: dict = field(default_factory=dict)
    arrays: dict = field(default_factory=dict)
    enums: dict = field(default_factory=dict)
    interfaces: list = field(default_factory=list)
    factories: list = field(default_factory=list)
    order: list = field(default_factory=list)


def is_connector(path):
    with open(path, encoding='utf-8') as f:
        return any(l.split() == ['profile', 'connector'] for l in f)


def split_doc(raw):
    """(the line without its comments, the text of a trailing `##` comment or None); a comment
    starts with a "#" at the start of the line or after a space (SOAP actions hold "#")"""
    doc = None
    found = re.search(r'(^|\s)##', raw)
    if found:
        raw, doc = raw[:found.start()], raw[found.end():].strip()
    return re.split(r'(?:^|\s)#', raw, 1)[0].rstrip(), doc


def kwargs_of(words):
    opts, rest = {}, []
    for w in words:
        if '=' in w:
            k, v = w.split('=', 1)
            opts[k] = v
        else:
            rest.append(w)
    return opts, rest


def parse_connector(path, m=None, into=None):
    top = m is None
    if top:
        m = CModule()
    cur = into
    pending = []
    in_order = False
    with open(path, encoding='utf-8') as f:
        for n, raw in enumerate(f, 1):
            where = f'{path}:{n}'
            if raw.strip().startswith('##'):
                pending.append(raw.strip()[2:].strip())
                continue
            line, tail = split_doc(raw)
            if not line.strip():
                if pending and m.name is None:
                    m.opening.extend(pending)
                    pending = []
                continue
            words = line.split()
            indented = raw[0] in ' \t'
            if in_order:
                m.order.extend(words)
                continue
            doc, pending = pending, []
            if not indented:
                kw, args = words[0], words[1:]
                opts, args = kwargs_of(args)
                if kw not in ('operation', 'include'):
                    cur = None
                if kw == 'module':
                    m.opening.extend(doc)
                    m.name = args[0]
                elif kw == 'profile':
                    pass
                elif kw == 'const':
                    m.consts.append((args[0], line.split(None, 2)[2].strip(), doc, tail))
                elif kw == 'uses':
                    m.uses.extend(args)
                elif kw == 'alias':
                    m.aliases.append((args[0], args[1]))
                elif kw == 'hook':
                    m.hooks[args[0]] = (args[1], args[2])
                elif kw == 'class':
                    if args[0] in m.classes:
                        raise SchemaError(f'{where}: class {args[0]} declared twice')
                    cur = m.classes[args[0]] = CClass(args[0], args[1], opts.get('xml', args[0]),
                                                      opts.get('base'), n, doc)
                elif kw == 'array':
                    m.arrays[args[0]] = CArray(args[0], args[1], args[2], opts.get('xml', args[0]),
                                               opts.get('item'), doc)
                elif kw == 'interface':
                    if args[2] not in ('rpc', 'document'):
                        raise SchemaError(f'{where}: style is rpc or document')
                    cur = CInterface(args[0], args[1], args[2], '' if args[3] == '-' else args[3],
                                     opts.get('action'), 'abstract' in args[4:], doc)
                    m.interfaces.append(cur)
                elif kw == 'operation':
                    itf = cur if isinstance(cur, CInterface) else getattr(cur, 'interface', None)
                    if itf is None:
                        raise SchemaError(f'{where}: operation outside an interface')
                    op = COperation(args[0], args[1], opts.get('return'), 'unqualified' in args[2:], doc)
                    op.interface = itf
                    itf.operations.append(op)
                    cur = op
                elif kw == 'include':
                    itf = cur if isinstance(cur, CInterface) else getattr(cur, 'interface', None)
                    if itf is None:
                        raise SchemaError(f'{where}: include outside an interface')
                    import os
                    parse_connector(os.path.join(os.path.dirname(path), args[0]), m, itf)
                    cur = itf
                elif kw == 'factory':
                    m.factories.append(CFactory(args[0], args[1], args[2], args[3], opts, doc))
                elif kw == 'order':
                    in_order = True
                    m.order.extend(args)
                else:
                    raise SchemaError(f'{where}: unknown line "{kw}"')
                continue
            if isinstance(cur, CClass):
                flags = set(words[2:])
                if flags - {'opt', 'nil'}:
                    raise SchemaError(f'{where}: unknown flag in "{line.strip()}"')
                cur.props.append(CProp(words[0], words[1], 'opt' in flags, 'nil' in flags, tail))
            elif isinstance(cur, COperation):
                flags = set(words[2:])
                if flags - {'secret', 'inout', 'out', 'unqualified'}:
                    raise SchemaError(f'{where}: unknown flag in "{line.strip()}"')
                d = 'InOut' if 'inout' in flags else 'Out' if 'out' in flags else 'In'
                cur.params.append(CParam(words[0], words[1], 'secret' in flags, d, 'unqualified' in flags))
            else:
                raise SchemaError(f'{where}: indented line outside a declaration')
    if top:
        check_connector(m, path)
    return m


def ckind(m, t, where):
    if t in CONNECTOR_SIMPLE:
        return 'simple'
    if t in m.classes:
        return 'object'
    if t in m.arrays:
        return 'array'
    raise SchemaError(f'{where}: unknown type {t}')


def check_connector(m, path):
    if not m.name:
        raise SchemaError(f'{path}: no module line')
    consts = {c[0] for c in m.consts}
    m.const_names = consts
    seen_classes = set()
    for c in m.classes.values():
        if c.base and c.base not in seen_classes:
            raise SchemaError(f'{path}:{c.line}: class {c.name} derives from {c.base}, not declared before it')
        if c.base and c.props:
            raise SchemaError(f'{path}:{c.line}: class {c.name} derives from {c.base} and adds members')
        seen_classes.add(c.name)
        for p in c.props:
            ckind(m, p.type, f'{path}:{c.line}')
    for a in m.arrays.values():
        if a.item not in CONNECTOR_SIMPLE and a.item not in m.classes and a.item not in m.arrays:
            raise SchemaError(f'{path}: array {a.name}: unknown item type {a.item}')
    for i in m.interfaces:
        for o in i.operations:
            if o.result != 'void':
                ckind(m, o.result, f'{path}: {o.name}')
            for p in o.params:
                ckind(m, p.type, f'{path}: {o.name}')
    names = {i.name for i in m.interfaces}
    for f in m.factories:
        if f.interface not in names:
            raise SchemaError(f'{path}: factory {f.name}: unknown interface {f.interface}')
        if 'setting' in f.opts and 'address' not in m.hooks:
            raise SchemaError(f'{path}: factory {f.name} reads a setting but no address hook is declared')
    seen = set()
    for t in m.order:
        if t in seen:
            raise SchemaError(f'{path}: {t} registered twice')
        seen.add(t)
        if '.' in t:
            owner, prop = t.split('.', 1)
            if owner in m.arrays and prop == 'items':
                continue
            c = m.classes.get(owner)
            if not c or not any(p.name == prop and p.type in m.arrays for p in c.props):
                raise SchemaError(f'{path}: {t} is no array property')
        elif t not in m.classes and t not in m.arrays:
            raise SchemaError(f'{path}: unknown name {t} in the registration order')


def c_type(m, t):
    if t in CONNECTOR_SIMPLE:
        return CONNECTOR_SIMPLE[t]
    if t in m.classes:
        return f'std::unique_ptr<::{m.name}::{t}>'
    if t in m.arrays:
        return f'::{m.name}::{t}'
    raise SchemaError(t)


def c_in_type(m, p):
    t = c_type(m, p.type)
    if p.direction != 'In':
        return f'{t}&'
    if p.type in ('int', 'long', 'double', 'bool', 'short', 'byte'):
        return t
    return f'const {t}&'


def c_text(m, token):
    """a C++ QString expression for a token that is a const's name or a literal text"""
    if token in m.const_names:
        return f'QString::fromUtf8({token})'
    return f'QStringLiteral({q(token)})'


def c_item_name(m, a):
    if a.item_name:
        return a.item_name
    if a.item in m.classes:
        return m.classes[a.item].xml
    return ITEM_XML.get(a.item, a.item)


def c_doc(w, lines, indent=''):
    for d in lines:
        w(f'{indent}// {d}' if d else f'{indent}//')


def c_signature(m, op):
    res = 'void' if op.result == 'void' else c_type(m, op.result)
    ps = ', '.join(f'{c_in_type(m, p)} {ident(p.name)}' for p in op.params)
    return res, ps


def connector_header(m, inc):
    o = []
    w = o.append
    header_opening(w, m, m.opening, ['platform/soap/Registry.h']
                   + (['platform/soap/RemoteInterface.h'] if m.factories else []) + ['platform/soap/Types.h'])
    for name, text, doc, tail in m.consts:
        c_doc(w, doc)
        w(f'inline constexpr const char* {name} = {q(text)};' + (f'   // {tail}' if tail else ''))
    for u in m.uses:
        w(f'using ::platform::soap::{u};')
    for name, t in m.aliases:
        w(f'using {name} = {c_type(m, t)};')
    w('')
    for c in m.classes.values():
        w(f'class {c.name};')
    w('')
    for a in m.arrays.values():
        if a.item in m.arrays:
            continue
        c_doc(w, a.doc)
        it = f'std::unique_ptr<{a.item}>' if a.item in m.classes else CONNECTOR_SIMPLE[a.item]
        w(f'using {a.name} = std::vector<{it}>;')
    w('')
    for c in m.classes.values():
        c_doc(w, c.doc)
        w(f'class {c.name} : public {c.base or "::platform::soap::TRemotable"} {{')
        w('public:')
        if any(p.type in m.classes or p.type in m.arrays or p.type in ('decimal', 'datetime') for p in c.props):
            w(f'    ~{c.name}() override;')
        for p in c.props:
            t = c_type(m, p.type)
            if p.optional:
                t = f'::platform::soap::Opt<{t}>'
            w(f'    {t} {member(c, p)}{{}};' + (f'   // {p.doc}' if p.doc else ''))
        w(f'    KORVA_SOAP_CLASS({c.name})')
        w('};')
        w('')
    for a in m.arrays.values():
        if a.item in m.arrays:
            c_doc(w, a.doc)
            w(f'struct {a.name} : {a.item} {{}};')
    w('')
    for i in m.interfaces:
        if i.abstract:
            c_doc(w, i.doc)
            w(f'class {i.name} {{')
            w('public:')
            w(f'    virtual ~{i.name}() = default;')
            for op in i.operations:
                c_doc(w, op.doc, '    ')
                res, ps = c_signature(m, op)
                w(f'    virtual {res} {op.name}({ps}) = 0;')
            w('};')
            w('')
        elif i.doc:
            c_doc(w, i.doc)
        w(f'const ::platform::soap::InterfaceInfo& {i.name}_Info();')
        w('')
    for f in m.factories:
        c_doc(w, f.doc)
        w(f'std::shared_ptr<{f.interface}> {f.name}(bool UseWSDL = false, const QString& Addr = {{}},')
        w(f'    std::shared_ptr<::platform::soap::RemoteInterface> HTTPRIO = {{}});')
        w('')
    w('// Registers the interfaces and types with the module\'s registry; a second run only counts')
    w('// down. Finalization counts back up; nothing is unregistered.')
    w('void Initialization();')
    w('void Finalization();')
    w('int InitializationCount();')
    w('')
    w(f'}} // namespace {m.name}')
    return '\n'.join(o) + '\n'


def connector_types_cpp(m, inc):
    o = []
    w = o.append
    types_opening(w, m, inc)
    for c in m.classes.values():
        fields = []
        for p in c.props:
            fl = ', IsNillable' if p.nillable else ''
            wire = '::platform::soap::AnyContent' if p.type == 'xml' else q(p.name)
            fields.append(f'    field<&{c.name}::{member(c, p)}>({wire}{fl})')
        w(f'KORVA_SOAP_FIELDS({c.name}, {c.base or "TRemotable"}' + (',\n' + ',\n'.join(fields) if fields else '') + ')')
        if any(p.type in m.classes or p.type in m.arrays or p.type in ('decimal', 'datetime') for p in c.props):
            w(f'{c.name}::~{c.name}() = default;')
        w('')
    w(f'}} // namespace {m.name}')
    return '\n'.join(o) + '\n'


def connector_reg_cpp(m, inc):
    o = []
    w = o.append
    w('// Generated from its schema file at build time; do not edit.')
    w(f'#include "{inc}"')
    if any('setting' in f.opts for f in m.factories):
        w(f'#include "{m.hooks["address"][0]}"')
    w('')
    w('using namespace ::platform::soap;')
    w('')
    w(f'namespace {m.name} {{')
    w('')
    for i in m.interfaces:
        w(f'const InterfaceInfo& {i.name}_Info()')
        w('{')
        w(f'    static const InterfaceInfo info{{"{i.name}", Modulo, {{')
        for op in i.operations:
            ps = []
            for p in op.params:
                t = c_type(m, p.type)
                if p.secret:
                    ps.append(f'secretParam<{t}>({q(p.name)})')
                elif p.direction != 'In':
                    ps.append(f'param<{t}>({q(p.name)}, Direction::{p.direction})')
                else:
                    ps.append(f'param<{t}>({q(p.name)})')
            res = 'nullptr' if op.result == 'void' else f'result<{c_type(m, op.result)}>()'
            w(f'        {{{q(op.name)}, {{{", ".join(ps)}}}, {res}}},')
        w('    }};')
        w('    return info;')
        w('}')
        w('')
    w('namespace {')
    w('')
    w('ModuleCounter counter;')
    w('')
    proxied = {f.interface for f in m.factories}
    for i in m.interfaces:
        if i.name not in proxied:
            continue
        if not i.abstract:
            raise SchemaError(f'factory of {i.name}: the interface is not abstract')
        w(f'class {i.name}Proxy final : public {i.name} {{')
        w('public:')
        w(f'    explicit {i.name}Proxy(std::shared_ptr<RemoteInterface> rio) : m_rio(std::move(rio)) {{}}')
        for op in i.operations:
            res, ps = c_signature(m, op)
            args = ''.join(f', {ident(p.name)}' for p in op.params)
            w(f'    {res} {op.name}({ps}) override')
            w('    {')
            ret = '' if res == 'void' else 'return '
            w(f'        {ret}call<{res}>(*m_rio, {i.name}_Info(), {q(op.name)}{args});')
            w('    }')
        w('')
        w('private:')
        w('    std::shared_ptr<RemoteInterface> m_rio;')
        w('};')
        w('')
    w('} // namespace')
    w('')
    for f in m.factories:
        w(f'std::shared_ptr<{f.interface}> {f.name}(bool UseWSDL, const QString& Addr, std::shared_ptr<RemoteInterface> HTTPRIO)')
        w('{')
        w(f'    if (!registry(QString::fromUtf8(Modulo)).interfaceOf({f.interface}_Info()))')
        w('        Initialization();')
        w('    QString endereco = Addr;')
        w('    if (endereco.isEmpty())')
        if 'setting' in f.opts:
            fn = m.hooks['address'][1]
            w(f'        endereco = {fn}({c_text(m, f.opts["setting"])},')
            w(f'                   UseWSDL ? {c_text(m, f.opts["wsdl"])} : {c_text(m, f.opts["soap"])});')
        else:
            w(f'        endereco = {c_text(m, f.opts["address"])}')
            w(f'                   + (UseWSDL ? {c_text(m, f.opts["wsdl-suffix"])} : QString());')
        w('    std::shared_ptr<RemoteInterface> rio = HTTPRIO ? std::move(HTTPRIO) : std::make_shared<RemoteInterface>();')
        w('    if (UseWSDL) {')
        w('        rio->setUrl({});')
        w('        rio->setWsdlLocation(endereco);')
        w(f'        rio->setService({c_text(m, f.service)});')
        w(f'        rio->setPort({c_text(m, f.port)});')
        w('    } else {')
        w('        rio->setUrl(endereco);')
        w('    }')
        w(f'    return std::make_shared<{f.interface}Proxy>(std::move(rio));')
        w('}')
        w('')
    w('void Initialization()')
    w('{')
    w('    if (!counter.initialize())')
    w('        return;')
    w('    Registry& r = registry(QString::fromUtf8(Modulo));')
    for i in m.interfaces:
        info = f'{i.name}_Info()'
        enc = c_text(m, i.encoding) if i.encoding else 'QString()'
        w(f'    r.RegisterInterface({info}, {c_text(m, i.ns)}, {enc});')
        if i.action is not None:
            act = c_text(m, i.action) if i.action else 'QString()'
            w(f'    r.RegisterDefaultSOAPAction({info}, {act});')
        if i.style == 'document':
            w(f'    r.RegisterInvokeOptions({info}, ioDocument);')
        for op in i.operations:
            if op.return_name or op.unqualified:
                flags = 'IsOptional | IsUnqualified' if op.unqualified else 'IsOptional'
                rn = f'QStringLiteral({q("[ReturnName=" + chr(34) + (op.return_name or op.name + "Result") + chr(34) + "]")})'
                w(f'    r.RegisterMethodInfo({info}, {q(op.name)}, QString(), {rn}, {flags});')
            for p in op.params:
                if p.unqualified:
                    w(f'    r.RegisterParamInfo({info}, {q(op.name)}, {q(p.name)}, QString(), QString(), IsUnqualified);')
            if op.return_name and op.unqualified:
                w(f'    r.RegisterParamInfo({info}, {q(op.name)}, {q(op.return_name)}, QString(), QString(), '
                  'IsOptional | IsUnqualified);')
    for t in m.order:
        if '.' in t:
            owner, prop = t.split('.', 1)
            if prop == 'items' and owner in m.arrays:
                a = m.arrays[owner]
                w(f'    r.RegisterExternalPropName(typeOf<{c_type(m, owner)}>(), QString(), '
                  f'QStringLiteral({q("[ArrayItemName=" + chr(34) + c_item_name(m, a) + chr(34) + "]")}));')
            else:
                c = m.classes[owner]
                p = next(p for p in c.props if p.name == prop)
                a = m.arrays[p.type]
                w(f'    r.RegisterExternalPropName({owner}::staticClassInfo(), QStringLiteral({q(prop)}), '
                  f'QStringLiteral({q("[ArrayItemName=" + chr(34) + c_item_name(m, a) + chr(34) + "]")}));')
        elif t in m.classes:
            c = m.classes[t]
            ext = f', QStringLiteral({q(c.xml)})' if c.xml != c.name else ''
            w(f'    r.RegisterXSClass({t}::staticClassInfo(), {c_text(m, c.ns)}, QStringLiteral({q(t)}){ext});')
        else:
            a = m.arrays[t]
            ext = f', QStringLiteral({q(a.xml)})' if a.xml != a.name else ''
            w(f'    r.RegisterXSInfo(typeOf<{c_type(m, t)}>(), {c_text(m, a.ns)}, QStringLiteral({q(t)}){ext});')
    w('}')
    w('')
    module_tail(w, m)
    return '\n'.join(o) + '\n'


def write(path, text):
    try:
        with open(path, encoding='utf-8') as f:
            if f.read() == text:
                return
    except OSError:
        pass
    with open(path, 'w', encoding='utf-8') as f:
        f.write(text)


def main():
    if len(sys.argv) != 5:
        sys.exit(__doc__)
    schema, out, inc, parts = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
    if is_connector(schema):
        try:
            m = parse_connector(schema)
            texts = (connector_header(m, inc), connector_reg_cpp(m, inc), connector_types_cpp(m, inc))
        except SchemaError as e:
            sys.exit(f'gen_soap_module: {e}')
        write(f'{out}/{m.name}.h', texts[0])
        write(f'{out}/{m.name}_reg.cpp', texts[1])
        for i in range(1, parts + 1):
            write(f'{out}/{m.name}_types{i}.cpp', texts[2] if i == 1 else f'// Generated; the types are in part 1.\n')
        return
    try:
        m = parse(schema)
    except SchemaError as e:
        sys.exit(f'gen_soap_module: {e}')
    write(f'{out}/{m.name}.h', header(m, inc))
    write(f'{out}/{m.name}_reg.cpp', reg_cpp(m, inc))
    # split the classes by number of properties into `parts` files
    classes = list(m.classes.values())
    total = sum(len(c.props) + 2 for c in classes)
    chunk, acc, i = [], 0, 1
    for c in classes:
        chunk.append(c)
        acc += len(c.props) + 2
        if acc >= total * i / parts and i < parts:
            write(f'{out}/{m.name}_types{i}.cpp', types_cpp(m, inc, chunk))
            chunk, i = [], i + 1
    while i <= parts:
        write(f'{out}/{m.name}_types{i}.cpp', types_cpp(m, inc, chunk))
        chunk, i = [], i + 1


if __name__ == '__main__':
    main()
