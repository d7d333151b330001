#pragma once
// CustomThemeModel: the editor of the user's custom theme: a base theme and
// two optional colours, the accent and the surface tint, kept in a draft
// until "Save custom theme" sends the whole theme as one change. The draft
// starts as the saved theme and is replaced by it whenever the saved theme
// changes. Made by its view while the custom theme is chosen; main thread.

#include <optional>

#include <QColor>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include "model/ServerSettings.h"
#include "settingspages/StorePageModel.h"

namespace ostrel {

class CustomThemeModel : public ServerSettingsPage {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QStringList bases READ bases CONSTANT)
    Q_PROPERTY(int baseIndex READ baseIndex NOTIFY changed)
    Q_PROPERTY(QColor accentColor READ accentColor NOTIFY changed)
    Q_PROPERTY(QColor tintColor READ tintColor NOTIFY changed)
    Q_PROPERTY(bool accentSet READ accentSet NOTIFY changed)
    Q_PROPERTY(bool tintSet READ tintSet NOTIFY changed)
    Q_PROPERTY(bool canSave READ canSave NOTIFY changed)

public:
    explicit CustomThemeModel(QObject* parent = nullptr);

    // The colours the two rows show: the draft's own, else the base theme's
    // light colours.
    static QColor accentOf(const CustomTheme& draft);
    static QColor tintOf(const CustomTheme& draft);

    static QStringList bases();
    // -1 for a base the picker does not offer.
    int baseIndex() const;
    QColor accentColor() const { return accentOf(m_draft); }
    QColor tintColor() const { return tintOf(m_draft); }
    bool accentSet() const { return m_draft.accent.has_value(); }
    bool tintSet() const { return m_draft.tint.has_value(); }
    bool canSave() const { return m_draft != m_saved; }
    const CustomTheme& draft() const { return m_draft; }

    Q_INVOKABLE void chooseBase(int index);
    Q_INVOKABLE void pickAccent(const QColor& colour);
    Q_INVOKABLE void pickTint(const QColor& colour);
    Q_INVOKABLE void useBaseAccent();
    Q_INVOKABLE void useBaseTint();
    Q_INVOKABLE void save();

protected:
    void refresh() override;

private:
    void setDraft(const CustomTheme& draft);

    CustomTheme m_saved;
    CustomTheme m_draft;
    bool m_seen = false;
};

} // namespace ostrel
