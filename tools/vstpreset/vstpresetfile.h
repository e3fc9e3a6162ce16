#pragma once
// The VST3 preset file (.vstpreset): a 48-byte header ("VST3", format version
// 1, the component's class id as 32 hexadecimal characters, the offset of the
// chunk list), the component's state as it is, then the chunk list naming it
// ("List", one entry "Comp" with its offset and size). All numbers little-endian.
#include <cstdint>
#include <string>

namespace vstpresetfile
{
// A file holding `componentstate` for the component `classid` (32 hex digits).
std::string write (const std::string& classid, const std::string& componentstate);

} // namespace vstpresetfile
