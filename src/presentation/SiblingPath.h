// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The text of path before its first "." (searched from the start, folder names included)
// followed by ext. A path without any "." gets ext appended whole.
QString SiblingPath(const QString& path, const QString& ext);
