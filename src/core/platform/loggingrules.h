#pragma once

// Qt reads its logging rules once, as logging is first used: from QtProject/qtlogging.ini in the
// user's settings folder too, where an archive extracted there would have put them. Read here,
// first thing in main, while Qt's paths lead elsewhere, there are none; QT_LOGGING_RULES still
// counts.
void readLoggingRulesWithoutTheUsers();
