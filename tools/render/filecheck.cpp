/*
 * Looks at paths before they are read or written and turns each refusal into a rendererror. The
 * three require functions follow one pattern: stat the path, explain a failure through
 * oserrortext, then judge the file's mode, with kindname wording the refusal of special files.
 * They return nothing, so coming back normally means the path passed at that moment; a later open
 * can still fail.
 */
#include "filecheck.h"

#include "rendererror.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// What kind of file `mode` is, as a message names it.
std::string kindname (mode_t mode)
{
    if (S_ISDIR (mode))
        return "a folder";
    if (S_ISFIFO (mode))
        return "a FIFO (named pipe)";
    if (S_ISCHR (mode))
        return "a character device";
    if (S_ISBLK (mode))
        return "a block device";
    if (S_ISSOCK (mode))
        return "a socket";
    return "an unknown kind of file";
}
} // namespace

std::string oserrortext (int error)
{
    switch (error)
    {
        case ENOSPC:
            return "the disk is full";
        case EDQUOT:
            return "the disk quota is used up";
        case ENAMETOOLONG:
            // PATH_MAX counts the terminating null byte, hence the minus one (4096 gives 4095);
            // NAME_MAX does not count it.
            return "the path is too long for the system (at most " + std::to_string (PATH_MAX - 1) + " bytes, "
                   + std::to_string (NAME_MAX) + " in one name)";
        default:
            return std::strerror (error);
    }
}

void requireregularfile (const std::string& label, const std::string& path)
{
    struct stat info {};
    if (::stat (path.c_str(), &info) != 0)
    {
        // errno is copied first because building the message calls library code that may change
        // it.
        const int error = errno;
        throw rendererror (label + " " + path + ": " + (error == ENOENT ? std::string ("no such file") : oserrortext (error)));
    }
    if (! S_ISREG (info.st_mode))
        throw rendererror (label + " " + path + ": is " + kindname (info.st_mode) + ", not a regular file");
}

void requirewritabletarget (const std::string& label, const std::string& path)
{
    struct stat info {};
    if (::stat (path.c_str(), &info) != 0)
    {
        const int error = errno;
        // A missing parent folder also gives ENOENT and passes here; requirewritablefolder is the
        // check that catches it.
        if (error == ENOENT)
            return;
        throw rendererror (label + " " + path + ": " + oserrortext (error));
    }
    if (S_ISDIR (info.st_mode))
        throw rendererror (label + " " + path + ": is a folder");
    if (! S_ISREG (info.st_mode))
        throw rendererror (label + " " + path + ": exists and is " + kindname (info.st_mode)
                           + "; only a regular file is replaced");
}

void requirewritablefolder (const std::string& label, const std::string& folder)
{
    struct stat info {};
    if (::stat (folder.c_str(), &info) != 0)
    {
        const int error = errno;
        throw rendererror (label + ": the folder " + folder + " "
                           + (error == ENOENT ? std::string ("does not exist") : "cannot be used: " + oserrortext (error)));
    }
    if (! S_ISDIR (info.st_mode))
        throw rendererror (label + ": " + folder + " is not a folder");
    // access tests the permission of the real user id, and it also fails on a file system mounted
    // read-only.
    if (::access (folder.c_str(), W_OK) != 0)
        throw rendererror (label + ": the folder " + folder + " is not writable");
}
