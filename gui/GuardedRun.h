#pragma once

#include <functional>

// Opens the display and runs the program in run, which returns the exit code. Whatever stops
// dbsetup on the way ends it with exit code 1 and says why: in one line on stderr, in the
// system's words, and in an Error box in Czech where one can still be shown. That covers no
// display, too few file descriptors for a window, a thread the system refuses Qt, an exception that
// escapes (std::bad_alloc above all), and Qt's fatal errors. Nothing is written after such a
// failure: the save, when it ran, ends where the failure met it.
int GuardedRun(int& argc, char** argv, const std::function<int()>& run);
