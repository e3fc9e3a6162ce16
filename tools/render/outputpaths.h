#pragma once
// The files a run writes: checked before any work starts, then each written to
// a temporary file in its own folder and renamed over its target only once
// every output of the run is complete. A run that fails removes its temporary
// files, so it leaves nothing behind; so does a run ended by a signal
// (interrupts.h).
#include <string>
#include <vector>

// A file the run names: how a message names it ("the input", "--state",
// "--picture") and its path as given.
struct namedfile
{
    std::string label;
    std::string path;
};

// Throws rendererror when an output exists and is not a regular file (a
// folder, a device, a FIFO: only regular files are replaced) or its folder
// does not exist or is not writable; and, as a mistake on the command line
// (exit 2), when an output is the same file as an input (audio, state,
// preset: writing it would destroy what the run reads) or as another output,
// naming both.
void checkoutputs (const std::vector<namedfile>& inputs, const std::vector<namedfile>& outputs);

class pendingfile
{
public:
    explicit pendingfile (std::string target);
    ~pendingfile();
    pendingfile (const pendingfile&) = delete;
    pendingfile& operator= (const pendingfile&) = delete;

    const std::string& target() const { return targetpath; }
    // The temporary file to write: "<folder>/.velloran-<pid>-<n>.tmp".
    const std::string& temporary() const { return temporarypath; }
    // Renames the temporary file over the target; throws rendererror on failure.
    void commit();

private:
    std::string targetpath, temporarypath, temporaryname;
    // The target's folder, held open so that a temporary file left by a
    // failed run is removed even after the folder was renamed or moved.
    int folderfd = -1;
    bool committed = false;
    int watchslot = -1;
};

// Same file? By identity: an existing file is its device and inode, with
// symbolic links followed (so a link and its target, and two hard links of
// one file, are the same); a file not there yet is its folder's identity and
// its name in it.
bool samefile (const std::string& a, const std::string& b);
