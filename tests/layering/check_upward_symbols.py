#!/usr/bin/env python3
"""Checks every object file of the framework's libraries for symbols it uses that only a library
of a layer above it defines: such a reference is a call (or a use of data) that goes against the
layering, whether or not any program happens to link that object, and whatever way the
declaration got there (an include the include check missed, or one written by hand).

  check_upward_symbols.py [--nm NM] <layer>=<archive> ...

Layers are named lowest first; an archive named with the layer before it belongs to that layer
too. Prints one line per upward reference, naming the layer, the object file, the symbol and the
layer that defines it, and fails when there is any (or when an archive cannot be read or holds
no object file, so that the check never passes on nothing).
"""
import argparse
import shutil
import subprocess
import sys


def read_symbols(nm, archive, *options):
    """The external symbols nm lists for each object file of archive, with the options given:
    {member: set of mangled names}."""
    out = subprocess.run([nm, '-g', *options, archive], check=True, capture_output=True, text=True).stdout
    members = {}
    current = None
    for line in out.splitlines():
        if not line.strip():
            continue
        if line.endswith(':') and ' ' not in line:
            current = members.setdefault(line[:-1], set())
            continue
        if current is None:
            raise ValueError(f'{archive}: a symbol outside an object file: {line}')
        current.add(line.split()[-1])
    return members


def demangled(names):
    """The readable form of each mangled name, as c++filt gives it (the name itself without it)."""
    filt = shutil.which('c++filt')
    if not filt or not names:
        return {name: name for name in names}
    out = subprocess.run([filt], input='\n'.join(names) + '\n', check=True, capture_output=True, text=True)
    return dict(zip(names, out.stdout.splitlines()))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument('--nm', default='nm')
    parser.add_argument('libraries', nargs='+', metavar='layer=archive')
    args = parser.parse_args()

    layers = []  # [(name, [archive, ...])], lowest first
    for item in args.libraries:
        name, sep, archive = item.partition('=')
        if not sep or not name or not archive:
            parser.error(f'not <layer>=<archive>: {item}')
        if layers and layers[-1][0] == name:
            layers[-1][1].append(archive)
        elif any(name == known for known, _ in layers):
            parser.error(f'layer {name} named twice, apart')
        else:
            layers.append((name, [archive]))

    defined = []  # per layer: the symbols its archives define
    undefined = []  # per layer: [(archive, member, symbols it uses and does not define)]
    objects = 0
    for name, archives in layers:
        mine = set()
        uses = []
        for archive in archives:
            try:
                defs = read_symbols(args.nm, archive, '--defined-only')
                refs = read_symbols(args.nm, archive, '--undefined-only')
            except (OSError, subprocess.CalledProcessError, ValueError) as error:
                print(f'{archive}: cannot be read: {error}', file=sys.stderr)
                return 2
            if not defs and not refs:
                print(f'{archive}: holds no object file', file=sys.stderr)
                return 2
            for symbols in defs.values():
                mine |= symbols
            uses += [(archive, member, symbols) for member, symbols in refs.items()]
            objects += len(set(defs) | set(refs))
        defined.append(mine)
        undefined.append(uses)

    found = []  # (layer, archive, member, symbol, layer above)
    below = set()  # what the layers up to this one define
    for index, (name, _) in enumerate(layers):
        below |= defined[index]
        for archive, member, symbols in undefined[index]:
            for symbol in sorted(symbols - below):
                above = next((layers[j][0] for j in range(index + 1, len(layers)) if symbol in defined[j]), None)
                if above:
                    found.append((name, archive, member, symbol, above))

    readable = demangled(sorted({f[3] for f in found}))
    for name, archive, member, symbol, above in found:
        print(f'{name}: {member} ({archive}) uses {readable[symbol]}, which only {above} defines')
    print(f'{objects} object files of {len(layers)} layers checked: {len(found)} upward reference(s)')
    return 1 if found else 0


if __name__ == '__main__':
    sys.exit(main())
