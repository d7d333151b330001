#pragma once
// QuickSheets: the sheets of the app's Qt Quick windows. A sheet is an open
// modal popup (a Dialog or a Popup with `modal: true`); a popup declared
// inside another open one is that one's sheet, so sheets are ended from the
// innermost out. Windows that are themselves modal transients of another
// window count as sheets of their parent.
//
// Stateless; main thread only.

#include "platform/SheetHost.h"

class QObject;

namespace ostrel {

class QuickSheets final : public SheetHost {
public:
    QList<QObject*> windows() const override;
    QObject* attachedSheet(QObject* window) const override;
    bool hasSheetParent(QObject* window) const override;
    void endSheet(QObject* window, QObject* sheet) override;
};

} // namespace ostrel
