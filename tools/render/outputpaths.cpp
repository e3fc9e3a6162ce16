#include "outputpaths.h"

#include "rendererror.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <unistd.h>

namespace fs = std::filesystem;

bool samefile (const std::string& a, const std::string& b)
{
    std::error_code error;
    if (fs::exists (a, error) && fs::exists (b, error) && fs::equivalent (a, b, error))
        return true;
    const auto ca = fs::weakly_canonical (fs::absolute (a), error);
    const auto cb = fs::weakly_canonical (fs::absolute (b), error);
    return ca == cb;
}

void checkoutputs (const std::string& input, const std::vector<std::string>& outputs)
{
    for (size_t k = 0; k < outputs.size(); ++k)
    {
        const auto& out = outputs[k];
        if (! input.empty() && samefile (input, out))
            throw rendererror ("output " + out + ": is the input file; choose another output name");
        for (size_t j = 0; j < k; ++j)
            if (samefile (outputs[j], out))
                throw rendererror ("output " + out + ": is named twice (" + outputs[j] + ")");

        std::error_code error;
        const fs::path path = fs::absolute (out, error);
        if (fs::is_directory (path, error))
            throw rendererror ("output " + out + ": is a folder");
        const fs::path folder = path.parent_path();
        if (! fs::is_directory (folder, error))
            throw rendererror ("output " + out + ": the folder " + folder.string() + " does not exist");
        if (::access (folder.c_str(), W_OK) != 0)
            throw rendererror ("output " + out + ": the folder " + folder.string() + " is not writable");
    }
}

pendingfile::pendingfile (std::string target) : targetpath (std::move (target))
{
    const fs::path path (targetpath);
    temporarypath = (path.parent_path() / ("." + path.filename().string() + "." + std::to_string (::getpid()) + ".tmp")).string();
}

pendingfile::~pendingfile()
{
    if (! committed)
        std::remove (temporarypath.c_str());
}

void pendingfile::commit()
{
    if (std::rename (temporarypath.c_str(), targetpath.c_str()) != 0)
        throw rendererror ("output " + targetpath + ": cannot rename the finished file into place ("
                           + std::strerror (errno) + ")");
    committed = true;
}
