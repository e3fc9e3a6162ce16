#pragma once
// Measurements that need a process of their own (a peak of resident memory
// says nothing after other benchmarks have run in the same process): the
// benchmark program starts itself again (posix_spawn of /proc/self/exe: a
// fresh program image, nothing of the parent's heap, threads or peak
// inherited, as a bare fork would inherit them) with
// --benchsupport-child=<name>:<argument>; main() runs the function registered
// under that name instead of the benchmarks, and its figures come back on its
// standard output as lines "benchchild <key> <value>".
#include "bench/measure.h"

#include <functional>
#include <string>

namespace benchsupport
{
using childmain = std::function<figures (const std::string& argument)>;

// Registers `run` under `name` (at static initialisation); returns true.
bool registerchild (const std::string& name, childmain run);
// Runs `name` with `argument` in a fresh process of this program and returns
// its figures; empty when it could not start or ended abnormally.
figures runchild (const std::string& name, const std::string& argument);
// In main(), before the benchmarks: when asked to be a child, runs it, prints
// its figures and returns true (the exit status in `status`).
bool runchildifasked (int argc, char** argv, int& status);
} // namespace benchsupport
