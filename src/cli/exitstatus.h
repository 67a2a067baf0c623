#pragma once

// How the console tool ends, as its help tells.
enum ExitStatus : int {
    ExitDone = 0,
    ExitSomeFailed = 1,  // some entries were refused or failed; check found problems
    ExitUsage = 2,       // the command line is wrong
    ExitArchiveUnreadable = 3,  // the archive cannot be read, or it changed while it was read
    ExitCancelled = 130,        // Ctrl+C, as a shell tells a program ended by it
};
