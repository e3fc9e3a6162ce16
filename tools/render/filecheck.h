#pragma once
// Checks on the files a run names, made with stat() only: a FIFO is never
// opened, so a check cannot hang. Every refusal throws rendererror with one
// line that says what the system said.
#include <string>

// A short text for an errno left by a file operation: the disk being full and
// a path that is too long are said in words, anything else as the system's
// own text (strerror).
std::string oserrortext (int error);

// Throws unless `path` names an existing regular file (links followed):
// "<label> <path>: no such file", "...: is a FIFO (named pipe), not a regular
// file", "...: the path is too long (...)".
void requireregularfile (const std::string& label, const std::string& path);

// For a file about to be written: fine when nothing exists at `path` or a
// regular file does (it is replaced); throws for a folder, a device, a FIFO,
// a socket, or a path the system cannot look at.
void requirewritabletarget (const std::string& label, const std::string& path);

// Throws unless `folder` exists, is a folder, and is writable.
void requirewritablefolder (const std::string& label, const std::string& folder);
