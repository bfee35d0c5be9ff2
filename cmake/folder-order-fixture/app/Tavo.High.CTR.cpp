// A controller that shows its own message breaks the controllers' rule.
#include "framework/Tavo.Low.h"

void Finalizar() { tavo::TMessageContext::Show("falhou"); }
