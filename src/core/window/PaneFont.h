#pragma once
// PaneFont: fonts sized for one pane: the text style's size on this desktop,
// grown or shrunk by the pane's text-size setting (`scale`, the settings'
// percentage / 100) and by the desktop's text scale (`dynamicScale`).
//
// Made by a pane's views (`PaneFont { scale: … }`); main thread. The size
// table is this program's own: the desktop has no per-style sizes, so the
// sizes below, in the views' logical pixels, stand for them.

#include <QFont>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace ostrel {

class PaneFont : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double scale READ scale WRITE setScale NOTIFY fontsChanged)
    Q_PROPERTY(double dynamicScale READ dynamicScale WRITE setDynamicScale NOTIFY fontsChanged)
    Q_PROPERTY(QString family READ family WRITE setFamily NOTIFY fontsChanged)
    // The size of each style, as `size` gives it. Views bind to these: a
    // binding that calls `size` is not told when the scale changes.
    Q_PROPERTY(double largeTitle READ largeTitle NOTIFY fontsChanged)
    Q_PROPERTY(double title READ title NOTIFY fontsChanged)
    Q_PROPERTY(double title2 READ title2 NOTIFY fontsChanged)
    Q_PROPERTY(double title3 READ title3 NOTIFY fontsChanged)
    Q_PROPERTY(double headline READ headline NOTIFY fontsChanged)
    Q_PROPERTY(double subheadline READ subheadline NOTIFY fontsChanged)
    Q_PROPERTY(double body READ body NOTIFY fontsChanged)
    Q_PROPERTY(double callout READ callout NOTIFY fontsChanged)
    Q_PROPERTY(double footnote READ footnote NOTIFY fontsChanged)
    Q_PROPERTY(double caption READ caption NOTIFY fontsChanged)
    Q_PROPERTY(double caption2 READ caption2 NOTIFY fontsChanged)

public:
    enum class Style { LargeTitle, Title, Title2, Title3, Headline, Subheadline, Body, Callout, Footnote, Caption, Caption2 };
    Q_ENUM(Style)

    explicit PaneFont(QObject* parent = nullptr);

    double scale() const { return m_scale; }
    void setScale(double scale);
    double dynamicScale() const { return m_dynamicScale; }
    void setDynamicScale(double scale);
    // Empty: the application's font family.
    QString family() const { return m_family; }
    void setFamily(const QString& family);

    // The size of a text style at scale 1, in logical pixels.
    Q_INVOKABLE static double preferredPointSize(ostrel::PaneFont::Style style);
    // The size this pane draws a style at.
    Q_INVOKABLE double size(ostrel::PaneFont::Style style) const;
    // The font of a style; headlines are semibold at every scale.
    Q_INVOKABLE QFont font(ostrel::PaneFont::Style style) const;

    double largeTitle() const { return size(Style::LargeTitle); }
    double title() const { return size(Style::Title); }
    double title2() const { return size(Style::Title2); }
    double title3() const { return size(Style::Title3); }
    double headline() const { return size(Style::Headline); }
    double subheadline() const { return size(Style::Subheadline); }
    double body() const { return size(Style::Body); }
    double callout() const { return size(Style::Callout); }
    double footnote() const { return size(Style::Footnote); }
    double caption() const { return size(Style::Caption); }
    double caption2() const { return size(Style::Caption2); }

signals:
    void fontsChanged();

private:
    double m_scale = 1;
    double m_dynamicScale = 1;
    QString m_family;
};

} // namespace ostrel
