// Diagnostics/Shared/Engine/DAGeneralLog.h
#pragma once

// The general diagnostic log's file name and the two support log directories, carried by the extensions with
// the vocabulary (the app does not include this header). The support library owns their values.
#include <Vexbase/DAGeneralLogConstants.h>
