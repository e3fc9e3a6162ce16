#include "outputpaths.h"

#include "filecheck.h"
#include "interrupts.h"
#include "rendererror.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <unistd.h>

namespace fs = std::filesystem;

bool samefile (const std::string& a, const std::string& b)
{
    std::error_code error;
    if (fs::exists (a, error) && fs::exists (b, error) && fs::equivalent (a, b, error))
        return true;
    // A path the system cannot resolve (too long, say) is no other file.
    std::error_code errora, errorb;
    const auto ca = fs::weakly_canonical (fs::absolute (a), errora);
    const auto cb = fs::weakly_canonical (fs::absolute (b), errorb);
    return ! errora && ! errorb && ca == cb;
}

void checkoutputs (const std::string& input, const std::vector<std::string>& outputs)
{
    for (size_t k = 0; k < outputs.size(); ++k)
    {
        const auto& out = outputs[k];
        requirewritabletarget ("output", out);
        const fs::path given (out);
        requirewritablefolder ("output " + out, given.has_parent_path() ? given.parent_path().string() : ".");
        if (! input.empty() && samefile (input, out))
            throw rendererror ("output " + out + ": is the input file; choose another output name");
        for (size_t j = 0; j < k; ++j)
            if (samefile (outputs[j], out))
                throw rendererror ("output " + out + ": is named twice (" + outputs[j] + ")");
    }
}

pendingfile::pendingfile (std::string target) : targetpath (std::move (target))
{
    // A short fixed pattern, not the target's name plus a suffix: any legal
    // target name (up to 255 bytes) leaves a legal temporary name.
    static int count = 0;
    const fs::path path (targetpath);
    const std::string name = ".velloran-" + std::to_string (::getpid()) + "-" + std::to_string (count++) + ".tmp";
    temporarypath = (path.parent_path() / name).string();
    watchslot = watchtemporary (temporarypath);
}

pendingfile::~pendingfile()
{
    if (! committed)
        std::remove (temporarypath.c_str());
    unwatchtemporary (watchslot);
}

void pendingfile::commit()
{
    if (std::rename (temporarypath.c_str(), targetpath.c_str()) != 0)
        throw rendererror ("output " + targetpath + ": cannot rename the finished file into place ("
                           + oserrortext (errno) + ")");
    committed = true;
    unwatchtemporary (watchslot);
}
