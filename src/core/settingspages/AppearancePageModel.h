#pragma once
// AppearancePageModel: the Appearance page of the selected environment:
// light or dark, the theme cards, the interface font, the text sizes, code
// wrapping, the agent list's runs-on line, and which sections may be used.
// Every control changes one server setting through SettingsChanges; the page
// keeps no value of its own and shows the store's settings. Made by its
// view; main thread.

#include <QList>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "model/ServerSettings.h"
#include "settings/Palette.h"
#include "settingspages/StorePageModel.h"
#include "store/SettingsField.h"

namespace ostrel {

// One theme card: its name, whether it is the current theme, and the
// colours of the miniature window it draws.
struct ThemeCard {
    Q_GADGET
    QML_VALUE_TYPE(themeCard)
    Q_PROPERTY(QString title MEMBER title CONSTANT)
    Q_PROPERTY(bool selected MEMBER selected CONSTANT)
    Q_PROPERTY(ostrel::Palette preview MEMBER preview CONSTANT)
public:
    ThemeName theme = ThemeName::mono;
    QString title;
    bool selected = false;
    Palette preview;
    bool operator==(const ThemeCard&) const = default;
};

// One text size row ("Chat font size", its buttons and their names).
struct FontSizeRow {
    Q_GADGET
    QML_VALUE_TYPE(fontSizeRow)
    Q_PROPERTY(QString title MEMBER title CONSTANT)
    Q_PROPERTY(QString value MEMBER value CONSTANT)
    Q_PROPERTY(bool canDecrease MEMBER canDecrease CONSTANT)
    Q_PROPERTY(bool canIncrease MEMBER canIncrease CONSTANT)
    Q_PROPERTY(bool canReset MEMBER canReset CONSTANT)
    Q_PROPERTY(QString decreaseName MEMBER decreaseName CONSTANT)
    Q_PROPERTY(QString increaseName MEMBER increaseName CONSTANT)
    Q_PROPERTY(QString resetName MEMBER resetName CONSTANT)
public:
    QString title;
    QString value;
    bool canDecrease = false;
    bool canIncrease = false;
    bool canReset = false;
    QString decreaseName;
    QString increaseName;
    QString resetName;
    bool operator==(const FontSizeRow&) const = default;
};

struct AppearancePageTexts {
    bool sectionsEnabled = false; // the first five sections
    bool panesEnabled = false;
    int appearanceIndex = 0;
    int uiFontIndex = 0;
    bool customShown = false;
    FontSizeRow agentsRow;
    FontSizeRow chatRow;
    bool wrapCode = true;
    bool showRunsOn = true;
    bool showRunsOnEnabled = false; // beyond the section's own rule
    QString agentListFooter;
    QString panesFooter;
    QList<ThemeCard> cards;
    bool operator==(const AppearancePageTexts&) const = default;
};

class AppearancePageModel : public ServerSettingsPage {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool dark READ dark WRITE setDark NOTIFY darkChanged)
    Q_PROPERTY(bool sectionsEnabled READ sectionsEnabled NOTIFY changed)
    Q_PROPERTY(bool panesEnabled READ panesEnabled NOTIFY changed)
    Q_PROPERTY(int appearanceIndex READ appearanceIndex NOTIFY changed)
    Q_PROPERTY(int uiFontIndex READ uiFontIndex NOTIFY changed)
    Q_PROPERTY(bool customShown READ customShown NOTIFY changed)
    Q_PROPERTY(ostrel::FontSizeRow agentsRow READ agentsRow NOTIFY changed)
    Q_PROPERTY(ostrel::FontSizeRow chatRow READ chatRow NOTIFY changed)
    Q_PROPERTY(bool wrapCode READ wrapCode NOTIFY changed)
    Q_PROPERTY(bool showRunsOn READ showRunsOn NOTIFY changed)
    Q_PROPERTY(bool showRunsOnEnabled READ showRunsOnEnabled NOTIFY changed)
    Q_PROPERTY(QString agentListFooter READ agentListFooter NOTIFY changed)
    Q_PROPERTY(QString panesFooter READ panesFooter NOTIFY changed)
    Q_PROPERTY(QList<ostrel::ThemeCard> cards READ cards NOTIFY changed)
    Q_PROPERTY(QStringList uiFonts READ uiFonts CONSTANT)
    Q_PROPERTY(QStringList uiFontFamilies READ uiFontFamilies CONSTANT)
    Q_PROPERTY(QStringList saveFields READ saveFields CONSTANT)

public:
    static constexpr qint64 sizeStep = 10;
    static constexpr qint64 smallestSize = 80;
    static constexpr qint64 largestSize = 160;
    static constexpr qint64 normalSize = 100;

    enum class SizeMember { Agents, Chat };
    Q_ENUM(SizeMember)
    enum class SizeStep { Decrease, Increase, Reset };
    Q_ENUM(SizeStep)

    explicit AppearancePageModel(QObject* parent = nullptr);

    // The first five sections, then the Panes section.
    static std::pair<bool, bool> enabled(const SettingsSaving& saving, bool hasWorkspace);
    static qint64 steppedSize(qint64 value, SizeStep step);
    static FontSizeRow sizeRow(const QString& label, qint64 value);
    static QString themeTitle(ThemeName theme);
    static AppearancePageTexts describe(const ServerSettings& settings, const SettingsSaving& saving,
                                        bool hasWorkspace, bool dark);

    bool dark() const { return m_dark; }
    void setDark(bool dark);

    bool sectionsEnabled() const { return m_texts.sectionsEnabled; }
    bool panesEnabled() const { return m_texts.panesEnabled; }
    int appearanceIndex() const { return m_texts.appearanceIndex; }
    int uiFontIndex() const { return m_texts.uiFontIndex; }
    bool customShown() const { return m_texts.customShown; }
    FontSizeRow agentsRow() const { return m_texts.agentsRow; }
    FontSizeRow chatRow() const { return m_texts.chatRow; }
    bool wrapCode() const { return m_texts.wrapCode; }
    bool showRunsOn() const { return m_texts.showRunsOn; }
    bool showRunsOnEnabled() const { return m_texts.showRunsOnEnabled; }
    QString agentListFooter() const { return m_texts.agentListFooter; }
    QString panesFooter() const { return m_texts.panesFooter; }
    QList<ThemeCard> cards() const { return m_texts.cards; }
    static QStringList uiFonts();
    // The family each font choice is drawn in; empty for the default design.
    static QStringList uiFontFamilies();
    // The fields whose saves the Background section's status line reports.
    static QStringList saveFields();

    Q_INVOKABLE void chooseAppearance(int index);
    Q_INVOKABLE void chooseTheme(int index);
    Q_INVOKABLE void chooseUIFont(int index);
    Q_INVOKABLE void stepSize(ostrel::AppearancePageModel::SizeMember member,
                              ostrel::AppearancePageModel::SizeStep step);
    Q_INVOKABLE void setWrapCode(bool wrap);
    Q_INVOKABLE void setShowRunsOn(bool show);

signals:
    void darkChanged();

protected:
    void refresh() override;

private:
    // Shows the store's value again whatever became of the save.
    void settle();

    bool m_dark = false;
    AppearancePageTexts m_texts;
};

} // namespace ostrel
