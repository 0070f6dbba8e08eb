#pragma once

#include <QString>

// The few values that are settings rather than window design: read from the
// environment, each with a default.
namespace Settings {

// Host of the system's web service (recorder page, player page, support page).
// VANTOREL_SERVICE_HOST; default "vantorel.example".
QString ServiceHost();

// Host of the product site that carries the product page.
// VANTOREL_PRODUCT_SITE_HOST; default "vantorel.example".
QString ProductSiteHost();

// Seconds a presentation's conversion may take before it counts as failed.
// VANTOREL_IMPORT_TIMEOUT; default 120.
int ImportTimeoutSeconds();

} // namespace Settings
