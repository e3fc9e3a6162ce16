/*
 * Protects the files a run reads and the targets it writes, from the check before rendering to the
 * final rename. checkoutputs refuses a target that is the same file as an input or an earlier
 * output. Each pendingfile then supplies a temporary name beside its target and registers it for
 * removal on a signal; commit renames the file into place, and without a commit the destructor
 * removes it.
 */
#include "outputpaths.h"

#include "filecheck.h"
#include "interrupts.h"
#include "rendererror.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{
struct fileidentity
{
    bool known = false;
    dev_t device = 0;
    ino_t inode = 0;
    std::string name; // empty for an existing file
};

// Identifies a missing file by its folder plus its name, so "out.wav" and "./out.wav" match before
// either exists. stat follows links, so a link matches the file it points to.
fileidentity identify (const std::string& path)
{
    struct stat info {};
    if (::stat (path.c_str(), &info) == 0)
        return { true, info.st_dev, info.st_ino, {} };
    const fs::path given (path);
    const std::string folder = given.has_parent_path() ? given.parent_path().string() : ".";
    if (::stat (folder.c_str(), &info) == 0)
        return { true, info.st_dev, info.st_ino, given.filename().string() };
    // A path the system cannot resolve (too long, say) is no other file.
    return {};
}
} // namespace

bool samefile (const std::string& a, const std::string& b)
{
    const auto x = identify (a), y = identify (b);
    return x.known && y.known && x.device == y.device && x.inode == y.inode && x.name == y.name;
}

void checkoutputs (const std::vector<namedfile>& inputs, const std::vector<namedfile>& outputs)
{
    for (size_t k = 0; k < outputs.size(); ++k)
    {
        const auto& out = outputs[k].path;
        requirewritabletarget ("output", out);
        const fs::path given (out);
        requirewritablefolder ("output " + out, given.has_parent_path() ? given.parent_path().string() : ".");
        auto refuse = [&out, &outputs, k] (const namedfile& other)
        {
            throw rendererror (outputs[k].label + " " + out + ": is the same file as " + other.label + " " + other.path
                                   + "; choose another name",
                               true);
        };
        for (const auto& in : inputs)
            if (! in.path.empty() && samefile (in.path, out))
                refuse (in);
        // Looking only at earlier outputs compares each pair once.
        for (size_t j = 0; j < k; ++j)
            if (samefile (outputs[j].path, out))
                refuse (outputs[j]);
    }
}

pendingfile::pendingfile (std::string target) : targetpath (std::move (target))
{
    // A short fixed pattern, not the target's name plus a suffix: any legal
    // target name (up to 255 bytes) leaves a legal temporary name.
    static int count = 0;
    const fs::path path (targetpath);
    // The process id separates concurrent runs, the counter the files within one run.
    const std::string name = ".velloran-" + std::to_string (::getpid()) + "-" + std::to_string (count++) + ".tmp";
    temporarypath = (path.parent_path() / name).string();
    temporaryname = name;
    const auto folder = path.parent_path().empty() ? std::string (".") : path.parent_path().string();
    // Holding the folder open lets the destructor find the file even if the folder is renamed
    // meanwhile; if opening fails, removal goes by path.
    folderfd = ::open (folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    watchslot = watchtemporary (temporarypath);
}

pendingfile::~pendingfile()
{
    if (! committed)
    {
        if (folderfd < 0 || ::unlinkat (folderfd, temporaryname.c_str(), 0) != 0)
            std::remove (temporarypath.c_str());
    }
    if (folderfd >= 0)
        ::close (folderfd);
    // Comes after the removal, so a signal in between still finds the path registered.
    unwatchtemporary (watchslot);
}

void pendingfile::commit()
{
    // Both names share a folder, so the rename replaces an existing target in one step. On failure
    // committed stays false and the destructor removes the temporary file.
    if (std::rename (temporarypath.c_str(), targetpath.c_str()) != 0)
        throw rendererror ("output " + targetpath + ": cannot rename the finished file into place ("
                           + oserrortext (errno) + ")");
    committed = true;
    unwatchtemporary (watchslot);
}
