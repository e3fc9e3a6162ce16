#pragma once
// The built Velloran.clap for the CLAP host tests, or a skip where the .clap
// target is not part of the build.
#include "tests/claphost/claphost.h"

#include <gtest/gtest.h>

namespace claphost
{
#ifdef VELLORAN_CLAP_PATH
inline const module& velloran() { return load (VELLORAN_CLAP_PATH); }
#define REQUIRE_VELLORAN_CLAP()
#else
inline const module& velloran()
{
    static module none;
    return none;
}
#define REQUIRE_VELLORAN_CLAP() GTEST_SKIP() << "the .clap target is not part of this build"
#endif
} // namespace claphost
