#pragma once
// The one error type of velloran-render: a message of one line that names what
// was wrong. `usage` marks a mistake on the command line itself (exit code 2);
// everything else exits with 1.
#include <stdexcept>
#include <string>

class rendererror : public std::runtime_error
{
public:
    explicit rendererror (const std::string& message, bool usageerror = false)
        : std::runtime_error (message), usage (usageerror)
    {
    }
    bool usage = false;
};
