#pragma once
// What the kernel counted on a TCP socket, for tests that check how an answer travelled.

namespace httptest {

// The segments with data that the socket has received so far; -1 when the kernel does not tell.
long dataSegmentsIn(int socket);

} // namespace httptest
