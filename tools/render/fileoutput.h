#pragma once
// A file written through POSIX calls, for JUCE's audio and image writers.
// Every write is carried through to its end (a short write is continued), and
// the first failure's errno is kept, so that a message can say why writing
// failed (a full disk, a size limit) where JUCE's own file stream may report a
// short write with no reason. Unbuffered: the writers hand over whole blocks.
// Main thread only.
#include <juce_core/juce_core.h>

#include <string>

class fileoutput final : public juce::OutputStream
{
public:
    // Creates `path` afresh: a file left there is removed first, and the new
    // one is created exclusively (never through a link). See error().
    explicit fileoutput (const std::string& path);
    ~fileoutput() override;

    bool opened() const { return fd >= 0; }
    // The errno of the first failure (creating, writing, seeking, syncing), or 0.
    int error() const { return firsterror; }

    // Writes to the disk (fsync), as JUCE's file stream does.
    void flush() override;
    bool setPosition (juce::int64 position) override;
    juce::int64 getPosition() override { return position; }
    bool write (const void* data, size_t bytes) override;

private:
    void fail (int error);

    int fd = -1;
    int firsterror = 0;
    juce::int64 position = 0;
};

// "<label> <name>: writing failed: <why>" for a failed fileoutput.
std::string writefailure (const std::string& label, const std::string& name, int error);
