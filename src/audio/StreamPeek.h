// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>

// Up to bytes of what fd will read next, left unread for whoever reads fd after: a regular
// file's bytes from where it stands; a pipe's as they arrive (fewer when the writer closes
// first). Empty for anything else, or when the bytes cannot be had.
QByteArray PeekAhead(int fd, qsizetype bytes);
