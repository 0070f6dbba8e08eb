/*
 * Reads the settings from the environment on each call, caching nothing, with a built-in default
 * for each.
 */
#include "core/Settings.h"

namespace {
QString fromEnv(const char *name, const QString &fallback)
{
    // Trimmed, so a variable holding only spaces counts as unset.
    const QString value = qEnvironmentVariable(name).trimmed();
    return value.isEmpty() ? fallback : value;
}
} // namespace

namespace Settings {

QString ServiceHost()
{
    return fromEnv("VANTOREL_SERVICE_HOST", QStringLiteral("vantorel.example"));
}

QString ProductSiteHost()
{
    return fromEnv("VANTOREL_PRODUCT_SITE_HOST", QStringLiteral("vantorel.example"));
}

int ImportTimeoutSeconds()
{
    bool ok = false;
    const int seconds = qEnvironmentVariableIntValue("VANTOREL_IMPORT_TIMEOUT", &ok);
    // Text that isn't a whole number, zero and negatives give 120.
    return ok && seconds > 0 ? seconds : 120;
}

} // namespace Settings
