// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QLineEdit;

// Keeps the whole text of a one-line box in view: from now on, whenever its text changes,
// the box shows it in its present font when it fits, and in the largest smaller size that
// fits when it does not. A box scrolls a long text instead, which for the right-aligned
// frame counter hid its start and showed a wrong number.
void KeepTextWhole(QLineEdit* box);
