// The functions of a library opened at run time (dlopen), for the libraries
// that a program's first frame does not need.
#pragma once

#include <dlfcn.h>

// `name` of `library` into *fn: false when the library lacks it.
template <class Fn> bool look_up(void *library, const char *name, Fn *fn)
{
    *fn = reinterpret_cast<Fn>(dlsym(library, name));
    return *fn != nullptr;
}
