#pragma once

// Ctrl+C at a console program: from catchInterruption() on, the first one is only noted, so that
// the work under way can stop as a cancel does and leave no half-written file; a second one
// ends the program at once, as the system would have ended it at the first.
void catchInterruption();

// Whether Ctrl+C was pressed since catchInterruption(). Safe from any thread.
bool interrupted();
