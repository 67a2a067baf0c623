#include "core/platform/sessionbus.h"

#include <QLoggingCategory>

#include <sys/stat.h>
#include <unistd.h>

namespace {

Q_LOGGING_CATEGORY(sessionBusLog, "veltrane.sessionbus", QtInfoMsg)

// The per-user bus of a systemd session, which libdbus takes where the environment names none.
bool userBusListens()
{
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    struct stat status{};
    return !runtime.isEmpty() && ::stat((runtime + "/bus").constData(), &status) == 0
            && S_ISSOCK(status.st_mode) && status.st_uid == ::getuid();
}

} // namespace

void avoidStartingSessionBus()
{
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS") || userBusListens())
        return;
    // An address of a kind that libdbus does not know: connecting fails at once, and nothing
    // is started.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");
    qCDebug(sessionBusLog, "No session bus is running: the tool goes without one, and without "
                           "accessibility, rather than start one that would outlive it");
}
