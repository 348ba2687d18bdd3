#pragma once

#include <gtest/gtest.h>

#include <cstdio>

template <class Fn> std::string captured_stdout(Fn fn)
{
    fflush(stdout);
    testing::internal::CaptureStdout();
    fn();
    fflush(stdout);
    return testing::internal::GetCapturedStdout();
}
