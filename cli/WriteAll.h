// Writing bytes to a file descriptor in full: a terminal may take a write in
// pieces.
#pragma once

#include <QByteArray>

// False when the descriptor refuses the rest (closed, broken pipe); what was
// written stays written.
bool WriteAll(int fd, const QByteArray& bytes);
