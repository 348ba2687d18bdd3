// The library's C interface lets no C++ exception out: the device services
// it calls may fail to allocate, and a throw through a C caller aborts it.
#pragma once

namespace tesli {

// fn(), or `fallback` when it throws.
template <class R, class Fn> R guarded(R fallback, Fn fn) noexcept
{
    try {
        return fn();
    } catch (...) {
        return fallback;
    }
}

template <class Fn> void guarded(Fn fn) noexcept
{
    try {
        fn();
    } catch (...) {
    }
}

}  // namespace tesli
