#!/usr/bin/env python3
"""Circles between modules and calls against the layers, on a built tree.

usage: check_layers.py --build BUILD_DIR --source SRC_DIR [--nm NM] [--cc CXX]
                       [--known FILE] [--circles] [--layers] [--graph]

A module is a header and its sources: x.h with x.cpp (and x_*.cpp that have
no header of their own), a public header of the library with its source.
Module A uses module B when one of A's files includes one of B's, or when
an object compiled from A's sources references a symbol that an object of
B's defines (the build's objects, read with nm). Python modules of the tree
use the modules they import.

--circles: every strongly connected component of more than one module is a
circle: a file reached back from a file it uses.
--layers: every use from a lower layer up to a higher one (below), and every
use of the board's side from above the kernel controls.
Findings that the known file lists (a kind and a path prefix per line) are
reported but pass; a line of it that matches nothing fails, so the list
only ever shrinks. --graph prints every edge with its evidence.
"""
import argparse
import os
import re
import subprocess
import sys
from collections import defaultdict

SOURCE_EXT = ('.cpp', '.c')
HEADER_EXT = ('.h',)
AREAS = ('apps', 'board', 'common', 'libtesli', 'examples', 'tests', 'bench', 'fuzz', 'tools')
PUBLIC_HEADERS = 'libtesli/include/tesli/'

# Layers from the bottom. The kernel controls are the platform: their
# header (with the device's side) and the board's side, chosen at link time,
# with the record layouts that both sides and the programs share (the
# kernel's records, the WAV header), headers with nothing below them.
# Above them the device services, then the library (which may use the
# services' checksum and regular files), the radio programs' shared
# modules, the programs' own modules, and at the top what links them: the
# programs' mains, the board's own programs and tools, the library's demo,
# tests, benchmarks, fuzz targets and the build's generators.
LAYER_NAMES = ['platform', 'device services', 'library', 'shared program modules',
               'program modules', 'programs, board tools and tests']
BOARD_PROGRAMS = ('board/home/', 'board/keys_main', 'board/power_cut_main', 'board/nand_erase_tool')
PLATFORM = ('common/kernel_controls', 'common/kernel_records', 'common/wav_header')
# Modules of a program folder that the programs of other folders link too
# (the build's libraries say so: the radio's fm_common, the player's core
# that the music settings link): the shared program modules.
SHARED = set()


def layer_of(mod):
    if mod.startswith(BOARD_PROGRAMS):
        return 5
    if mod.startswith('board/') or mod in PLATFORM:
        return 0
    if mod.startswith('common/'):
        return 1
    if mod.startswith('libtesli/'):
        return 2
    if mod in SHARED:
        return 3
    if mod.startswith('apps/'):
        return 5 if mod.endswith('/main') else 4
    return 5


def is_board_side(mod):
    return layer_of(mod) == 0 and mod.startswith('board/')


def program_of(mod):
    """The program folder of a module of layer 4, else None."""
    parts = mod.split('/')
    return parts[1] if parts[0] == 'apps' and layer_of(mod) == 4 else None


class Tree:
    def __init__(self, src):
        self.src = src
        self.files = []
        for area in AREAS:
            for d, dirs, names in os.walk(os.path.join(src, area)):
                dirs[:] = sorted(x for x in dirs if not x.startswith('.') and x != '__pycache__')
                for n in sorted(names):
                    if n.endswith(SOURCE_EXT + HEADER_EXT + ('.py',)):
                        self.files.append(os.path.relpath(os.path.join(d, n), src))
        self.file_set = set(self.files)
        self.stems = defaultdict(set)  # dir/stem -> files
        for f in self.files:
            self.stems[self.pair_key(f)].add(f)

    @staticmethod
    def pair_key(rel):
        """dir/stem, with the library's public headers beside their sources."""
        stem = os.path.splitext(rel)[0]
        if rel.startswith(PUBLIC_HEADERS):
            stem = 'libtesli/' + stem[len(PUBLIC_HEADERS):]
        return stem

    def module_of(self, rel):
        key = self.pair_key(rel)
        if rel.endswith('.py') or len(self.stems[key]) > 1:
            return key
        # A lone file x_y.c* or x_y.h is part of module x when x.h exists:
        # the sources of one header split by concern.
        d, stem = os.path.split(key)
        parts = stem.split('_')
        for n in range(len(parts) - 1, 0, -1):
            prefix = os.path.join(d, '_'.join(parts[:n]))
            if any(f.endswith('.h') for f in self.stems.get(prefix, ())):
                return prefix
        return key


def read_ninja(build):
    """The build's objects with their sources, its archives and linked
    binaries with what they link, and its in-tree include directories."""
    objs, archives, binaries, incdirs = {}, {}, {}, []
    current = None
    with open(os.path.join(build, 'build.ninja')) as f:
        for line in f:
            m = re.match(r'build (\S+): (\S+)(.*)', line)
            if m:
                out, rule = m.group(1), m.group(2)
                inputs = m.group(3).split('|')[0].split()
                current = None
                if out.endswith('.o') and inputs:
                    objs[out] = inputs[0]
                    current = ('obj', out)
                elif 'STATIC_LIBRARY_LINKER' in rule:
                    archives[out] = [i for i in inputs if i.endswith('.o')]
                elif 'EXECUTABLE_LINKER' in rule or 'SHARED_LIBRARY_LINKER' in rule or 'MODULE_LINKER' in rule:
                    binaries[out] = ([i for i in inputs if i.endswith('.o')], [])
                    current = ('bin', out)
                continue
            if not line.startswith(' '):
                current = None
                continue
            m = re.match(r'\s+(INCLUDES|LINK_LIBRARIES) = (.*)', line)
            if not m or not current:
                continue
            if m.group(1) == 'INCLUDES':
                for flag in m.group(2).split():
                    if flag.startswith('-I') and flag[2:] not in incdirs:
                        incdirs.append(flag[2:])
            elif current[0] == 'bin':
                binaries[current[1]][1].extend(m.group(2).split())
    return objs, archives, binaries, incdirs


def foreign_symbols(nm, cc, libs):
    """What the shared libraries outside the tree define: an in-tree
    definition of one of these (a test's stand-in for SDL_Flip, the board's
    SDL_Init, operator new) replaces the library's, it is no use of the
    module that defines it."""
    runtime = []
    for name in ('libstdc++.so', 'libgcc_s.so.1', 'libc.so.6', 'libm.so.6'):
        path = subprocess.run([cc, '-print-file-name=' + name], capture_output=True, text=True).stdout.strip()
        if os.path.isabs(path):
            runtime.append(path)
    syms = set()
    for lib in sorted(set(libs) | set(runtime)):
        out = subprocess.run([nm, '-D', '-P', '--defined-only', lib], capture_output=True, text=True).stdout
        syms.update(line.split()[0].split('@')[0] for line in out.splitlines() if line.split())
    return syms


def nm_symbols(nm, paths):
    """{path: (defined, referenced)} for the objects, with one run of nm."""
    table = {p: (set(), set()) for p in paths}
    if not paths:
        return table
    out = subprocess.run([nm, '-P', '-A'] + list(paths), capture_output=True, text=True, check=True).stdout
    for line in out.splitlines():
        path, _, rest = line.rpartition(': ')
        parts = rest.split()
        if path not in table or len(parts) < 2:
            continue
        name, kind = parts[0], parts[1]
        if kind in 'TDBRGS':
            table[path][0].add(name)
        elif kind == 'U':
            table[path][1].add(name)
    return table


INCLUDE = re.compile(r'^\s*#\s*include\s+(["<])([^">]+)[">]', re.M)
PY_IMPORT = re.compile(r'^\s*(?:from\s+([\w.]+)\s+import|import\s+([\w., ]+))', re.M)


class Graph:
    def __init__(self):
        self.edges = defaultdict(lambda: defaultdict(list))  # a -> b -> evidence
        self.modules = set()

    def add(self, a, b, why):
        self.modules.update((a, b))
        if a != b:
            self.edges[a][b].append(why)


def demangle(names):
    if not names:
        return {}
    try:
        out = subprocess.run(['c++filt'], input='\n'.join(names), capture_output=True,
                             text=True, check=True).stdout.splitlines()
    except (OSError, subprocess.CalledProcessError):
        return {n: n for n in names}
    return dict(zip(names, out))


def build_graph(args):
    tree = Tree(args.source)
    graph = Graph()
    for f in tree.files:
        graph.modules.add(tree.module_of(f))

    objs, archives, binaries, incdirs = read_ninja(args.build)
    incdirs = [os.path.normpath(os.path.join(args.build, d)) for d in incdirs]
    src_dirs = [d for d in incdirs if os.path.commonpath([d, args.source]) == args.source]

    # Includes, resolved as the compiler does: "x.h" beside the file, then
    # in the build's include directories; <x.h> there alone (what is not in
    # the tree is the system's).
    for f in tree.files:
        text = open(os.path.join(args.source, f), errors='replace').read()
        a = tree.module_of(f)
        if f.endswith('.py'):
            here = os.path.dirname(f)
            for m in PY_IMPORT.finditer(text):
                names = [m.group(1)] if m.group(1) else [n.strip().split()[0] for n in m.group(2).split(',')]
                for name in names:
                    rel = os.path.join(here, name.split('.')[0] + '.py')
                    if rel in tree.file_set:
                        graph.add(a, tree.module_of(rel), f'{f} imports {rel}')
            continue
        for quote, inc in INCLUDE.findall(text):
            here = [os.path.join(args.source, os.path.dirname(f))] if quote == '"' else []
            for base in here + src_dirs:
                cand = os.path.relpath(os.path.normpath(os.path.join(base, inc)), args.source)
                if cand in tree.file_set:
                    graph.add(a, tree.module_of(cand), f'{f} includes {cand}')
                    break

    # Calls: a symbol that an object references and another object of the
    # same binary defines. A symbol that both sides of the kernel controls
    # define is the platform's: from above, a use of it is a use of the
    # controls' header, whichever side the link chooses.
    obj_mod, missing = {}, []
    for obj, src in objs.items():
        rel = os.path.relpath(os.path.join(args.build, src), args.source)
        if rel.startswith('..') or rel not in tree.file_set:
            continue
        if not os.path.exists(os.path.join(args.build, obj)):
            missing.append(obj)
            continue
        obj_mod[obj] = (tree.module_of(rel), rel)
    table = nm_symbols(args.nm, [os.path.join(args.build, o) for o in sorted(obj_mod)])
    defs = {o: table[os.path.join(args.build, o)][0] for o in obj_mod}
    refs = {o: table[os.path.join(args.build, o)][1] for o in obj_mod}

    foreign_libs, linked, linkers = [], {}, defaultdict(set)
    for out, (direct, libs) in binaries.items():
        members = [o for o in direct if o in obj_mod]
        for lib in libs:
            if lib in archives:
                members += [o for o in archives[lib] if o in obj_mod]
            elif lib in binaries:
                members += [o for o in binaries[lib][0] if o in obj_mod]
            elif lib.endswith('.so') and os.path.isabs(lib):
                foreign_libs.append(lib)
            elif lib.startswith('-l'):
                path = subprocess.run([args.cc, f'-print-file-name=lib{lib[2:]}.so'],
                                      capture_output=True, text=True).stdout.strip()
                if os.path.isabs(path):
                    foreign_libs.append(path)
        linked[out] = members
        if out.startswith('apps/'):
            for lib in libs:
                for o in archives.get(lib, ()):
                    if o in obj_mod:
                        linkers[obj_mod[o][0]].add(out.split('/')[1])
    SHARED.update(m for m, folders in linkers.items()
                  if m.startswith('apps/') and len(folders) > 1 and not m.endswith('/main'))
    foreign = foreign_symbols(args.nm, args.cc, foreign_libs)

    platform, everywhere = set(), defaultdict(set)
    for obj, d in defs.items():
        for s in d:
            everywhere[s].add(obj)
    for s, where in everywhere.items():
        mods = {obj_mod[o][0] for o in where}
        if 'common/kernel_controls' in mods and any(is_board_side(m) for m in mods):
            platform.add(s)

    def resolve(obj, definers):
        a, rel = obj_mod[obj]
        for s in refs[obj]:
            if s in foreign:
                continue
            for d in definers.get(s, ()):
                b, brel = obj_mod[d]
                if s in platform and is_board_side(b) and not is_board_side(a):
                    b, brel = 'common/kernel_controls', 'common/kernel_controls.h'
                if b != a:
                    graph.add(a, b, (rel, s, brel))

    in_a_binary = set()
    for out, members in linked.items():
        definers = defaultdict(list)
        for o in members:
            for s in defs[o]:
                definers[s].append(o)
        for o in members:
            resolve(o, definers)
        in_a_binary.update(members)
    # An object that no binary of this build links (the device's side of the
    # kernel controls in a host build): against every definition.
    for o in obj_mod:
        if o not in in_a_binary:
            resolve(o, everywhere)
    return graph, missing


def describe(graph, a, b, names):
    out = []
    for why in graph.edges[a][b]:
        if isinstance(why, tuple):
            rel, s, brel = why
            out.append(f'{rel} calls {names.get(s, s)} ({brel})')
        else:
            out.append(why)
    seen, uniq = set(), []
    for w in out:
        if w not in seen:
            seen.add(w)
            uniq.append(w)
    return uniq


def strongly_connected(graph):
    index, low, stack, on, comps = {}, {}, [], set(), []
    counter = [0]
    for root in sorted(graph.modules):
        if root in index:
            continue
        # Iterative Tarjan.
        work = [(root, iter(sorted(graph.edges.get(root, {}))))]
        index[root] = low[root] = counter[0]
        counter[0] += 1
        stack.append(root)
        on.add(root)
        while work:
            v, it = work[-1]
            pushed = False
            for w in it:
                if w not in index:
                    index[w] = low[w] = counter[0]
                    counter[0] += 1
                    stack.append(w)
                    on.add(w)
                    work.append((w, iter(sorted(graph.edges.get(w, {})))))
                    pushed = True
                    break
                if w in on:
                    low[v] = min(low[v], index[w])
            if pushed:
                continue
            work.pop()
            if work:
                low[work[-1][0]] = min(low[work[-1][0]], low[v])
            if low[v] == index[v]:
                comp = set()
                while True:
                    w = stack.pop()
                    on.discard(w)
                    comp.add(w)
                    if w == v:
                        break
                if len(comp) > 1:
                    comps.append(sorted(comp))
    return sorted(comps)


def layer_breaks(graph):
    found = []
    for a in sorted(graph.edges):
        for b in sorted(graph.edges[a]):
            la, lb = layer_of(a), layer_of(b)
            if lb > la:
                found.append((a, b, f'{LAYER_NAMES[la]} uses {LAYER_NAMES[lb]}'))
            elif is_board_side(b) and la in (1, 2, 3, 4):
                found.append((a, b, f'{LAYER_NAMES[la]} reaches the board past the kernel controls'))
            elif program_of(a) and program_of(b) and program_of(a) != program_of(b):
                found.append((a, b, 'one program uses another\'s module'))
    return found


def read_known(path):
    known = []
    if not path:
        return known
    for n, line in enumerate(open(path), 1):
        line = line.split('#', 1)[0].strip()
        if line:
            kind, prefix = line.split()[:2]
            if kind not in ('circle', 'layers'):
                sys.exit(f'{path}:{n}: unknown kind {kind}')
            known.append((kind, prefix, n))
    return known


def main():
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument('--build', required=True)
    p.add_argument('--source', required=True)
    p.add_argument('--nm', default='nm')
    p.add_argument('--cc', default='c++', help='the compiler that finds the language runtime')
    p.add_argument('--known')
    p.add_argument('--circles', action='store_true')
    p.add_argument('--layers', action='store_true')
    p.add_argument('--graph', action='store_true')
    args = p.parse_args()
    args.build = os.path.abspath(args.build)
    args.source = os.path.abspath(args.source)

    graph, missing = build_graph(args)
    symbols = {w[1] for e in graph.edges.values() for ws in e.values() for w in ws if isinstance(w, tuple)}
    names = demangle(sorted(symbols))
    known = read_known(args.known)
    used = set()
    failed = False

    def is_known(kind, mods):
        for k, prefix, n in known:
            if k == kind and all(m.startswith(prefix) for m in mods):
                used.add(n)
                return True
        return False

    if args.graph:
        for a in sorted(graph.edges):
            for b in sorted(graph.edges[a]):
                print(f'{a} -> {b}')
                for w in describe(graph, a, b, names):
                    print(f'    {w}')
    if args.circles:
        comps = strongly_connected(graph)
        for comp in comps:
            tag = 'known circle' if is_known('circle', comp) else 'CIRCLE'
            failed |= tag == 'CIRCLE'
            print(f'{tag} of {len(comp)} modules: {" ".join(comp)}')
            inside = set(comp)
            for a in comp:
                for b in sorted(graph.edges.get(a, {})):
                    if b in inside:
                        ev = describe(graph, a, b, names)
                        more = f' (and {len(ev) - 2} more)' if len(ev) > 2 else ''
                        print(f'    {a} -> {b}: {"; ".join(ev[:2])}{more}')
        print(f'{len(comps)} circles between {len(graph.modules)} modules')
    if args.layers:
        breaks = layer_breaks(graph)
        for a, b, what in breaks:
            tag = 'known' if is_known('layers', [a]) else 'LAYERS'
            failed |= tag == 'LAYERS'
            ev = describe(graph, a, b, names)
            print(f'{tag}: {a} -> {b}: {what}: {"; ".join(ev[:2])}')
        print(f'{len(breaks)} uses against the layers')
    kinds = {k for k, on in (('circle', args.circles), ('layers', args.layers)) if on}
    for k, prefix, n in known:
        if k in kinds and n not in used:
            print(f'GONE: {args.known}:{n}: no {k} finding under {prefix} any more: remove the line')
            failed = True
    if missing:
        print(f'note: objects not built, left out: {" ".join(missing)}')
    return 1 if failed else 0


if __name__ == '__main__':
    sys.exit(main())
