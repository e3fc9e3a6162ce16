// Measurements in a process of their own (see childprocess.h).
#include "bench/childprocess.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace benchsupport
{
namespace
{
constexpr const char* option = "--benchsupport-child=";

// A function-local static exists from its first use, so registrations in other files' static
// initialisers can run in whatever order they come.
std::map<std::string, childmain>& children()
{
    static std::map<std::string, childmain> registered;
    return registered;
}
} // namespace

bool registerchild (const std::string& name, childmain run)
{
    children()[name] = std::move (run);
    return true;
}

figures runchild (const std::string& name, const std::string& argument)
{
    int pipefds[2];
    if (pipe (pipefds) != 0)
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    posix_spawn_file_actions_adddup2 (&actions, pipefds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose (&actions, pipefds[0]);
    const std::string exe = "/proc/self/exe";
    const std::string request = option + name + ":" + argument;
    char* argv[] = { const_cast<char*> (exe.c_str()), const_cast<char*> (request.c_str()), nullptr };
    pid_t pid = 0;
    const int started = posix_spawn (&pid, exe.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy (&actions);
    // The parent's copy of the write end must go before reading: while it stays open, read never
    // reports end of file and the loop below would hang.
    close (pipefds[1]);
    std::string output;
    char chunk[4096];
    // Drained to the end before waitpid, since a child with more output than the pipe holds would
    // block in its write and never exit.
    while (started == 0)
    {
        const auto n = read (pipefds[0], chunk, sizeof chunk);
        if (n > 0)
            output.append (chunk, static_cast<size_t> (n));
        else if (n == 0 || errno != EINTR)
            break;
    }
    close (pipefds[0]);
    int status = 0;
    if (started != 0 || waitpid (pid, &status, 0) != pid || ! WIFEXITED (status) || WEXITSTATUS (status) != 0)
        return {};
    figures result;
    std::istringstream lines (output);
    std::string word, key, value;
    while (lines >> word)
        if (word == "benchchild" && lines >> key >> value)
            result[key] = std::strtod (value.c_str(), nullptr); // "nan" and "inf" too
    return result;
}

bool runchildifasked (int argc, char** argv, int& status)
{
    if (argc < 2 || std::strncmp (argv[1], option, std::strlen (option)) != 0)
        return false;
    const std::string request = argv[1] + std::strlen (option);
    // The name ends at the first colon, so the argument may hold more of them: peak:192000:2 gives
    // peak and 192000:2. Without a colon the argument is empty.
    const auto colon = request.find (':');
    const auto found = children().find (request.substr (0, colon));
    // An unknown name still returns true, with status 1, so main ends instead of running the
    // benchmarks and runchild returns no figures.
    status = 1;
    if (found == children().end())
        return true;
    const auto result = found->second (colon == std::string::npos ? std::string() : request.substr (colon + 1));
    // 17 significant digits bring a finite double back unchanged through strtod.
    for (const auto& [key, value] : result)
        std::printf ("benchchild %s %.17g\n", key.c_str(), value);
    std::fflush (stdout);
    status = result.empty() ? 1 : 0;
    return true;
}
} // namespace benchsupport
