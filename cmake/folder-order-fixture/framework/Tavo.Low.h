#pragma once
// A framework unit reaching up into the program's shell: refused.
#include "app/Tavo.High.h"
