#pragma once
// SymbolIcons: the one table from the symbol names the views use
// ("checkmark.circle", "network", …) to the embedded SVG drawn for each, and
// the image provider behind `SymbolIcon`, which draws a symbol in one colour.
//
// Image ids are "<symbol>/<RRGGBB or AARRGGBB>". The provider is made once per
// QML engine (see UiSetup) and may be called on the render thread; it reads
// only the constant table and the embedded files.

#include <QQuickImageProvider>
#include <QStringList>

namespace ostrel {

class SymbolIcons : public QQuickImageProvider {
public:
    SymbolIcons();

    // The resource path of a symbol's SVG; empty when the symbol is not mapped.
    static QString resourceFor(const QString& symbol);
    static QStringList symbols();

    QImage requestImage(const QString& id, QSize* size, const QSize& requestedSize) override;
};

} // namespace ostrel
