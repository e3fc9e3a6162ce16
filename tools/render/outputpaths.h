#pragma once
// The files a run writes: checked before any work starts, then each written to
// a temporary file in its own folder and renamed over its target only once
// every output of the run is complete. A run that fails removes its temporary
// files, so it leaves nothing behind; so does a run ended by SIGINT, SIGTERM
// or SIGHUP (interrupts.h).
#include <string>
#include <vector>

// Throws rendererror when an output exists and is not a regular file (a
// folder, a device, a FIFO: only regular files are replaced), its folder does
// not exist or is not writable, it is the input (same file after resolving
// links and relative parts), or two outputs are the same file.
void checkoutputs (const std::string& input, const std::vector<std::string>& outputs);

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
    std::string targetpath, temporarypath;
    bool committed = false;
    int watchslot = -1;
};

// Same file? (Resolves ".", "..", symbolic links; for existing files also hard links.)
bool samefile (const std::string& a, const std::string& b);
