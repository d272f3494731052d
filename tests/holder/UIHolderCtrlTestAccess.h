/*
 * Static readers that split a flat stage number in two: the quotient by kDinosaurCount picks the
 * table or column count, the remainder the row. Stage kDinosaurCount + 2, for example, reads row 2
 * of m_fUIScales_1.
 */
#pragma once
// What the holder tests read of UIHolderCtrl's private state.
#include "holder/UIHolderCtrl.h"

namespace fp {

struct UIHolderCtrlTestAccess {
    static float uiScale(const UIHolderCtrl& h, int stage, int piece) {
        const size_t row = static_cast<size_t>(stage % kDinosaurCount);
        const size_t column = static_cast<size_t>(piece);
        switch (stage / kDinosaurCount) {
            case 0: return h.m_fUIScales_0.at(row).at(column);
            case 1: return h.m_fUIScales_1.at(row).at(column);
            // Quotients of 2 and above land here; at() throws for a row or column outside the
            // table.
            default: return h.m_fUIScales_2.at(row).at(column);
        }
    }
    static int columns(int stage) {
        switch (stage / kDinosaurCount) {
            case 0: return UIHolderCtrl::kEasyColumns;
            case 1: return UIHolderCtrl::kNormalColumns;
            default: return UIHolderCtrl::kHardColumns;
        }
    }
    static bool isSet(const UIHolderCtrl& h) { return h.isSet; }
    static bool isSliding(const UIHolderCtrl& h) { return h.isSliding; }
};

}  // namespace fp
