// Letting time pass without holding the processor.
#pragma once

// Returns after about the given number of milliseconds (at least that many).
void pause_milliseconds(int milliseconds);
