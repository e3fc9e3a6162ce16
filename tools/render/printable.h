#pragma once
// Names from the command line and from files go into messages as they are
// given, but a message must stay one line and must not drive the terminal:
// this escapes what is not plain printable text.
#include <string>
#include <string_view>

// Valid UTF-8 stays as it is, except control characters: line feed, carriage
// return and tab become \n, \r, \t, other C0 controls and DEL \xNN, C1
// controls \u0080..\u009f. Each byte that is not part of valid UTF-8 becomes
// \xNN (lower-case hex).
std::string printable (std::string_view text);
