/*
 * Builds the whole preset in memory, front to back; the list offset comes from the state's size,
 * before the state is appended.
 */
#include "vstpresetfile.h"

namespace vstpresetfile
{
namespace
{
constexpr size_t headersize = 48;
constexpr size_t classidsize = 32;

void putle (std::string& out, uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back (static_cast<char> ((value >> (8 * i)) & 0xff));
}
} // namespace

std::string write (const std::string& classid, const std::string& componentstate)
{
    std::string out ("VST3");
    putle (out, 1, 4);
    out += classid.substr (0, classidsize);
    // Pads a short id, keeping the state at byte 48 (4 + 4 + 32 + 8).
    out.resize (8 + classidsize, '0');
    const uint64_t listoffset = headersize + componentstate.size();
    putle (out, listoffset, 8);
    out += componentstate;
    out += "List";
    putle (out, 1, 4);
    out += "Comp";
    putle (out, headersize, 8);
    putle (out, componentstate.size(), 8);
    return out;
}
} // namespace vstpresetfile
