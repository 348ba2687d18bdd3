#!/usr/bin/env python3
"""check_layers.py on a small planted tree: a circle, calls against the
layers, a use that only a test's stand-in for a library function makes, and
the known list, found or passed as they should be.

usage: test_check_layers.py WORK_DIR CXX NM   (WORK_DIR is made afresh)
"""
import os
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
CHECKER = os.path.join(HERE, 'check_layers.py')

# name -> text. Two device services call each other (a circle through calls
# and includes); a board device calls a device service (up) and a program
# module calls the board's own helper past the kernel controls. The kernel
# controls' function is defined by both sides: from common it is the
# header's, no use of the board. A test's stand-in for SDL_Flip is no use of
# the test by the library code that calls SDL_Flip.
FILES = {
    'common/kernel_controls.h': 'int kc_open(const char *);\n',
    'common/kernel_controls_device.cpp': '#include "kernel_controls.h"\nint kc_open(const char *) { return 1; }\n',
    'common/settings.h': 'int settings_read();\n',
    'common/settings.cpp': '#include "settings.h"\n#include "crc.h"\n#include "kernel_controls.h"\n'
                           'int settings_read() { return kc_open("x") + crc_check(); }\n',
    'common/crc.h': 'int crc_check();\n',
    'common/crc.cpp': '#include "crc.h"\n#include "settings.h"\nextern "C" int SDL_Flip(void *);\n'
                      'int crc_check() { return SDL_Flip(nullptr) ? settings_read() : 0; }\n',
    'board/base.cpp': 'int board_log() { return 2; }\n'
                      'int kc_open(const char *) { return board_log(); }\n',
    'board/tuner.cpp': '#include "settings.h"\nint board_log();\nint tuner() { return settings_read() + board_log(); }\n',
    'apps/radio/radio.h': 'int radio_run();\n',
    'apps/radio/radio.cpp': '#include "radio.h"\n#include "settings.h"\nint board_log();\n'
                            'int radio_run() { return settings_read() + board_log(); }\n',
    'apps/radio/main.cpp': '#include "radio.h"\nint main() { return radio_run(); }\n',
    'tests/unit/test_crc.cpp': 'extern "C" int SDL_Flip(void *) { return 0; }\nint crc_check();\n'
                               'int main() { return crc_check(); }\n',
}


def make_tree(work, cxx):
    src, build = os.path.join(work, 'src'), os.path.join(work, 'build')
    for name, text in FILES.items():
        os.makedirs(os.path.dirname(os.path.join(src, name)), exist_ok=True)
        with open(os.path.join(src, name), 'w') as f:
            f.write(text)
    os.makedirs(build)
    # A stand-in for SDL's library: what it defines is foreign.
    sdl = os.path.join(build, 'libSDL.so')
    with open(os.path.join(build, 'sdl.c'), 'w') as f:
        f.write('int SDL_Flip(void *s) { return s != 0; }\n')
    subprocess.run([cxx, '-x', 'c', '-shared', '-fPIC', '-o', sdl, os.path.join(build, 'sdl.c')], check=True)
    incs = ' '.join('-I' + os.path.join(src, d) for d in ('common', 'board', 'apps/radio'))
    ninja = []
    objs = {}
    for name in FILES:
        if not name.endswith('.cpp'):
            continue
        obj = f'CMakeFiles/t.dir/{name}.o'
        objs[name] = obj
        os.makedirs(os.path.dirname(os.path.join(build, obj)), exist_ok=True)
        subprocess.run([cxx, '-c', '-o', os.path.join(build, obj)] + incs.split() + [os.path.join(src, name)],
                       check=True)
        ninja += [f'build {obj}: CXX_COMPILER__t {os.path.join(src, name)}', f'  INCLUDES = {incs}']
    lib = lambda *names: ' '.join(objs[n] for n in names)
    ninja += [
        f'build libcommon.a: CXX_STATIC_LIBRARY_LINKER__common {lib("common/settings.cpp", "common/crc.cpp")}',
        f'build libboard.a: CXX_STATIC_LIBRARY_LINKER__board {lib("board/base.cpp", "board/tuner.cpp")}',
        f'build libdevice.a: CXX_STATIC_LIBRARY_LINKER__device {lib("common/kernel_controls_device.cpp")}',
        f'build apps/radio/radio: CXX_EXECUTABLE_LINKER__radio {lib("apps/radio/main.cpp", "apps/radio/radio.cpp")}',
        f'  LINK_LIBRARIES = libcommon.a libboard.a {sdl}',
        f'build tests/test_crc: CXX_EXECUTABLE_LINKER__test {lib("tests/unit/test_crc.cpp")}',
        '  LINK_LIBRARIES = libcommon.a libboard.a',
    ]
    with open(os.path.join(build, 'build.ninja'), 'w') as f:
        f.write('\n'.join(ninja) + '\n')
    return src, build


def check(src, build, nm, cxx, known_lines, *modes):
    known = os.path.join(build, 'known.txt')
    with open(known, 'w') as f:
        f.write('\n'.join(known_lines) + '\n')
    r = subprocess.run([sys.executable, CHECKER, '--build', build, '--source', src, '--nm', nm, '--cc', cxx,
                        '--known', known] + list(modes), capture_output=True, text=True)
    return r.returncode, r.stdout + r.stderr


def main():
    work, cxx, nm = sys.argv[1:4]
    work = os.path.abspath(work)
    shutil.rmtree(work, ignore_errors=True)
    src, build = make_tree(work, cxx)
    failures = []

    def expect(what, cond, out):
        if not cond:
            failures.append(f'{what}\n{out}')

    code, out = check(src, build, nm, cxx, [], '--circles')
    expect('the circle of settings and crc is found and fails', code == 1 and
           'CIRCLE of 2 modules: common/crc common/settings' in out, out)
    expect('a test\'s stand-in for SDL_Flip is no use of the test', 'tests/unit' not in out, out)

    code, out = check(src, build, nm, cxx, ['circle common/'], '--circles')
    expect('a known circle passes', code == 0 and 'known circle of 2 modules' in out, out)

    code, out = check(src, build, nm, cxx, ['circle common/', 'circle apps/'], '--circles')
    expect('a known line that matches nothing fails', code == 1 and 'GONE' in out and 'apps/' in out, out)

    code, out = check(src, build, nm, cxx, [], '--layers')
    expect('the board calling a device service is found',
           'LAYERS: board/tuner -> common/settings: platform uses device services' in out, out)
    expect('a program module calling the board past the kernel controls is found',
           'LAYERS: apps/radio/radio -> board/base: program modules reaches the board' in out, out)
    expect('the kernel controls\' function called from common is the header\'s',
           'common/settings -> board' not in out, out)
    expect('the layer breaks fail', code == 1 and '2 uses against the layers' in out, out)

    for f in failures:
        print('FAIL:', f)
    print(f'{len(failures)} failures')
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
