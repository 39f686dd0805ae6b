#pragma once

// Everything of the library plugin_resources: the embedded resource store, the settings-file
// options with the file-name cleaning, and the framework's shared keys.
#include "plugin_core/resources/EmbeddedResources.h"
#include "plugin_core/resources/FrameworkKeys.h"
#include "plugin_core/resources/SettingsOptions.h"
