// The colours the grids paint with, as the old grids named them (0xBBGGRR).
#pragma once

#include <QColor>

namespace kit {

inline const QColor kOddColumn(0xF1, 0xFE, 0xFE);    // 0xFEFEF1
inline const QColor kEvenColumn(0xC1, 0xE8, 0xFD);   // 0xFDE8C1
inline const QColor kNavy(0x00, 0x00, 0x80);         // 0x800000

}  // namespace kit
