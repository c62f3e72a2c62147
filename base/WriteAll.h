// Writing bytes to a file descriptor in full: a terminal or a file may take
// a write in pieces, and a caught signal may cut one short.
#pragma once

#include <QByteArray>

// False when the descriptor refuses the rest (closed, broken pipe, disk
// full; errno says why, 0 when the write took nothing); what was written
// stays written.
bool WriteAll(int fd, const QByteArray& bytes);
