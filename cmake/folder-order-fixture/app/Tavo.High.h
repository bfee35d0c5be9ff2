#pragma once
// The shell may include anything below it.
#include "framework/Tavo.Low.h"
