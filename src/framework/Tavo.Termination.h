#pragma once

namespace tavo {

// Ending the program on the operator's or the start-up's request: the event
// loop is asked to finish, and the request is remembered so that the code
// that follows (and tests) can see it.
void RequestTermination();
bool TerminationRequested();
void ResetTermination();

} // namespace tavo
