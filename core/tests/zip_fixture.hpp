#pragma once
// The archive fixtures are shared with the other components' tests.

#include "dori/testsupport/zip_fixture.hpp"
