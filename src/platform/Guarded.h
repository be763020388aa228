#pragma once

#include "Host.h"
#include "StorageError.h"

// The one handler boundary that turns a storage failure into a message box: runs the work and
// returns true, or shows the error's message and returns false so the handler can stop.
template <typename Work> bool guarded(Host &host, Work &&work)
{
    try {
        work();
        return true;
    } catch (const StorageError &error) {
        host.tell(error.message());
        return false;
    }
}

// For failures the program cannot go on from: the message, then the end of the program.
// Returns false when the program was ended (a scripted Host returns here).
template <typename Work> bool guardedOrEnd(Host &host, Work &&work)
{
    if (guarded(host, std::forward<Work>(work)))
        return true;
    host.endProgram();
    return false;
}
