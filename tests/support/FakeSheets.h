#pragma once
// Windows and the sheets they carry, as the closing of sheets before quitting
// sees them: a sheet may refuse to go.

#include <QObject>
#include <QStringList>

#include "platform/SheetHost.h"

namespace ostrel::test {

// A window or a sheet: what it carries, and whether it refuses to go.
class FakeWindow : public QObject {
public:
    explicit FakeWindow(QString name, QObject* parent = nullptr)
        : QObject(parent)
    {
        setObjectName(std::move(name));
    }
    FakeWindow* sheet = nullptr;
    bool isSheet = false;
    bool stuck = false;
};

class FakeSheets : public SheetHost {
public:
    QList<FakeWindow*> list;
    QStringList ended; // names of the sheets ended, in order

    QList<QObject*> windows() const override { return {list.begin(), list.end()}; }
    QObject* attachedSheet(QObject* window) const override { return static_cast<FakeWindow*>(window)->sheet; }
    bool hasSheetParent(QObject* window) const override { return static_cast<FakeWindow*>(window)->isSheet; }
    void endSheet(QObject* window, QObject* sheet) override
    {
        ended.append(sheet->objectName());
        auto* w = static_cast<FakeWindow*>(window);
        if (!static_cast<FakeWindow*>(sheet)->stuck && w->sheet == sheet)
            w->sheet = nullptr;
    }
};

} // namespace ostrel::test
