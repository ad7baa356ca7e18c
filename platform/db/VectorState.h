#pragma once
// Qt's string hash (the AES-NI path of qHashBits, taken by every QHash<QString, ...> with the
// process's random seed) returns without clearing the upper halves of the 256-bit vector
// registers. Until something clears them, every SSE instruction of code built for the
// x86-64 baseline — SQLite's virtual machine, our own double arithmetic — is merged with
// those halves, and on AVX-512 processors SQLite then runs at about half its speed.
//
// clearUpperVectorState() clears them (VZEROUPPER) when the processor has AVX and does
// nothing elsewhere. It costs about a cycle: call it before handing work to SQLite, as the
// statements do before each step.
namespace platform::db {

void clearUpperVectorState();

} // namespace platform::db
