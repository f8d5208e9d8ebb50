// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Counts the calls to malloc, calloc and realloc of the whole process, Qt's included
// (QString allocates through malloc, not operator new).
long MallocCalls();
