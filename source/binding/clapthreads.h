#pragma once
// Per-thread markers shared by the binding's files. Each names the instance
// that is doing something on the calling thread, so that callbacks arriving
// in the middle of it can tell:
// - `applyingfromhost`: a change that came from the host is being applied
//   (the listener callbacks it causes must not send it back to the host);
// - `onaudiothread`: process or an active flush runs (no request_flush from
//   there: the changes go out at the end of that very call).
namespace velloranclap
{
class instance;

inline thread_local const instance* applyingfromhost = nullptr;
inline thread_local const instance* onaudiothread = nullptr;

// Sets a marker for the life of the scope and restores the previous one.
class scopedflag
{
public:
    scopedflag (const instance*& flagin, const instance* value) : flag (flagin), previous (flagin) { flag = value; }
    ~scopedflag() { flag = previous; }
    scopedflag (const scopedflag&) = delete;
    scopedflag& operator= (const scopedflag&) = delete;

private:
    const instance*& flag;
    const instance* previous;
};
} // namespace velloranclap
