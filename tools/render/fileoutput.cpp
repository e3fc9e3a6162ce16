/*
 * Carries a JUCE output stream on a file descriptor that the object owns from constructor to
 * destructor. Creating, seeking, syncing and writing all report trouble through fail, and once an
 * error is stored write refuses further data.
 */
#include "fileoutput.h"

#include "filecheck.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

fileoutput::fileoutput (const std::string& path)
{
    ::unlink (path.c_str());
    fd = ::open (path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        fail (errno);
}

fileoutput::~fileoutput()
{
    if (fd >= 0)
        ::close (fd);
}

void fileoutput::fail (int error)
{
    // Later errors do not replace the first, and a zero errno becomes EIO so that error() cannot
    // read as success.
    if (firsterror == 0)
        firsterror = error != 0 ? error : EIO;
}

void fileoutput::flush()
{
    // fsync gives EINVAL for a file that does not support syncing, which is not a failed write.
    if (fd >= 0 && ::fsync (fd) != 0 && errno != EINVAL)
        fail (errno);
}

bool fileoutput::setPosition (juce::int64 newposition)
{
    if (fd < 0 || ::lseek (fd, static_cast<off_t> (newposition), SEEK_SET) < 0)
    {
        fail (fd < 0 ? EBADF : errno);
        return false;
    }
    position = newposition;
    return true;
}

bool fileoutput::write (const void* data, size_t bytes)
{
    if (fd < 0 || firsterror != 0)
        return false;
    const auto* next = static_cast<const char*> (data);
    while (bytes > 0)
    {
        const auto written = ::write (fd, next, bytes);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
        {
            // A write that stores nothing without an errno is taken as the disk being full.
            fail (written < 0 ? errno : ENOSPC);
            return false;
        }
        // If 1000 of 4096 bytes were stored, the next round writes the remaining 3096.
        next += written;
        bytes -= static_cast<size_t> (written);
        position += written;
    }
    return true;
}

std::string writefailure (const std::string& label, const std::string& name, int error)
{
    return label + " " + name + ": writing failed: " + (error != 0 ? oserrortext (error) : std::string ("no reason given"));
}
