// SPDX-License-Identifier: GPL-3.0-or-later
#include "presentation/SiblingPath.h"

QString SiblingPath(const QString& path, const QString& ext)
{
    const qsizetype firstPoint = path.indexOf(u'.');
    // Paths without any "." are common here; cutting at nothing would lose the whole name.
    return (firstPoint < 0 ? path : path.left(firstPoint)) + ext;
}
