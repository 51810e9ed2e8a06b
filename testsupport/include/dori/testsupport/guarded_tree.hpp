#pragma once
// Tests of the test tree's guards (dori/guards.hpp) in a tree built without
// them (the bench tree): a call they expect the guard to refuse would run,
// and a request meant for another host would leave this machine. Such a test
// starts with DORI_SKIP_WITHOUT_GUARDS().

#include <gtest/gtest.h>

#include "dori/guards.hpp"

#ifdef DORI_GUARDS
#define DORI_SKIP_WITHOUT_GUARDS() static_cast<void>(0)
#else
#define DORI_SKIP_WITHOUT_GUARDS() GTEST_SKIP() << "the guards are compiled out of this tree"
#endif
