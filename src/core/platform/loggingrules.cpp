/*
 * Makes Qt set up its logging while its standard paths are in test mode.
 */
#include "core/platform/loggingrules.h"

#include <QLoggingCategory>
#include <QStandardPaths>

void readLoggingRulesWithoutTheUsers()
{
    QStandardPaths::setTestModeEnabled(true);
    QLoggingCategory::defaultCategory();
    QStandardPaths::setTestModeEnabled(false);
}
